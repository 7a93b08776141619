/*
 * Checks support tickets from the single label up to the working pages. Labels, author names and
 * the painted bubbles are tested without a page; the list, the new ticket dialog and the ticket
 * page run against a development backend. Creating a ticket posts it, loads the list again and
 * opens the new ticket, and a reply posts and then loads the ticket again. Calls that wait for a
 * dialog are launched rather than awaited, so the test can find the dialog and operate it. Waits
 * look at page state, row counts or recorded requests before anything is asserted.
 */
#include "features/support/platform_tickets_page.h"

#include "core/async/launch.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/locale_controller.h"
#include "core/prefs/prefs.h"
#include "core/timings.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/record_row_delegate.h"
#include "features/support/message_bubble_delegate.h"
#include "features/support/new_ticket_dialog.h"
#include "features/support/platform_ticket_detail_page.h"
#include "features/support/platform_ticket_labels.h"
#include "features/support/ticket_row_delegate.h"
#include "seed_routes.h"
#include "support/page_fixture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace orvanta::support;

using namespace orvanta;
using devserver::Json;
using devserver::Reply;

namespace {

TEST(PlatformTicketLabelsTest, StatusLabels)
{
    // Known statuses are translated, an unknown one is shown as it came, and a missing one becomes
    // a dash.
    const std::pair<Json, QString> list[] = {
        {Json("open"), QStringLiteral("باز")}, {Json("waiting_merchant"), QStringLiteral("در انتظار شما")},
        {Json("escalated"), QStringLiteral("escalated")}, {Json(), QStringLiteral("—")},
    };
    for (const auto& [status, label] : list)
        EXPECT_EQ(ticketStatusLabel(status), label) << status.dump();
    // On the ticket's own page a missing status reads as open, unlike the dash it gets in the
    // list.
    EXPECT_EQ(ticketDetailStatusLabel(Json()), QStringLiteral("باز"));
    // A middle dot beside a Persian digit reads as zero.
    EXPECT_EQ(TicketRowDelegate::titleOf(Json{{"number", 4115}, {"status", "open"}}),
              QStringLiteral("#") + ticketNumberText(Json(4115)) + QStringLiteral("، ") + QStringLiteral("باز"));
    EXPECT_EQ(ticketDetailStatusLabel(Json("escalated")), QStringLiteral("escalated"));
    // Without a user, or with a name of spaces only as in the next line, an operator's message is
    // signed with the support team's name.
    EXPECT_EQ(MessageBubbleDelegate::authorOf(Json{{"author_type", "platform"}, {"user", nullptr}}), QStringLiteral("پشتیبانی اروانتا"));
    EXPECT_EQ(MessageBubbleDelegate::authorOf(Json{{"author_type", "platform"}, {"user", {{"name", " "}}}}), QStringLiteral("پشتیبانی اروانتا"));
    EXPECT_EQ(MessageBubbleDelegate::authorOf(Json{{"author_type", "platform"}, {"user", {{"name", "نیلوفر"}}}}), QStringLiteral("نیلوفر"));
    // The store's own messages are signed "you" even though the sender's name is known.
    EXPECT_EQ(MessageBubbleDelegate::authorOf(Json{{"author_type", "merchant"}, {"user", {{"name", "سارا"}}}}), QStringLiteral("شما"));
}

// The columns a painted row covers: [first, last] of the pixels that differ from the background.
std::pair<int, int> paintedSpan(const MessageBubbleDelegate& delegate, const Json& message, QWidget& view)
{
    // The height is asked for at the same width of 600 that is painted, so the text wraps the same
    // way in both and nothing is cut off.
    const QRect row(0, 0, 600, delegate.rowHeight(message, 600));
    QImage image(row.size(), QImage::Format_ARGB32);
    // The background is fully transparent, so a pixel with any alpha was painted by the delegate.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&image);
        delegate.paintRow(&p, row, message, RecordRowState{}, &view);
    }
    // Start values beyond both ends. If nothing is painted they come back as {600, -1}, which
    // fails the callers' edge checks instead of passing by accident.
    int first = row.width(), last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

TEST(MessageBubbleTest, OperatorLeftStoreRightInEitherDirection)
{
    MessageBubbleDelegate delegate;
    const Json operatorMessage{{"author_type", "platform"}, {"user", nullptr}, {"body", "سلام"}};
    const Json ownMessage{{"author_type", "merchant"}, {"body", "ممنون"}};
    // The side depends on who wrote the message, not on the layout direction, so both directions
    // must give the same picture.
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        // Never shown; it only lends the delegate its layout direction.
        QWidget view;
        view.setLayoutDirection(direction);
        const auto [opFirst, opLast] = paintedSpan(delegate, operatorMessage, view);
        const auto [ownFirst, ownLast] = paintedSpan(delegate, ownMessage, view);
        // The few pixels of slack leave room for rounded or softened edges.
        EXPECT_LT(opFirst, 4) << direction;
        EXPECT_LT(opLast, 480) << direction; // at most 80 % wide
        // Columns run from 0 to 599, so this is the right edge.
        EXPECT_GT(ownLast, 595) << direction;
        // The same limit seen from the right: 80 % of 600 is 480, and 600 - 480 leaves at least
        // 120 free columns on the left.
        EXPECT_GT(ownFirst, 120) << direction;
        EXPECT_EQ(delegate.bubbleRect(operatorMessage, QRect(0, 0, 600, 40)).left(), 0);
        // QRect::right() is left + width - 1, hence 599 for a row 600 wide.
        EXPECT_EQ(delegate.bubbleRect(ownMessage, QRect(0, 0, 600, 40)).right(), 599);
    }
}

