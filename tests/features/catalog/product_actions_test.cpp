// What the product list does to one product and to the selection: the
// confirmations, the requests, the reports and the bulk-busy flag; the
// price change with its sheet and the job's poll.
#include "features/catalog/catalog_fixture.h"

#include "features/catalog/app_theme_scope.h"

#include "core/async/launch.h"
#include "core/widgets/page_actions.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/app_context.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/snack_bar_host.h"
#include "features/catalog/bulk_price_sheet.h"
#include "features/catalog/catalog_job.h"
#include "features/catalog/product_bulk_actions.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QStyle>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace orvanta::catalog;

using namespace orvanta;
using namespace orvanta::test;
using namespace std::chrono_literals;

namespace {

// Adds to the products fixture the steps these tests share: selecting rows, reading the last
// request body and filling the price sheet. A typical test launches an action, answers its dialog
// or sheet, waits for the page to be idle again, then checks the request, the snack and the
// selection.
class ProductActionsTest : public ProductsTest
{
protected:
    // Selects the products of the given rows, in that order.
    QList<qint64> select(std::initializer_list<int> rows)
    {
        // Each row is toggled, not set, so a row that is already selected would be deselected
        // here. The ids come back in the order of the rows given, which lets a test compare them
        // directly with the page's selection.
        QList<qint64> ids;
        for (int row : rows) {
            ids << idAt(row);
            page->toggleSelected(ids.last());
        }
        return ids;
    }

    Json lastBody(const std::string& path) const
    {
        // Looks at the requests of both servers. With no request yet the result is a null Json, so
        // a comparison fails cleanly instead of reading the back of an empty list.
        const auto requests = sentToEither(path);
        return requests.empty() ? Json() : requests.back().json();
    }

    BulkPriceSheet* priceSheet() { return waitForOpen<BulkPriceSheet>(); }

    // Fills the open price sheet and applies it.
    void applyPrices(BulkPriceMode mode, BulkPriceTarget target, const QString& value)
    {
        // A failed assertion in this helper ends the helper, not the test that called it; the
        // caller goes on to its own waits and fails there.
        BulkPriceSheet* sheet = priceSheet();
        ASSERT_NE(sheet, nullptr);
        sheet->chooseMode(mode);
        sheet->chooseTarget(target);
        sheet->valueField()->setText(value);
        QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
    }
};

} // namespace

