/*
 * Drives the ticket detail page against a scripted development backend, from loading a ticket to
 * replying, assigning, claiming, changing status, creating tasks and inserting ready answers.
 * Tests open a page, act on its controls or run its coroutines, wait for it to settle, then
 * compare the recorded requests with the page's state and snack messages. Pickers are replaced by
 * lambdas where only the page's reaction matters, while the real sheets have tests of their own.
 * Other tests measure layout, focus and rendered pixels. Waiting matters throughout, since
 * requests and the updates after them run asynchronously.
 */
#include "features/helpdesk/support_ticket_detail_page.h"

#include "core/async/launch.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "engine/engine.h"
#include "features/helpdesk/ticket_sheets.h"
#include "features/helpdesk/ticket_task_dialog.h"
#include "helpdesk_fixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QImage>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QToolButton>

using namespace orvanta::helpdesk;

using namespace orvanta;
using devserver::Json;
using devserver::Reply;

namespace {

class TicketDetailTest : public test::HelpdeskTest
{
protected:
    // Waits with EXPECT, so a load that fails marks the test as failed but still returns the page.
    // It needs a ticket that loads; a page meant to end in an error must be shown without this
    // helper.
    SupportTicketDetailPage* open(qint64 id)
    {
        auto* page = show(new SupportTicketDetailPage(*session, id));
        EXPECT_TRUE(test::waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); }));
        return page;
    }

    // Stricter than the wait in open(): no action may be running either, and the fixture must be
    // idle. It returns the outcome instead of asserting, so that callers can stop their test with
    // ASSERT_TRUE.
    bool settled(SupportTicketDetailPage* page)
    {
        return test::waitUntil([page] { return page->state().hasContent() && !page->state().isFetching() && !page->actions().isBusy(); }) && waitForIdle();
    }

    std::string path(qint64 id, const std::string& suffix = {}) const { return "/support/tickets/" + std::to_string(id) + suffix; }
};

TEST_F(TicketDetailTest, HeaderAndThreadShowTheTicket)
{
    // Ticket 3: a customer with a phone only, a reply, and a customer message marked internal.
    auto* page = open(3);
    EXPECT_EQ(page->title(), QStringLiteral("تیکت #۵۲۰۳"));
    EXPECT_EQ(page->customerLabel()->text(), QStringLiteral("مشتری"));
    EXPECT_TRUE(page->phoneButton()->isVisibleTo(page));
    // The page shows the phone in Persian digits, wrapped in the left-to-right isolate marks
    // U+2066 and U+2069.
    EXPECT_EQ(page->phoneButton()->text(), QStringLiteral("\u2066۰۹۱۲۳۳۳۴۴۵۵\u2069"));
    EXPECT_EQ(page->channelLabel()->text(), QStringLiteral("اینستاگرام"));
    EXPECT_EQ(page->channelTag()->property("icon").toString(), QStringLiteral("photo_camera"));
    const Json& messages = page->thread()->records()->records();
    // A hard stop, because the next line reads index 2.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[2].value("direction", ""), "internal");

    // Ticket 11 has no customer: no name, no call tag; ticket 2 has tasks.
    auto* unknown = open(11);
    EXPECT_FALSE(unknown->phoneButton()->isVisibleTo(unknown));
    EXPECT_FALSE(unknown->customerLabel()->isVisibleTo(unknown));
    auto* withTask = open(2);
    // Each channel's chip carries its own icon, as in the list.
    EXPECT_EQ(withTask->channelLabel()->text(), QStringLiteral("بله"));
    EXPECT_EQ(withTask->channelTag()->property("icon").toString(), QStringLiteral("chat_bubble"));
    ASSERT_EQ(withTask->taskChips().size(), 1);
    EXPECT_EQ(withTask->taskChips()[0]->text(), QStringLiteral("پیگیری تیکت #5202"));
    EXPECT_EQ(withTask->assigneeLabel()->text(), QStringLiteral("مسئول: سارا احمدی"));
    EXPECT_EQ(open(1)->channelTag()->property("icon").toString(), QStringLiteral("send"));

    // Not opened through open(), which waits for content that this id never gets.
    auto* missing = show(new SupportTicketDetailPage(*session, 999));
    ASSERT_TRUE(test::waitUntil([&] { return missing->state().hasError(); }));
}