// The pages are shown in the shared fixture's window, and requests are looked up on both of its
// servers.
class PlatformTicketsTest : public test::PageTest
{
protected:
    PlatformTicketsPage* openList()
    {
        auto* page = show(new PlatformTicketsPage(*session));
        EXPECT_TRUE(listSettled(page));
        return page;
    }

    // Content alone is not enough: it may still be that of the filter before while the new answer
    // is on its way. Needed after every setFilter() whose result is checked.
    static bool listSettled(PlatformTicketsPage* page)
    {
        return test::waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); });
    }

    std::vector<devserver::RecordedRequest> sent(const std::string& method, const std::string& path) const
    {
        return sentToEither(method, path);
    }

    // Waits for a visible widget of this type, with this object name if one is given, and returns
    // null when the wait runs out. If several are visible, the last one found is returned.
    template<typename Widget>
    Widget* shown(const char* name = nullptr)
    {
        Widget* found = nullptr;
        test::waitUntil([&] {
            for (Widget* w : root->findChildren<Widget*>(name ? QString::fromLatin1(name) : QString()))
                if (w->isVisible())
                    found = w;
            return found != nullptr;
        });
        return found;
    }
};

TEST_F(PlatformTicketsTest, StatusFilterQuery)
{
    signIn();
    auto* page = openList();
    // The first load is unfiltered and has no query at all.
    EXPECT_TRUE(sent("GET", "/platform/tickets").back().rawQuery.empty());
    EXPECT_GE(page->tickets().size(), 2u);
    for (const char* status : {"open", "in_progress", "waiting_merchant", "closed"}) {
        // Each change of filter sends a request of its own, so the last recorded GET belongs to
        // this status.
        page->setFilter(QString::fromLatin1(status));
        ASSERT_TRUE(listSettled(page));
        EXPECT_EQ(sent("GET", "/platform/tickets").back().rawQuery, std::string("status=") + status);
        for (const Json& t : page->tickets())
            EXPECT_EQ(t.value("status", ""), status);
        // The chips stay on screen whatever the list shows.
        EXPECT_TRUE(page->chips().front()->isVisibleTo(page));
    }
    // "all" exists only in the page: it is turned into a request without a query, not into
    // status=all.
    page->setFilter(QStringLiteral("all"));
    ASSERT_TRUE(listSettled(page));
    EXPECT_TRUE(sent("GET", "/platform/tickets").back().rawQuery.empty());
}