TEST_F(ProductActionsTest, AQuickActionConfirmsSendsOneIdAndReports)
{
    open();
    // The record is copied and the id read once, so all three cases act on the same product
    // whatever the page's list does after an action.
    const Json product = page->products()[1];
    const qint64 id = idAt(1);
    page->toggleSelected(id);
    struct Case
    {
        const char* action;
        const char* title;
        Json body;
    };
    const QString name = QString::fromStdString(product["name"].get<std::string>());
    const Case cases[] = {
        {"draft", "پیش\u200cنویس کردن", Json{{"ids", {id}}, {"action", "set_status"}, {"status", "draft"}}},
        {"active", "فعال کردن", Json{{"ids", {id}}, {"action", "set_status"}, {"status", "active"}}},
        {"archive", "بایگانی محصول", Json{{"ids", {id}}, {"action", "archive"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // Every case waits for the same text, so a snack left from the case before could satisfy
        // the wait too early.
        resetSnacks();
        // Launched rather than run: the action stays suspended on its dialog, and the test has to
        // go on in order to answer it. Running it to its end here would wait for an answer that
        // nobody gives.
        launch(page->bulk(), page->bulk()->quickAction(product, QString::fromLatin1(c.action)));
        auto* dialog = waitForOpen<AppDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("dialogText"))->text().contains(name));
        dialog->accept();
        ASSERT_TRUE(waitForSnack(QStringLiteral("انجام شد.")));
        EXPECT_EQ(lastBody("/products/bulk"), c.body);
        EXPECT_FALSE(page->isBulkBusy());
    }
    // Confirmed, so the product left the selection.
    EXPECT_FALSE(page->selection().contains(id));
}

// Goes through three outcomes of one product's action: cancelled, confirmed but refused for this
// product, and refused as a whole request. The first sends nothing, the second drops the product
// from the selection, and the third keeps it there.
TEST_F(ProductActionsTest, ACancelledQuickActionSendsNothingAndAFailedOneKeepsTheSelection)
{
    open();
    // A product that an order holds.
    const int row = rowNamed(QStringLiteral("قلمدان خاتم"));
    // The row indexes the product list below, so a name that is not found has to stop the test
    // here.
    ASSERT_GE(row, 0);
    const qint64 id = select({row}).first();
    const Json product = page->products()[row];
    launch(page->bulk(), page->bulk()->quickAction(product, QStringLiteral("delete")));
    answerDialog(false);
    EXPECT_TRUE(sentToEither("/products/bulk").empty());
    EXPECT_FALSE(page->isBulkBusy());

    // The product is in an order: the backend's reason; a confirmed action drops it from the selection all the same.
    launch(page->bulk(), page->bulk()->quickAction(product, QStringLiteral("delete")));
    answerDialog(true);
    // The page may still be idle just after the dialog is answered, so being idle proves nothing
    // by itself. A sent request is required as well, which works because the cancelled attempt
    // sent none.
    ASSERT_TRUE(waitUntil([&] { return !page->isBulkBusy() && !sentToEither("/products/bulk").empty(); }));
    settle();
    EXPECT_TRUE(lastSnack().contains(QStringLiteral("در سفارش")));
    EXPECT_FALSE(page->selection().contains(id));

    // Refused outright: its message, the selection as it was.
    page->toggleSelected(id);
    primary->script("POST", "/products/bulk", Reply::error(403, "اجازه ندارید."), 1);
    resetSnacks();
    // The product was toggled back on above, since the previous action had dropped it; otherwise
    // the check that a refusal keeps the selection would have nothing to keep.
    launch(page->bulk(), page->bulk()->quickAction(product, QStringLiteral("archive")));
    answerDialog(true);
    ASSERT_TRUE(waitForSnack(QStringLiteral("اجازه ندارید.")));
    EXPECT_TRUE(page->selection().contains(id));
    EXPECT_FALSE(page->isBulkBusy());
}

TEST_F(ProductActionsTest, TheCardsMenuOffersTheActionsAndNothingWhileBusy)
{
    open();
    QMenu menu;
    // Filled before the channel post page is registered, because the expected list has no such
    // entry. Once the route exists, the same call puts that action first.
    page->fillQuickActions(menu, 0);
    QStringList values;
    for (QAction* action : menu.actions())
        values << (action->isSeparator() ? QStringLiteral("|") : action->objectName());
    EXPECT_EQ(values, (QStringList{"active", "draft", "|", "archive", "delete"}));
    Routes::addPage(RouteId::composeChannelPost, [](const RouteArgs&) -> QWidget* { return new QWidget; });
    QMenu withPosts;
    page->fillQuickActions(withPosts, 0);
    EXPECT_EQ(withPosts.actions().first()->objectName(), QStringLiteral("channel_post"));
    EXPECT_EQ(withPosts.actions().first()->text(), QStringLiteral("ارسال به کانال\u200cها"));
    // Holds the page's busy state as a running action would. The hold has to last through the menu
    // and the quick action below, and is released only after both are checked.
    BusyScope busyPage = page->actions().hold();
    ASSERT_TRUE(busyPage);
    QMenu busy;
    page->fillQuickActions(busy, 0);
    EXPECT_TRUE(busy.isEmpty());
    // A quick action while busy does nothing at all.
    run(page->bulk()->quickAction(page->products()[0], QStringLiteral("archive")));
    EXPECT_EQ(openWidget<AppDialog>(), nullptr);
    busyPage.release();
}

// Permanent deletion reads in the error colour, its words as well as its
// icon, under the app's own style sheet as the app runs.
TEST_F(ProductActionsTest, PermanentDeletionIsWrittenInTheErrorColour)
{
    open();
    const AppThemeScope themed(page);
    QMenu menu(page);
    page->fillQuickActions(menu, 0);
    // Unlike exec, popup returns at once, so the test itself can wait for the menu to show and
    // then take its picture.
    menu.popup(page->mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(waitUntil([&] { return menu.isVisible(); }));
    const QImage shot = menu.grab().toImage();
    const QColor error = AppContext::of(page).colors().error;
    // Colours match when each channel differs by less than 24, which allows for smoothed edges: a
    // red of 200 matches 223 but not 224.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 && std::abs(a.blue() - b.blue()) < 24;
    };
    // How many columns of an item hold a pixel of the error colour.
    const auto errorColumns = [&](const char* name) {
        QAction* action = nullptr;
        for (QAction* each : menu.actions())
            if (each->objectName() == QLatin1String(name))
                action = each;
        // An expectation and not an assertion, as a fatal assertion cannot be used in a function
        // that returns a value. If the action is missing, the empty rectangle runs from 0 to -1,
        // so the loop is skipped and the count is 0.
        EXPECT_NE(action, nullptr) << name;
        const QRect item = action ? menu.actionGeometry(action) : QRect();
        int columns = 0;
        for (int x = item.left(); x <= item.right(); ++x) {
            for (int y = item.top(); y <= item.bottom(); ++y) {
                if (near(shot.pixelColor(x, y), error)) {
                    ++columns;
                    // One hit is enough for a column; going on would count pixels rather than
                    // columns and make the comparison with the icon's width meaningless.
                    break;
                }
            }
        }
        return columns;
    };
    const int icon = menu.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &menu);
    // The icon can colour no more columns than its own width. With an icon of 16, for example, at
    // least 33 columns are needed, which the icon cannot supply without the words.
    EXPECT_GT(errorColumns("delete"), 2 * icon) << "more than the icon";
    EXPECT_EQ(errorColumns("archive"), 0);
    menu.hide();
}