TEST_F(TicketDetailTest, SendRules)
{
    auto* page = open(1);
    // Empty or spaces: nothing, also not the closing.
    page->replyField()->setPlainText(QStringLiteral("   "));
    test::run(page->sendReply());
    // Closing goes through the reply, so with a blank body neither the message nor a status change
    // may go out.
    test::run(page->sendReply(QStringLiteral("closed")));
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(sent("POST", path(1, "/messages")).empty());
    EXPECT_TRUE(sent("PATCH", path(1)).empty());

    // A note that closes the ticket.
    page->noteModeChip()->click();
    EXPECT_TRUE(page->isInternal());
    page->replyField()->setPlainText(QStringLiteral("  با انبار هماهنگ شد "));
    test::run(page->sendReply(QStringLiteral("closed")));
    ASSERT_TRUE(settled(page));
    ASSERT_EQ(sent("POST", path(1, "/messages")).size(), 1u);
    // The body is trimmed, and the closing travels in the same request as "status" instead of a
    // PATCH of its own. Comparing the whole object also catches extra keys.
    EXPECT_EQ(sent("POST", path(1, "/messages"))[0].json(), (Json{{"body", "با انبار هماهنگ شد"}, {"is_internal", true}, {"status", "closed"}}));
    // A reply that succeeds clears the field and leaves note mode, so the next text is not written
    // as a note by accident.
    EXPECT_FALSE(page->isInternal());
    EXPECT_TRUE(page->replyField()->toPlainText().isEmpty());
    EXPECT_EQ(page->ticket().value("status", ""), "closed");
    EXPECT_EQ(lastSnack(), QStringLiteral("پاسخ ارسال و تیکت بسته شد"));
    EXPECT_EQ(page->ticket()["messages"].back().value("author_type", ""), "staff_note");

    // A refused reply keeps the text and the mode.
    page->noteModeChip()->click();
    // The chip toggles: the first click turns note mode on, this one turns it off again.
    page->noteModeChip()->click();
    EXPECT_FALSE(page->isInternal());
    clearSnacks();
    // The final 1 limits the refusal to one request, so sending the same text again further down
    // meets the backend's normal answer.
    scriptBoth("POST", path(1, "/messages"), Reply::error(422, "پیام فرستاده نشد"), 1);
    page->replyField()->setPlainText(QStringLiteral("سلام"));
    test::run(page->sendReply());
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(lastSnack(), QStringLiteral("پیام فرستاده نشد"));
    EXPECT_EQ(page->replyField()->toPlainText(), QStringLiteral("سلام"));

    // A plain reply.
    test::run(page->sendReply());
    ASSERT_TRUE(settled(page));
    // The text comes from the field as the refused attempt left it. Without a closing, the
    // "status" key is absent altogether, not null.
    EXPECT_EQ(sent("POST", path(1, "/messages")).back().json(), (Json{{"body", "سلام"}, {"is_internal", false}}));
}