TEST_F(PlatformTicketsTest, NewTicketDialogKeepsItsTextsUntilTheTicketExists)
{
    // Persian in either language, its buttons too.
    MemoryPrefs uiPrefs;
    // Makes English the current language for this test, so the Persian button text below cannot
    // come from the locale.
    LocaleController english(uiPrefs);
    english.setLocale(QStringLiteral("en"));
    english.registerAsCurrent();
    signIn();
    auto* page = openList();
    // createTicket() waits for the dialog, so it is launched; awaiting it here would leave nobody
    // to fill the dialog in.
    launch(page, page->createTicket());
    auto* d = shown<NewTicketDialog>("newTicketDialog");
    ASSERT_NE(d, nullptr);
    auto* confirm = d->findChild<QPushButton*>(QStringLiteral("confirmButton"));
    EXPECT_EQ(d->findChild<QPushButton*>(QStringLiteral("cancelButton"))->text(), QStringLiteral("انصراف"));
    // Enter in the subject goes on to the message and submits nothing.
    d->subjectField()->setText(QStringLiteral("دسترسی"));
    QTest::keyClick(d->subjectField(), Qt::Key_Return);
    // Gives a wrongly started submit time to show its errors before their absence is checked.
    ASSERT_TRUE(waitForIdle());
    EXPECT_FALSE(d->subjectError()->isVisibleTo(d));
    EXPECT_FALSE(d->bodyError()->isVisibleTo(d));
    // A window that is not active gets no keyboard focus, as can happen on a test machine, so
    // focus is required only when the dialog is active.
    EXPECT_TRUE(d->bodyField()->hasFocus() || !d->isActiveWindow());
    // Two spaces count as an empty subject, while the message is valid: only the subject's error
    // may appear.
    d->subjectField()->setText(QStringLiteral("  "));
    d->bodyField()->setPlainText(QStringLiteral("متن"));
    confirm->click();
    ASSERT_TRUE(test::waitUntil([&] { return !d->isSubmitting(); }));
    EXPECT_TRUE(d->subjectError()->isVisibleTo(d));
    EXPECT_EQ(d->subjectError()->text(), QStringLiteral("موضوع و متن الزامی است"));
    EXPECT_FALSE(d->bodyError()->isVisibleTo(d));
    EXPECT_EQ(d->bodyField()->toPlainText(), QStringLiteral("متن"));
    // The check happens before sending, so the backend has seen nothing yet.
    EXPECT_TRUE(sent("POST", "/platform/tickets").empty());

    // The last argument limits the script to one answer. The first submit gets the 503 and the
    // second one reaches the backend's normal handling.
    primary->script("POST", "/platform/tickets", Reply::error(503, "سرویس در دسترس نیست"), 1);
    d->subjectField()->setText(QStringLiteral(" دسترسی انبار "));
    confirm->click();
    ASSERT_TRUE(test::waitUntil([&] { return d->errorLabel()->text() == QStringLiteral("سرویس در دسترس نیست"); }));
    EXPECT_TRUE(d->isVisible());
    // The spaces are still there: trimming is done on what is sent, and the field keeps what was
    // typed.
    EXPECT_EQ(d->subjectField()->text(), QStringLiteral(" دسترسی انبار "));

    // The same dialog is submitted again without typing anything anew.
    confirm->click();
    // Created: the list reloads and the new ticket opens.
    auto* detail = shown<PlatformTicketDetailPage>();
    ASSERT_NE(detail, nullptr);
    const auto posts = sent("POST", "/platform/tickets");
    // The last POST is the one that counts, since the refused attempt was a POST too. Its subject
    // has been trimmed.
    EXPECT_EQ(posts.back().json(), (Json{{"subject", "دسترسی انبار"}, {"body", "متن"}}));
    ASSERT_TRUE(test::waitUntil([&] { return detail->state().hasContent(); }));
    EXPECT_EQ(detail->ticket().value("subject", ""), "دسترسی انبار");
}

TEST_F(PlatformTicketsTest, CreatedWithoutAnIdOpensNothing)
{
    signIn();
    auto* page = openList();
    // A successful answer that names no ticket, so there is nothing the page could open.
    primary->script("POST", "/platform/tickets", Reply::json(Json{{"message", "ok"}}), 1);
    launch(page, page->createTicket());
    auto* d = shown<NewTicketDialog>("newTicketDialog");
    ASSERT_NE(d, nullptr);
    d->subjectField()->setText(QStringLiteral("الف"));
    d->bodyField()->setPlainText(QStringLiteral("ب"));
    // Counted before the click, so the reload can be recognised by the number growing.
    const size_t loads = sent("GET", "/platform/tickets").size();
    d->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    // The list loads again even without an id. Only when that load is over does the search for a
    // ticket page mean anything.
    ASSERT_TRUE(test::waitUntil([&] { return sent("GET", "/platform/tickets").size() > loads && !page->state().isFetching(); }));
    // The search includes hidden widgets, so a page that was built but not yet shown would be
    // found too.
    EXPECT_EQ(root->findChild<PlatformTicketDetailPage*>(), nullptr);
}