TEST_F(ProductActionsTest, BulkActionsConfirmWithTheCountSendTheSelectionAndReport)
{
    open();
    // The report is checked on its own first: with a failure it names both counts and puts the
    // error in brackets, and an answer without any data reads as zero done.
    EXPECT_EQ(ProductBulkActions::bulkReport(Json{{"data", {{"deleted", 3}, {"failed", 1}, {"errors", {"در سفارش است"}}}}}),
              AppFormatters::integer(3) + QStringLiteral(" موفق، ") + AppFormatters::integer(1)
                  + QStringLiteral(" ناموفق. (در سفارش است)"));
    EXPECT_EQ(ProductBulkActions::bulkReport(Json::object()), AppFormatters::integer(0) + QStringLiteral(" محصول انجام شد."));

    // Nothing selected: no dialog at all.
    run(page->bulk()->archiveSelected());
    EXPECT_EQ(openWidget<AppDialog>(), nullptr);

    // The rows are out of order on purpose of the comparison below: the request has to list the
    // ids as they were selected, not as they stand in the list.
    const QList<qint64> ids = select({4, 0, 2});
    launch(page->bulk(), page->bulk()->setStatus(QStringLiteral("draft")));
    auto* dialog = waitForOpen<AppDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("پیش\u200cنویس کردن"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogText"))->text(),
              QStringLiteral("وضعیت ") + AppFormatters::integer(3) + QStringLiteral(" محصول انتخاب\u200cشده به «پیش\u200cنویس» تغییر می\u200cکند."));
    dialog->reject();
    // The cancelled action has to finish before the checks, or a request sent late would go
    // unnoticed.
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(sentToEither("/products/bulk").empty());
    EXPECT_EQ(page->selection(), ids);

    launch(page->bulk(), page->bulk()->setStatus(QStringLiteral("draft")));
    answerDialog(true);
    ASSERT_TRUE(waitUntil([&] { return !page->isBulkBusy() && !sentToEither("/products/bulk").empty(); }));
    settle();
    EXPECT_EQ(lastBody("/products/bulk"), (Json{{"ids", {ids[0], ids[1], ids[2]}}, {"action", "set_status"}, {"status", "draft"}}));
    EXPECT_EQ(lastSnack(), AppFormatters::integer(3) + QStringLiteral(" محصول انجام شد."));
    EXPECT_TRUE(page->selection().isEmpty());
    // This count depends on the fixture's products and on which rows were selected, so a change to
    // either can change the number.
    EXPECT_EQ(page->statusCounts().draft, 8);

    // A delete that the backend partly refuses: the counts and its first reason.
    resetSnacks();
    // One of the two is in an order.
    const QList<qint64> two = select({0, rowNamed(QStringLiteral("کاشی هفت\u200cرنگ"))});
    launch(page->bulk(), page->bulk()->deleteSelected());
    answerDialog(true);
    // The second bulk request of this test: the draft change sent the first, and the cancelled
    // dialog sent none. Waiting for any request at all would be met by the earlier one.
    ASSERT_TRUE(waitUntil([&] { return !page->isBulkBusy() && sentToEither("/products/bulk").size() == 2; }));
    EXPECT_EQ(lastBody("/products/bulk")["action"], "delete");
    EXPECT_TRUE(lastSnack().contains(QStringLiteral(" ناموفق. (")));

    // A refused request keeps the selection.
    const QList<qint64> kept = select({3});
    primary->script("POST", "/products/bulk", Reply::error(500, "خطای سرور"), 1);
    resetSnacks();
    launch(page->bulk(), page->bulk()->archiveSelected());
    answerDialog(true);
    ASSERT_TRUE(waitForSnack(QStringLiteral("خطای سرور")));
    EXPECT_EQ(page->selection(), kept);
    Q_UNUSED(two);
}