TEST_F(TicketDetailTest, AssignClaimAndStatus)
{
    auto* page = open(4);
    // Three outcomes are possible: an AssigneeChoice without an id means nobody, one with an id
    // means that member, and an empty optional means the sheet was dismissed.
    std::optional<AssigneeChoice> answer = AssigneeChoice{};
    Json offered;
    // The lambda holds references to answer and offered, so changing answer below steers the next
    // assign() without setting a new picker.
    page->assigneePicker = [&](QWidget*, Json members) -> QCoro::Task<std::optional<AssigneeChoice>> {
        offered = members;
        co_return answer;
    };
    // Nobody: null goes out.
    test::run(page->assign());
    ASSERT_TRUE(settled(page));
    EXPECT_GE(offered.size(), 2u);
    ASSERT_EQ(sent("POST", path(4, "/assign")).size(), 1u);
    EXPECT_EQ(sent("POST", path(4, "/assign"))[0].json(), (Json{{"assignee_user_id", nullptr}}));

    // Dismissed: nothing.
    answer = std::nullopt;
    test::run(page->assign());
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(sent("POST", path(4, "/assign")).size(), 1u);

    // A member, then one not in the store, which the backend refuses.
    answer = AssigneeChoice{2};
    test::run(page->assign());
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(page->ticket().value("assignee_name", ""), "رضا کریمی");
    answer = AssigneeChoice{99};
    clearSnacks();
    test::run(page->assign());
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(lastSnack(), QStringLiteral("این کاربر عضو تیم فروشگاه نیست."));
    // The refused member 99 must leave the earlier assignee in place; the page shows no choice
    // that the backend did not accept.
    EXPECT_EQ(page->ticket().value("assignee_name", ""), "رضا کریمی");

    clearSnacks();
    test::run(page->claim());
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(page->ticket().value("assignee_user_id", 0), 1);
    EXPECT_EQ(lastSnack(), QStringLiteral("تیکت با موفقیت برعهده شما قرار گرفت"));

    page->statusMenu()->findChild<QAction*>(QStringLiteral("status_waiting_customer"))->trigger();
    // trigger() gives back no task to run, so the test first waits for the PATCH to be recorded
    // and only then for the page to settle.
    ASSERT_TRUE(test::waitUntil([&] { return !sent("PATCH", path(4)).empty(); }));
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(sent("PATCH", path(4)).back().json(), (Json{{"status", "waiting_customer"}}));
    EXPECT_EQ(page->ticket().value("status", ""), "waiting_customer");
}

TEST_F(TicketDetailTest, WhileAnActionRunsTheOthersAreDisabled)
{
    auto* page = open(5);
    // Keeps the claim's request waiting at the backend, so the page stays busy for as long as the
    // checks need.
    const auto hold = primary->hold("POST", path(5, "/claim"));
    // Started with launch(), not test::run(), which would wait for a claim that cannot finish
    // before release().
    launch(page, page->claim());
    // The buttons are checked only once the request has arrived; before that the action might not
    // have begun.
    ASSERT_TRUE(test::waitUntil([&] { return hold->arrived() == 1; }));
    for (QWidget* w : {static_cast<QWidget*>(page->assignButton()), static_cast<QWidget*>(page->todoButton()),
                       static_cast<QWidget*>(page->statusButton()), static_cast<QWidget*>(page->faqButton()),
                       static_cast<QWidget*>(page->sendButton())})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // A second action started anyway sends nothing.
    page->replyField()->setPlainText(QStringLiteral("x"));
    // Runs to its end even though the claim is still held, which shows that the second action is
    // dropped, not queued behind the first.
    test::run(page->sendReply());
    EXPECT_TRUE(sent("POST", path(5, "/messages")).empty());
    hold->release();
    ASSERT_TRUE(settled(page));
    EXPECT_TRUE(page->assignButton()->isEnabled());
    EXPECT_TRUE(page->sendButton()->isEnabled());
}