TEST_F(PlatformTicketsTest, TicketListLateOlderAnswerIsDropped)
{
    signIn();
    auto* page = openList();
    // Makes two answers arrive in the wrong order. The request for "open" is held back, the one
    // for "closed" is answered and shown, and only then is the first let go. The hold has to be in
    // place before the filter changes.
    const auto hold = primary->hold("GET", "/platform/tickets");
    page->setFilter(QStringLiteral("open"));
    // The first request must have reached the server before the second filter is set, or the hold
    // might catch the wrong one.
    ASSERT_TRUE(test::waitUntil([&] { return hold->arrived() == 1; }));
    page->setFilter(QStringLiteral("closed"));
    ASSERT_TRUE(listSettled(page));
    // An empty list would let the loop at the end pass without checking a single ticket.
    ASSERT_FALSE(page->tickets().empty());
    hold->release();
    // Time for the late answer to arrive and, if it were not dropped, to replace the list.
    ASSERT_TRUE(waitForIdle());
    for (const Json& t : page->tickets())
        EXPECT_EQ(t.value("status", ""), "closed");
}

TEST_F(PlatformTicketsTest, DetailRepliesAndShowsTheOperatorsAnswer)
{
    signIn();
    auto* page = show(new PlatformTicketDetailPage(*session, 2));
    ASSERT_TRUE(test::waitUntil([&] { return page->state().hasContent(); }));
    EXPECT_TRUE(page->replyBar()->isVisibleTo(page));
    EXPECT_FALSE(page->closedNote()->isVisibleTo(page));
    // The starting point for the counts below: one more after the reply, two more after the
    // operator's answer.
    const size_t before = page->ticket()["messages"].size();

    // Spaces only: nothing sent.
    page->replyField()->setPlainText(QStringLiteral("   "));
    // The lambda and its captured references live until the end of this statement, and run()
    // finishes the coroutine within it.
    test::run([&]() -> QCoro::Task<> { co_await page->sendReply(); }());
    EXPECT_TRUE(sent("POST", "/platform/tickets/2/messages").empty());

    page->replyField()->setPlainText(QStringLiteral("  ممنون، انجام شد  "));
    test::run([&]() -> QCoro::Task<> { co_await page->sendReply(); }());
    ASSERT_EQ(sent("POST", "/platform/tickets/2/messages").size(), 1u);
    // Sent without the outer spaces, and exactly once.
    EXPECT_EQ(sent("POST", "/platform/tickets/2/messages")[0].json(), (Json{{"body", "ممنون، انجام شد"}}));
    ASSERT_TRUE(test::waitUntil([&] { return page->state().hasContent() && page->ticket()["messages"].size() == before + 1; }));
    // The draft is cleared once the reply has gone out.
    EXPECT_TRUE(page->replyField()->toPlainText().isEmpty());

    // The operator answers while the app runs; the next load shows it on the left.
    EXPECT_EQ(devserver::addOperatorReply(*primary, 2), 2);
    // The answer was added straight to the backend, so the page learns of it by loading again.
    page->reload();
    ASSERT_TRUE(test::waitUntil([&] { return page->state().hasContent() && page->ticket()["messages"].size() == before + 2; }));
    EXPECT_TRUE(MessageBubbleDelegate::isOperator(page->ticket()["messages"].back()));
}