TEST_F(ProductActionsTest, ThePriceSheetReadsItsValueOrSaysWhy)
{
    using M = BulkPriceMode;
    using T = BulkPriceTarget;
    // The value and the error are read together. No value with an error is a refusal, while no
    // value without an error is a valid choice: an empty field in set mode on the compare-at
    // price, which removes that price.
    struct Case
    {
        QString typed;
        M mode;
        T target;
        std::optional<double> value;
        QString error;
    };
    const QString empty = QStringLiteral("مقدار را وارد کنید.");
    const QString invalid = QStringLiteral("عدد نامعتبر است.");
    // The sign rules depend on the mode. A set price of -10 is refused, the same text as a
    // percentage is accepted, and a percentage has to stay above -100, so -99.5 passes and -100
    // does not. Persian and Arabic digits are read alike, group separators are dropped, and 1e999
    // is refused because it exceeds the range of a double.
    const Case cases[] = {
        {QStringLiteral("۱۲,۵۰۰"), M::set, T::price, 12500, {}},
        {QStringLiteral("۱۲ ۵۰۰"), M::set, T::price, 12500, {}},
        {QStringLiteral("۱۲،۵۰۰"), M::set, T::price, 12500, {}},
        {QStringLiteral(" ٢٥٠٠ "), M::adjustAmount, T::both, 2500, {}},
        {QStringLiteral("-10"), M::adjustPercent, T::price, -10, {}},
        // The hint's own minus sign is a minus.
        {QStringLiteral("−۵"), M::adjustPercent, T::price, -5, {}},
        {QStringLiteral("1.5e3"), M::adjustAmount, T::price, 1500, {}},
        {QString(), M::set, T::compareAt, std::nullopt, {}},
        {QStringLiteral("   "), M::set, T::price, std::nullopt, empty},
        {QString(), M::adjustPercent, T::compareAt, std::nullopt, empty},
        {QStringLiteral("-10"), M::set, T::price, std::nullopt, QStringLiteral("قیمت نمی\u200cتواند منفی باشد.")},
        {QStringLiteral("ده"), M::set, T::price, std::nullopt, invalid},
        {QStringLiteral("1e999"), M::adjustAmount, T::price, std::nullopt, invalid},
        {QStringLiteral("nan"), M::adjustAmount, T::price, std::nullopt, invalid},
        {QStringLiteral("-100"), M::adjustPercent, T::price, std::nullopt, QStringLiteral("کاهش باید کمتر از ۱۰۰٪ باشد.")},
        {QStringLiteral("-99.5"), M::adjustPercent, T::price, -99.5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const BulkPriceValue read = readBulkPriceValue(c.typed, c.mode, c.target);
        EXPECT_EQ(read.value, c.value);
        EXPECT_EQ(read.error, c.error);
    }
}

TEST_F(ProductActionsTest, ThePriceSheetOpensOnPercentAndFollowsModeAndTarget)
{
    BulkPriceSheet sheet(3, true, false);
    EXPECT_EQ(sheet.mode(), BulkPriceMode::adjustPercent);
    EXPECT_EQ(sheet.target(), BulkPriceTarget::price);
    // The sheet is not shown in this test, so isVisible would be false for every child. isHidden,
    // and isVisibleTo further down, tell what the sheet itself has hidden.
    EXPECT_FALSE(sheet.hintLabel()->isHidden());
    EXPECT_TRUE(sheet.modeChips().at(2)->isChecked());
    // Of the three flag pairs built here, the notice exists only for true with false; the other
    // two sheets return null for it.
    ASSERT_NE(sheet.wordpressNotice(), nullptr);
    EXPECT_EQ(BulkPriceSheet(3, true, true).wordpressNotice(), nullptr);
    EXPECT_EQ(BulkPriceSheet(3, false, false).wordpressNotice(), nullptr);

    // The same text is valid as a percentage but not as a new price, so changing the mode before
    // submitting is what brings the error.
    sheet.valueField()->setText(QStringLiteral("-10"));
    sheet.chooseMode(BulkPriceMode::set);
    sheet.submit();
    EXPECT_EQ(sheet.error(), QStringLiteral("قیمت نمی\u200cتواند منفی باشد."));
    EXPECT_TRUE(sheet.errorLabel()->isVisibleTo(&sheet));
    // An edit clears the error; a choice keeps the text.
    QTest::keyClick(sheet.valueField(), Qt::Key_Backspace);
    EXPECT_TRUE(sheet.error().isEmpty());
    sheet.chooseTarget(BulkPriceTarget::compareAt);
    // setText leaves the cursor at the end, so the backspace took the 0 from -10, and choosing
    // another target has left the remaining text alone.
    EXPECT_EQ(sheet.valueField()->text(), QStringLiteral("-1"));
    EXPECT_EQ(sheet.valueLabel()->text(), QStringLiteral("مبلغ جدید (خالی = حذف تخفیف)"));
    EXPECT_TRUE(sheet.hintLabel()->isHidden());
    sheet.chooseMode(BulkPriceMode::adjustAmount);
    EXPECT_EQ(sheet.valueLabel()->text(), QStringLiteral("مبلغ تغییر (+ افزایش / − کاهش)"));
}

TEST_F(ProductActionsTest, APriceChangeIsQueuedPolledAndReported)
{
    open();
    const QList<qint64> ids = select({0, 1, 2});
    launch(page->bulk(), page->bulk()->changePrices());
    applyPrices(BulkPriceMode::adjustPercent, BulkPriceTarget::price, QStringLiteral("۱۰"));
    // The first job created gets id 1, and a poll for it shows that the change got past the
    // queueing request. Being idle alone could also be true before anything is sent.
    ASSERT_TRUE(waitUntil([&] { return !page->isBulkBusy() && !sentToEither("/catalog-jobs/1").empty(); }));
    settle();
    const Json body = lastBody("/variants/bulk-prices");
    // The Persian digits typed into the sheet reach the backend as a plain number, and the ids
    // follow the order of selection.
    EXPECT_EQ(body, (Json{{"product_ids", {ids[0], ids[1], ids[2]}}, {"mode", "adjust_percent"}, {"target", "price"}, {"value", 10.0}}));
    EXPECT_TRUE(lastSnack().contains(QStringLiteral("وریانت به\u200cروز شد")));
    EXPECT_TRUE(page->selection().isEmpty());

    // Removing the compare-at prices sends null.
    select({3});
    launch(page->bulk(), page->bulk()->changePrices());
    applyPrices(BulkPriceMode::set, BulkPriceTarget::compareAt, QString());
    ASSERT_TRUE(waitUntil([&] { return !page->isBulkBusy() && sentToEither("/variants/bulk-prices").size() == 2; }));
    EXPECT_TRUE(lastBody("/variants/bulk-prices")["value"].is_null());
}

TEST_F(ProductActionsTest, ThePollWaitsBetweenPollsAndGivesUpAfterItsLimit)
{
    open();
    // Reads the default settings, not AppTimings::current(), which a test can replace. This pins
    // the interval itself without waiting for it.
    EXPECT_EQ(AppTimings().catalogJobPoll, 800ms);
    // A job that never ends: exactly the limit of polls, then the time-out.
    primary->script("GET", "/catalog-jobs/77", Reply::json(Json{{"data", {{"status", "running"}}}}));
    bool timedOut = false;
    // The exception is caught by hand because its status and message both matter: any other
    // ApiException would leave the flag false and fail the test.
    try {
        run(catalog_job::poll(page, session->api(), 77));
    } catch (const ApiException& e) {
        timedOut = e.statusCode() == 408 && e.message() == QStringLiteral("زمان انتظار صف به پایان رسید.");
    }
    EXPECT_TRUE(timedOut);
    EXPECT_EQ(sentToEither("/catalog-jobs/77").size(), size_t(catalog_job::maxPolls));

    // A job done at the first answer needs one poll; a failed one is returned too.
    primary->script("GET", "/catalog-jobs/78", Reply::json(Json{{"data", {{"status", "failed"}, {"error_message", "x"}}}}));
    // A failed job is an answer, not an exception: poll returns it and leaves the caller to ask
    // catalog_job::failed. An exception stands for a poll that was refused or ran out of tries.
    const Json job = run(catalog_job::poll(page, session->api(), 78));
    EXPECT_TRUE(catalog_job::failed(job));
    EXPECT_EQ(sentToEither("/catalog-jobs/78").size(), 1u);

    // A failed poll throws its own message at once.
    primary->script("GET", "/catalog-jobs/79", Reply::error(502, "درگاه در دسترس نیست."));
    fallback->script("GET", "/catalog-jobs/79", Reply::error(502, "درگاه در دسترس نیست."));
    EXPECT_THROW(run(catalog_job::poll(page, session->api(), 79)), ApiException);
    // One poll: the gateway error is tried at each base once, never polled again.
    EXPECT_EQ(sentToEither("/catalog-jobs/79").size(), 2u);
}

TEST_F(ProductActionsTest, TheJobsReportsReadTheirResults)
{
    struct Case
    {
        Json job;
        QString report;
    };
    const QString updated = QStringLiteral(" وریانت به\u200cروز شد");
    // The updated count is shown even at 0, but a skipped count of -2 is left out. An error given
    // as an object adds its message on a new line; one given as bare text, as in the last case,
    // adds nothing.
    const Case cases[] = {
        {Json{{"result", {{"updated", 0}}}}, AppFormatters::integer(0) + updated},
        {Json{{"result", {{"updated", 4}, {"skipped", -2}, {"push_failed", 1}}}},
         AppFormatters::integer(4) + updated + QStringLiteral("، ") + AppFormatters::integer(1) + QStringLiteral(" خطای وردپرس")},
        {Json{{"result", {{"updated", 2}, {"skipped", 1}, {"push_ok", 2}, {"errors", {{{"message", "قیمت منفی"}}}}}}},
         AppFormatters::integer(2) + updated + QStringLiteral("، ") + AppFormatters::integer(1) + QStringLiteral(" بدون تغییر، ")
             + AppFormatters::integer(2) + QStringLiteral(" به وردپرس\nقیمت منفی")},
        {Json{{"result", {{"updated", 1}, {"errors", {"متن"}}}}}, AppFormatters::integer(1) + updated},
    };
    for (const Case& c : cases)
        EXPECT_EQ(catalog_job::priceChangeReport(c.job), c.report) << c.job.dump();
    // A failed job without an error message falls back on the text the caller passes in.
    EXPECT_EQ(catalog_job::errorMessage(Json{{"status", "failed"}}, QStringLiteral("پیش‌فرض")), QStringLiteral("پیش‌فرض"));
}

// Contrasts three failures by what is left behind. A job that ran and failed clears the selection,
// an answer without a job id keeps it, and a refused value brings the sheet back with its input.
TEST_F(ProductActionsTest, AFailedJobARefusedChangeAndAMissingJobIdAreTold)
{
    open();
    // The job fails: its message; the selection goes as the job has ended.
    primary->script("GET", "/catalog-jobs/1", Reply::json(Json{{"data", {{"status", "failed"}, {"error_message", "صف پر است."}}}}), 1);
    select({0});
    launch(page->bulk(), page->bulk()->changePrices());
    applyPrices(BulkPriceMode::adjustAmount, BulkPriceTarget::price, QStringLiteral("1000"));
    ASSERT_TRUE(waitForSnack(QStringLiteral("صف پر است.")));
    // The message and the end of the busy state are awaited separately, so the test does not rely
    // on which of them comes first.
    ASSERT_TRUE(waitUntil([&] { return !page->isBulkBusy(); }));
    EXPECT_TRUE(page->selection().isEmpty());

    // No job id in the answer: its own message; the selection stays.
    const QList<qint64> ids = select({1});
    primary->script("POST", "/variants/bulk-prices", Reply::json(Json{{"data", Json::object()}}), 1);
    launch(page->bulk(), page->bulk()->changePrices());
    applyPrices(BulkPriceMode::adjustAmount, BulkPriceTarget::price, QStringLiteral("1000"));
    ASSERT_TRUE(waitForSnack(QStringLiteral("شناسه صف دریافت نشد.")));
    ASSERT_TRUE(waitUntil([&] { return !page->isBulkBusy(); }));
    EXPECT_EQ(page->selection(), ids);

    // Refused by the backend: the sheet opens again with what was typed and why.
    primary->script("POST", "/variants/bulk-prices", Reply::validation("value", "مقدار بیش از حد است."), 1);
    launch(page->bulk(), page->bulk()->changePrices());
    applyPrices(BulkPriceMode::set, BulkPriceTarget::both, QStringLiteral("99999"));
    // An open sheet alone is not enough, as it could be the one just submitted. The backend's
    // message on it marks the sheet that was opened again.
    ASSERT_TRUE(waitUntil([&] {
        BulkPriceSheet* again = openWidget<BulkPriceSheet>();
        return again && again->error() == QStringLiteral("مقدار بیش از حد است.");
    }));
    BulkPriceSheet* again = openWidget<BulkPriceSheet>();
    EXPECT_EQ(again->valueField()->text(), QStringLiteral("99999"));
    EXPECT_EQ(again->mode(), BulkPriceMode::set);
    EXPECT_EQ(again->target(), BulkPriceTarget::both);
    // The reopened sheet waits for input with the page free; the busy state does not span the time
    // between two attempts.
    EXPECT_FALSE(page->isBulkBusy());
}

TEST_F(ProductActionsTest, ThePollStopsWhenTheListClosesAndTheJobGoesOn)
{
    // Jobs are slowed to 400 ms and polls set to 100 ms, so the job is still running when the
    // first poll is seen and the page can be closed in the middle of it. The timings are set
    // before the page opens.
    devserver::catalog::setJobPace(*primary, 400ms);
    devserver::catalog::setJobPace(*fallback, 400ms);
    AppTimings slow = AppTimings::current();
    slow.catalogJobPoll = 100ms;
    ScopedTimings timing(slow);
    open();
    const QList<qint64> ids = select({0});
    launch(page->bulk(), page->bulk()->changePrices());
    applyPrices(BulkPriceMode::adjustAmount, BulkPriceTarget::price, QStringLiteral("1000"));
    ASSERT_TRUE(waitUntil([&] { return !sentToEither("/catalog-jobs/1").empty(); }));
    delete page;
    // The fixture's pointer is cleared along with the page, so nothing later can reach the deleted
    // object through it.
    page = nullptr;
    // Counted after the page is gone, so a poll sent just before the deletion is included and any
    // later one shows up as a difference.
    const size_t polls = sentToEither("/catalog-jobs/1").size();
    // The backend finishes the job all the same, several poll intervals
    // later; no poll went out after the list closed.
    Json job;
    ASSERT_TRUE(waitUntil([&] {
        // The server's data is shared with the thread that answers requests, so it is read under
        // the server's mutex. The lock is taken anew on each try and let go between tries.
        std::lock_guard lock(primary->mutex());
        devserver::catalog::advanceJobs(*primary);
        job = primary->data()["catalog_jobs"][0];
        return job["status"] == "completed";
    }));
    // One product was selected, and its price counts either as updated or as skipped, so the sum
    // is 1 in both cases.
    EXPECT_EQ(job["result"]["updated"].get<int>() + job["result"]["skipped"].get<int>(), 1);
    EXPECT_EQ(sentToEither("/catalog-jobs/1").size(), polls);
    Q_UNUSED(ids);
}