TEST_F(TicketDetailTest, TaskDialogProposesItsTextsAndStaysOpenUntilCreated)
{
    auto* page = open(7); // no number
    // The coroutine stays open as long as its dialog does, so it is launched and the test then
    // works on the dialog.
    launch(page, page->createTodo());
    auto* dialog = shown<TicketTaskDialog>("ticketTaskDialog");
    ASSERT_NE(dialog, nullptr);
    // With no number on the ticket, the title takes the id, 7.
    EXPECT_EQ(dialog->titleField()->text(), QStringLiteral("پیگیری تیکت #7"));
    EXPECT_EQ(dialog->descriptionField()->toPlainText(), QString::fromStdString(page->ticket().value("subject", "")));
    auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"));

    dialog->titleField()->setText(QStringLiteral("   "));
    confirm->click();
    // Waits until the dialog is no longer submitting, so that the checks see the outcome of the
    // click.
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->isSubmitting(); }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->titleError()->isVisibleTo(dialog));
    EXPECT_TRUE(sent("POST", path(7, "/todos")).empty());

    // Only the next creation fails. The dialog must then show the backend's text and stay open
    // with the input intact, so that the user can simply confirm again.
    scriptBoth("POST", path(7, "/todos"), Reply::error(503, "سرویس در دسترس نیست"), 1);
    dialog->titleField()->setText(QStringLiteral(" تماس با مشتری "));
    confirm->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->errorLabel()->text() == QStringLiteral("سرویس در دسترس نیست"); }));
    EXPECT_TRUE(dialog->isVisible());
    // The field keeps the spaces as typed; trimming applies to what is sent, as the recorded title
    // below shows.
    EXPECT_EQ(dialog->titleField()->text(), QStringLiteral(" تماس با مشتری "));

    clearSnacks();
    confirm->click();
    ASSERT_TRUE(test::waitUntil([&] { return lastSnack() == QStringLiteral("کار با موفقیت در لیست پشتیبانی ساخته شد"); }));
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(sent("POST", path(7, "/todos")).back().json().value("title", ""), "تماس با مشتری");
    ASSERT_FALSE(page->taskChips().isEmpty());
    EXPECT_EQ(page->taskChips().back()->text(), QStringLiteral("تماس با مشتری"));
}

TEST_F(TicketDetailTest, FaqAnswersGoAfterWhatWasTyped)
{
    auto* page = open(1);
    Json offered;
    // Stands in for the sheet: it keeps the categories it was offered and picks the first article
    // of the first one.
    page->faqPicker = [&](QWidget*, Json categories) -> QCoro::Task<std::optional<QString>> {
        offered = categories;
        co_return QString::fromStdString(categories[0]["articles"][0].value("answer", ""));
    };
    page->noteModeChip()->click();
    test::run(page->insertFaqAnswer());
    // The second insert finds the first answer already in the field, so the two are joined by a
    // blank line instead of one replacing the other.
    test::run(page->insertFaqAnswer());
    const QString answer = QString::fromStdString(offered[0]["articles"][0].value("answer", ""));
    EXPECT_EQ(page->replyField()->toPlainText(), answer + QStringLiteral("\n\n") + answer);
    // Inactive categories and articles are offered too; the mode stays and nothing is sent.
    EXPECT_EQ(offered.size(), 3u);
    EXPECT_TRUE(page->isInternal());
    EXPECT_TRUE(sent("POST", path(1, "/messages")).empty());

    clearSnacks();
    // The inserts above succeeded, yet this one meets the error: the page asks for the categories
    // again instead of keeping the earlier ones.
    scriptBoth("GET", "/faq", Reply::error(500, "خطای سرور"), 1);
    bool opened = false;
    page->faqPicker = [&](QWidget*, Json) -> QCoro::Task<std::optional<QString>> {
        opened = true;
        co_return std::nullopt;
    };
    test::run(page->insertFaqAnswer());
    // With nothing to offer, the picker must not open; the user sees only the error.
    EXPECT_FALSE(opened);
    EXPECT_EQ(lastSnack(), QStringLiteral("خطای سرور"));
}