// Support answers while the ticket is on screen: the page asks now and then
// and shows it, with what the user is typing left alone.
TEST_F(PlatformTicketsTest, AnOpenTicketShowsAnAnswerThatCameMeanwhile)
{
    signIn();
    {
        // The app bar's refresh asks at once.
        auto* page = show(new PlatformTicketDetailPage(*session, 2));
        ASSERT_TRUE(test::waitUntil([&] { return page->state().hasContent(); }));
        // Rows in the message list are counted rather than messages in the ticket, so the new
        // bubble must really have reached the view.
        const int before = page->messages()->records()->rowCount();
        EXPECT_EQ(devserver::addOperatorReply(*primary, 2), 2);
        page->findChild<QToolButton*>(QStringLiteral("refreshButton"))->click();
        ASSERT_TRUE(test::waitUntil([&] { return page->messages()->records()->rowCount() == before + 1; }));
        // Replaces the page and waits for its requests to end, so it cannot interfere with the
        // second page, which shows the same ticket.
        navigator->setRoot(new QWidget);
        ASSERT_TRUE(waitForIdle());
    }
    // A copy of the current timings with just the polling interval shortened; the other values
    // stay as they are.
    AppTimings fast = AppTimings::current();
    fast.ticketPoll = std::chrono::milliseconds(40);
    // In force before the page is opened, so that the page polls every 40 ms and the test need not
    // wait for the usual interval.
    const ScopedTimings timings(fast);
    auto* page = show(new PlatformTicketDetailPage(*session, 2));
    ASSERT_TRUE(test::waitUntil([&] { return page->state().hasContent(); }));
    const size_t before = page->ticket()["messages"].size();
    // A draft that is never sent; it must survive the polling below.
    page->replyField()->insertPlainText(QStringLiteral("در حال نوشتن"));

    EXPECT_EQ(devserver::addOperatorReply(*primary, 2), 2);
    // Nothing here calls reload() or presses a button, so only the page's own polling can bring
    // the row in.
    ASSERT_TRUE(test::waitUntil([&] { return page->messages()->records()->rowCount() == int(before + 1); }));
    EXPECT_TRUE(MessageBubbleDelegate::isOperator(page->ticket()["messages"].back()));
    // The status is refreshed along with the messages: after the operator's answer the ticket
    // waits for the store.
    EXPECT_TRUE(page->headerChip()->text().endsWith(QStringLiteral("در انتظار شما")));
    EXPECT_EQ(page->replyField()->toPlainText(), QStringLiteral("در حال نوشتن"));
    EXPECT_TRUE(page->state().hasContent());
    // Takes the page away while the short interval is still in force and lets its last requests
    // finish before the test ends.
    navigator->setRoot(new QWidget);
    ASSERT_TRUE(waitForIdle());
}

TEST_F(PlatformTicketsTest, ClosedTicketHasNoReplyBoxAndUnknownIsAnError)
{
    signIn();
    // Ticket 1 is closed in the backend's data; ticket 2, used in the other tests, is open.
    auto* closed = show(new PlatformTicketDetailPage(*session, 1));
    ASSERT_TRUE(test::waitUntil([&] { return closed->state().hasContent(); }));
    EXPECT_TRUE(closed->isClosed());
    EXPECT_FALSE(closed->replyBar()->isVisibleTo(closed));
    EXPECT_TRUE(closed->closedNote()->isVisibleTo(closed));
    EXPECT_EQ(closed->closedNote()->text(), QStringLiteral("این تیکت بسته شده است."));

    // Without a status it counts as open.
    primary->script("GET", "/platform/tickets/2", Reply::json(Json{{"data", {{"id", 2}, {"number", 4102}, {"subject", "x"}, {"messages", Json::array()}}}}));
    // The same record on the other server, so the answer lacks a status whichever one is asked.
    fallback->script("GET", "/platform/tickets/2", Reply::json(Json{{"data", {{"id", 2}, {"number", 4102}, {"subject", "x"}, {"messages", Json::array()}}}}));
    auto* open = show(new PlatformTicketDetailPage(*session, 2));
    ASSERT_TRUE(test::waitUntil([&] { return open->state().hasContent(); }));
    EXPECT_FALSE(open->isClosed());
    EXPECT_TRUE(open->replyBar()->isVisibleTo(open));
    // The chip joins the subject and the status label; the missing status is shown as open here
    // too.
    EXPECT_EQ(open->headerChip()->text(), QStringLiteral("x · باز"));

    // No ticket has this number, so the load must end in an error with a message to show.
    auto* unknown = show(new PlatformTicketDetailPage(*session, 999));
    ASSERT_TRUE(test::waitUntil([&] { return unknown->state().hasError(); }));
    EXPECT_FALSE(unknown->state().errorMessage().isEmpty());
}

} // namespace