TEST_F(TicketDetailTest, SheetsListWhatTheyAreGiven)
{
    // The first category has no "articles" key at all. It still gets its title, so there are two
    // titles but a single article button. The sheet has no parent here, hence the unique_ptr.
    std::unique_ptr<QWidget> faq(faqSheetContent(Json::array({Json{{"title", "خالی"}}, Json{{"title", "ارسال"}, {"articles", {{{"question", "کی؟"}}}}}})));
    EXPECT_EQ(faq->findChildren<QLabel*>(QStringLiteral("faqCategoryTitle")).size(), 2);
    EXPECT_EQ(faq->findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^faqArticle_"))).size(), 1);
    std::unique_ptr<QWidget> none(faqSheetContent(Json::array()));
    EXPECT_NE(none->findChild<QLabel*>(QStringLiteral("faqSheetEmpty")), nullptr);
    std::unique_ptr<QWidget> members(assigneeSheetContent(Json::array({Json{{"user_id", 2}, {"user", {{"name", "رضا"}}}, {"role", "admin"}}})));
    // The way to choose nobody is a button of its own beside the members.
    EXPECT_NE(members->findChild<QPushButton*>(QStringLiteral("noAssignee")), nullptr);
    auto* member = members->findChild<QPushButton*>(QStringLiteral("member_0"));
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->text(), QStringLiteral("رضا\nadmin"));

    // A row starts at the sheet's right edge, icon first, as Persian reads.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft); // a window's painter takes it
    members->resize(600, 400);
    members->show();
    // Lets the layout and the first painting happen, since the picture below depends on the final
    // sizes.
    ASSERT_TRUE(test::drainEvents());
    const QImage shot = member->grab().toImage();
    // The direction belongs to the whole application. It goes back before any check, so that later
    // tests are not laid out from right to left.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    // One point near the top edge, halfway across, stands for the row's background.
    const QColor background = shot.pixelColor(shot.width() / 2, 4);
    // The starting values lie outside the picture: if nothing stands out, rightmost stays -1 and
    // the first check below fails.
    int leftmost = shot.width(), rightmost = -1;
    for (int x = 4; x < shot.width() - 4; ++x) {
        for (int y = 4; y < shot.height() - 4; ++y) {
            // A pixel counts as text or icon when its lightness is more than 80 away from the
            // background. The 4 pixels skipped at each edge keep the border out of the measure.
            if (std::abs(shot.pixelColor(x, y).lightness() - background.lightness()) > 80) {
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
        }
    }
    // Something must be drawn within 48 pixels of the right edge, and nothing left of the middle.
    // Together they rule out a row that is centred or that starts at the left.
    EXPECT_GT(rightmost, shot.width() - 48);
    EXPECT_GT(leftmost, shot.width() / 2);
}

TEST_F(TicketDetailTest, TheFaqSheetFitsItsArticlesWithinTheWindow)
{
    QWidget window;
    window.resize(500, 800);
    window.show();
    // Builds one category with the given number of articles. Each answer is 100 letters without a
    // space, too long for a sheet 500 wide, so it has to be cut.
    auto articles = [](int count) {
        Json list = Json::array();
        for (int i = 0; i < count; ++i)
            list.push_back(Json{{"question", "ارسال چند روز طول می‌کشد؟"}, {"answer", std::string(100, 'x')}});
        return Json::array({Json{{"title", "ارسال"}, {"articles", list}}});
    };
    struct Case
    {
        int articles;
        bool scrolls;
    };
    for (const Case c : {Case{1, false}, Case{40, true}}) {
        // The task is kept while the sheet is open and finished at the end of the loop; waiting
        // for it here would block, as nobody has chosen yet.
        auto picked = pickFaqAnswer(&window, articles(c.articles));
        ASSERT_TRUE(test::drainEvents());
        QWidget* panel = window.findChild<QWidget*>(QStringLiteral("bottomSheetPanel"));
        ASSERT_NE(panel, nullptr);
        // One article: a short sheet; many: most of the window, never past it.
        if (c.scrolls) {
            // In a window 800 high the limit is 720, so the sheet with 40 articles must be from
            // 601 to 720 high.
            EXPECT_LE(panel->height(), int(800 * 0.9));
            EXPECT_GT(panel->height(), 600);
        } else {
            EXPECT_LT(panel->height(), 300);
        }
        EXPECT_EQ(panel->geometry().bottom(), window.rect().bottom());
        // A long answer is cut to the sheet's width, not past its edge.
        auto* article = panel->findChild<QPushButton*>(QStringLiteral("faqArticle_0"));
        ASSERT_NE(article, nullptr);
        // The button's right edge, in the panel's coordinates, must not lie beyond the panel's
        // width.
        EXPECT_LE(article->mapTo(panel, QPoint(article->width(), 0)).x(), panel->width());
        EXPECT_TRUE(article->text().endsWith(QStringLiteral("…"))) << article->text().toStdString();
        panel->findChild<QToolButton*>(QStringLiteral("closeFaqSheet"))->click();
        // Closing the sheet ends the task with no answer, the same result as a dismissal.
        EXPECT_EQ(test::run(std::move(picked)), std::nullopt);
    }
}

TEST_F(TicketDetailTest, TheCallTagOpensOnlyDigits)
{
    engine::Engine engine;
    QStringList opened;
    // Takes the place of the platform's URL launcher: it records the address and reports success,
    // so no call is started.
    engine.setMethodHandler(QStringLiteral("orvanta/url_launcher"), [&](QString, QVariant arguments) -> QCoro::Task<QVariant> {
        opened.append(arguments.toMap().value(QStringLiteral("url")).toString());
        co_return QVariant(true);
    });
    // The phone mixes Persian digits, a dash, a space and a trailing ";x". Only the digits may
    // reach the launcher: ۰۹۱۲-۱۲۳ ۴۵۶۷;x becomes 09121234567.
    scriptBoth("GET", path(6), Reply::json(Json{{"data", {{"id", 6}, {"number", 1}, {"customer", {{"name", "x"}, {"phone", "۰۹۱۲-۱۲۳ ۴۵۶۷;x"}}}, {"messages", Json::array()}}}}));
    auto* page = open(6);
    page->phoneButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened.first(), QStringLiteral("tel:09121234567"));
}

// On a narrow window the ready answers button keeps its whole label (on a
// line of its own), the header's tags wrap, and the send options open inside
// the window, over the reply bar at its bottom.
TEST_F(TicketDetailTest, ANarrowWindowKeepsTheReplyBarWhole)
{
    // The app's sheet sizes the chips and buttons, as in the app.
    root->setStyleSheet(AppTheme::forDark(false).styleSheet());
    resizeRoot(520, 700);
    auto* page = open(2);
    ASSERT_TRUE(waitForIdle());
    // A row short of the one line that the modes and the button need.
    const QWidget* row = page->faqButton()->parentWidget();
    // The width that the modes, a gap of 16 and the button need side by side, taken from size
    // hints so that it follows the font and style in use.
    const int oneLine = page->replyModeChip()->parentWidget()->sizeHint().width() + 16 + page->faqButton()->sizeHint().width();
    // The space beside the row (root minus row) is added back, which leaves the row 24 short. With
    // a root of 520, a row of 480 and a oneLine of 400, the window becomes 416 and the row 376.
    // The cap of 520 is reached only when the row is already short by 24 or more.
    resizeRoot(std::min(520, root->width() - row->width() + oneLine - 24), 700);
    // If the row were still wide enough for one line, the wrapping checks below would prove
    // nothing.
    ASSERT_LT(row->width(), oneLine);
    EXPECT_GE(page->faqButton()->width(), page->faqButton()->sizeHint().width());
    EXPECT_GT(page->faqButton()->mapTo(page, QPoint(0, 0)).y(), page->noteModeChip()->mapTo(page, QPoint(0, 0)).y());
    // Global coordinates, because the menu is a window of its own whose pos() is on the screen,
    // not inside the page.
    const QRect window(root->mapToGlobal(QPoint(0, 0)), root->size());
    // A tag that this ticket does not show is skipped, as its geometry means nothing.
    for (QWidget* w : {static_cast<QWidget*>(page->faqButton()), static_cast<QWidget*>(page->phoneButton()),
                       static_cast<QWidget*>(page->assigneeLabel())})
        if (w->isVisibleTo(page))
            EXPECT_TRUE(window.contains(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()))) << w->objectName().toStdString();

    page->replyField()->setPlainText(QStringLiteral("بسته شد"));
    page->sendOptionsButton()->click();
    QMenu* menu = nullptr;
    // The menu is looked up on each try, so the wait also covers the time before it exists.
    ASSERT_TRUE(test::waitUntil([&] {
        menu = page->sendOptionsButton()->findChild<QMenu*>();
        return menu && menu->isVisible();
    }));
    const QRect shown(menu->pos(), menu->size());
    EXPECT_TRUE(window.contains(shown));
    // The menu's bottom edge lies no lower than the button's top: it opens upwards, since there is
    // no room under the bar.
    EXPECT_LE(shown.bottom(), page->sendOptionsButton()->mapToGlobal(QPoint(0, 0)).y());
    menu->findChild<QAction*>(QStringLiteral("sendAndClose"))->trigger();
    // Triggering an action from code does not close its menu as a click would, so the test hides
    // it.
    menu->hide();
    ASSERT_TRUE(test::waitUntil([&] { return !sent("POST", path(2, "/messages")).empty(); }));
    EXPECT_EQ(sent("POST", path(2, "/messages")).back().json(), (Json{{"body", "بسته شد"}, {"is_internal", false}, {"status", "closed"}}));
    ASSERT_TRUE(settled(page));

    // Wide, the button is back at the end of the modes' line.
    resizeRoot(1280);
    // Compares the vertical centres, because the button and the chip may differ in height while
    // standing on the same line.
    EXPECT_EQ(page->faqButton()->mapTo(page, QPoint(0, 0)).y() + page->faqButton()->height() / 2,
              page->noteModeChip()->mapTo(page, QPoint(0, 0)).y() + page->noteModeChip()->height() / 2);
}

// The reply field is disabled while its reply goes out: the focus is not
// handed to another control meanwhile, and comes back to the field after.
TEST_F(TicketDetailTest, TheReplyFieldHasTheFocusBackAfterSending)
{
    auto* page = open(1);
    // Focus in Qt depends on the active window, so root is made active before the field asks for
    // it.
    QApplication::setActiveWindow(root.get());
    page->replyField()->setFocus();
    page->replyField()->setPlainText(QStringLiteral("سلام"));
    const auto hold = primary->hold("POST", path(1, "/messages"));
    launch(page, page->sendReply());
    ASSERT_TRUE(test::waitUntil([&] { return hold->arrived() == 1; }));
    EXPECT_FALSE(page->replyField()->isEnabled());
    // Qt would normally pass the focus on when the focused widget is disabled; none of root's
    // children may hold it while the reply is on its way.
    EXPECT_EQ(root->focusWidget(), nullptr);
    hold->release();
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(root->focusWidget(), page->replyField());
}

// The header: the channel's icon (a camera for Instagram, the paper plane for
// the bots), a person before the customer, a phone tag as tall as the others,
// round dots in the status menu.
TEST_F(TicketDetailTest, HeaderTagsCarryTheirIcons)
{
    auto* page = open(3);
    ASSERT_TRUE(waitForIdle());
    // The icon is a label named "glyph" beside the given one, so the search starts at their common
    // parent. It gives null for a tag without an icon, hence the ASSERT_NE before each use.
    auto glyphOf = [](QWidget* w) { return w->parentWidget()->findChild<QLabel*>(QStringLiteral("glyph")); };
    QLabel* channelGlyph = glyphOf(page->channelLabel());
    ASSERT_NE(channelGlyph, nullptr);
    // Compares the drawn pixels at 16 by 16, so it checks the picture shown and not just the
    // icon's name.
    EXPECT_EQ(channelGlyph->pixmap().toImage(), AppAssets::icon(QStringLiteral("photo_camera")).pixmap(16, 16).toImage());
    ASSERT_NE(glyphOf(page->customerLabel()), nullptr);
    EXPECT_TRUE(glyphOf(page->customerLabel())->isVisibleTo(page));
    EXPECT_LE(page->phoneButton()->height(), page->channelLabel()->parentWidget()->height() + 2);
    EXPECT_FALSE(page->phoneButton()->icon().isNull());

    // In a 12 by 12 icon a round dot leaves the corner clear and covers the middle; a filled
    // square would fail at the corner.
    const QImage dot = page->statusMenu()->actions().first()->icon().pixmap(12, 12).toImage();
    EXPECT_EQ(dot.pixelColor(0, 0).alpha(), 0);
    EXPECT_GT(dot.pixelColor(6, 6).alpha(), 200);
}

} // namespace
