/*
 * Drives the discount list, its create and edit form and the detail page against a local backend
 * seeded with six codes, checking both the widgets and the requests sent. A test shows a page,
 * settles it, acts on its fields and then reads the request log or the page's data. Actions that
 * stop for a dialog or another page are started with launch(), so that the test can go on and
 * answer them; test::run() is for those that finish by themselves. A saved form or a confirmed
 * deletion shows up in the list below it, which the tests use as the sign of success.
 */
#include "core/l10n/app_formatters.h"
#include "features/discounts/discount_code_detail_page.h"
#include "features/discounts/discount_code_form_page.h"
#include "features/discounts/discount_codes_page.h"

#include "core/async/launch.h"
#include "core/widgets/app_filter_button.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "../inventory/inventory_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace orvanta::discounts;

using namespace orvanta;
using devserver::Json;
using devserver::Reply;

namespace {

// The list pointer is set by openList(), and codes() dereferences it, so tests that use codes()
// open the list first.
class DiscountPagesTest : public test::InventoryTest
{
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        signIn();
    }

    // Works for a page whose state() has both flags. Neither loading nor fetching may be set
    // before the remaining work is awaited. A timeout is recorded as a failure and the page is
    // returned all the same.
    template<typename Page>
    Page* settle(Page* page)
    {
        EXPECT_TRUE(test::waitUntil([&] { return !page->state().isLoading() && !page->state().isFetching(); }));
        EXPECT_TRUE(waitForIdle());
        return page;
    }

    DiscountCodesPage* openList()
    {
        list = show(new DiscountCodesPage(*session));
        return settle(list);
    }

    // Keeps the page's order, so comparing the result checks the sorting as well as the content.
    QStringList codes() const
    {
        QStringList out;
        for (const Json& code : list->codes())
            out << QString::fromStdString(code["code"].get<std::string>());
        return out;
    }

    DiscountCodesPage* list = nullptr;
};

TEST_F(DiscountPagesTest, TheListShowsTheReportTheCodesAndTheirStatuses)
{
    openList();
    EXPECT_EQ(codes(), (QStringList{"TEST5", "YALDA", "NOROOZ", "WELCOME50", "FREESHIP", "AUTUMN20"}));
    // Keyed by code, so these checks do not depend on the order already verified above.
    std::map<std::string, std::string> statuses;
    for (const Json& code : list->codes())
        statuses[code["code"]] = code["status"];
    EXPECT_EQ(statuses["TEST5"], "inactive");
    EXPECT_EQ(statuses["YALDA"], "expired");
    EXPECT_EQ(statuses["NOROOZ"], "scheduled");
    EXPECT_EQ(statuses["WELCOME50"], "depleted");
    EXPECT_EQ(statuses["AUTUMN20"], "active");
    EXPECT_EQ(list->report()["codes_total"], 6);
    EXPECT_EQ(list->templates().size(), 3u);
    const auto values = list->reportCard()->findChildren<QLabel*>(QStringLiteral("reportValue"));
    ASSERT_EQ(values.size(), 4);
    // The first figure is the report's codes_total, shown in ASCII digits.
    EXPECT_EQ(values[0]->text(), QStringLiteral("6"));
}

TEST_F(DiscountPagesTest, SearchAndStatusFilterReload)
{
    openList();
    list->searchField()->setText(QStringLiteral(" autumn "));
    QTest::keyClick(list->searchField(), Qt::Key_Return);
    settle(list);
    // The whole query is compared: the spaces are trimmed and no status parameter goes along. The
    // match with AUTUMN20 also shows that the search ignores case.
    EXPECT_EQ(lastQuery("/discount-codes"), (std::map<std::string, std::string>{{"q", "autumn"}}));
    EXPECT_EQ(codes(), QStringList{"AUTUMN20"});
    // Cleared before the filter is set, so that the next query carries the status alone.
    list->searchField()->clear();
    settle(list);
    list->setStatusFilter(QStringLiteral("expired"));
    settle(list);
    EXPECT_EQ(lastQuery("/discount-codes"), (std::map<std::string, std::string>{{"status", "expired"}}));
    EXPECT_EQ(list->filterButton()->activeCount(), 1);
    EXPECT_TRUE(list->activeChip()->isVisibleTo(list));
    // The same status again loads again.
    const size_t before = sent("GET", "/discount-codes").size();
    list->setStatusFilter(QStringLiteral("expired"));
    settle(list);
    // Requests are counted because the codes would look the same whether or not the list was read
    // again.
    EXPECT_GT(sent("GET", "/discount-codes").size(), before);
    list->setStatusFilter(QStringLiteral("active"));
    settle(list);
    list->setStatusFilter(QStringLiteral("depleted"));
    settle(list);
    EXPECT_EQ(codes(), QStringList{"WELCOME50"});
}

TEST_F(DiscountPagesTest, ARefusedDeletionKeepsTheCode)
{
    openList();
    // A copy, which stays valid while the list's own data is replaced by the reloads below.
    const Json code = list->codes().front();
    // The last argument limits the refusal to one request. The second deletion therefore reaches
    // the backend and succeeds.
    primary->script("DELETE", "/discount-codes/" + std::to_string(code["id"].get<int>()), Reply::error(409, "این کد در سفارش‌ها استفاده شده است."), 1);
    // remove() waits for the confirmation dialog that this test has to accept, so running it to
    // its end here would never get past the dialog.
    launch(list, list->remove(code));
    auto* confirm = waitForOpen<QDialog>(QStringLiteral("deleteDiscount"));
    ASSERT_NE(confirm, nullptr);
    confirm->accept();
    ASSERT_TRUE(test::waitUntil([&] { return snacked(QStringLiteral("این کد در سفارش‌ها استفاده شده است.")); }));
    settle(list);
    EXPECT_FALSE(list->isBusy());
    EXPECT_EQ(list->codes().size(), 6u);

    launch(list, list->remove(code));
    confirm = waitForOpen<QDialog>(QStringLiteral("deleteDiscount"));
    ASSERT_NE(confirm, nullptr);
    confirm->accept();
    // Waits for the shorter list and the cleared busy flag together, as either could come first.
    ASSERT_TRUE(test::waitUntil([&] { return list->codes().size() == 5u && !list->isBusy(); }));
    // Both attempts are in the log, the refused one included.
    EXPECT_EQ(sent("DELETE", "/discount-codes/" + std::to_string(code["id"].get<int>())).size(), 2u);
}

TEST_F(DiscountPagesTest, ATemplateOpensAPrefilledCreateForm)
{
    openList();
    // The first template's defaults are a first-order code of 10 percent capped at 100000, which
    // the form must show in its fields.
    launch(list, list->openCreate(list->templates()[0]["defaults"]));
    auto* form = waitForOpen<DiscountCodeFormPage>();
    ASSERT_NE(form, nullptr);
    settle(form);
    EXPECT_EQ(form->title(), QStringLiteral("کد تخفیف جدید"));
    EXPECT_EQ(form->saveButton()->text(), QStringLiteral("ایجاد کد"));
    EXPECT_TRUE(form->firstOrderSwitch()->isChecked());
    EXPECT_EQ(form->maxDiscountField()->text(), QStringLiteral("100000"));
    EXPECT_EQ(form->valueField()->text(), QStringLiteral("10"));
    EXPECT_FALSE(form->options(0).empty());

    // No code: told under the field, nothing sent.
    test::run(form->save());
    EXPECT_EQ(form->codeError()->text(), QStringLiteral("کد الزامی است"));
    test::run(form->generateCode());
    EXPECT_TRUE(form->codeField()->text().startsWith(QStringLiteral("SAVE-")));
    // 120 is above the 100 that a percentage may reach. The form refuses it by itself, and the
    // empty POST log below proves that nothing was sent.
    form->valueField()->setText(QStringLiteral("120"));
    test::run(form->save());
    EXPECT_TRUE(test::waitUntil([&] { return snacked(QStringLiteral("درصد تخفیف نمی\u200Cتواند بیشتر از ۱۰۰ باشد.")); }));
    EXPECT_TRUE(sent("POST", "/discount-codes").empty());
    // Typed in Persian digits; the body below must carry the number 15.
    form->valueField()->setText(QStringLiteral("۱۵"));
    // The end lies a year before the start, so the form refuses the dates before sending anything.
    form->setDates(QDateTime(QDate(2026, 1, 1), QTime(0, 0)), QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    test::run(form->save());
    EXPECT_TRUE(test::waitUntil([&] { return snacked(QStringLiteral("تاریخ پایان باید بعد از تاریخ شروع باشد.")); }));
    form->setDates(std::nullopt, QDateTime::currentDateTime().addDays(30));
    launch(form, form->save());
    // Six seeded codes plus the new one make seven, which also shows that the list was read again
    // after the save.
    ASSERT_TRUE(test::waitUntil([&] { return codes().size() == 7u; }));
    ASSERT_FALSE(sent("POST", "/discount-codes").empty());
    const Json body = sent("POST", "/discount-codes").back().json();
    // Fields left empty are still sent, so the number of keys does not depend on what was filled
    // in.
    EXPECT_EQ(body.size(), 21u);
    EXPECT_EQ(body["value"], 15);
    EXPECT_EQ(body["first_order_only"], true);
    // The time must state its zone, as an offset or as Z, or the server could not tell which
    // instant was meant.
    EXPECT_TRUE(body["expires_at"].get<std::string>().find('+') != std::string::npos
                || body["expires_at"].get<std::string>().back() == 'Z');
}

TEST_F(DiscountPagesTest, EditingPatchesByIdAndKeepsTheFormOnARefusal)
{
    openList();
    Json code;
    for (const Json& item : list->codes()) {
        // Picked by its code rather than its position, so the test does not rely on the list's
        // order.
        if (item["code"] == "AUTUMN20")
            code = item;
    }
    launch(list, list->openEdit(code));
    auto* form = waitForOpen<DiscountCodeFormPage>();
    ASSERT_NE(form, nullptr);
    settle(form);
    EXPECT_EQ(form->title(), QStringLiteral("ویرایش کد تخفیف"));
    // A code another one has is refused by the server; the form stays.
    form->codeField()->setText(QStringLiteral("freeship"));
    // FREESHIP already exists. The lower-case spelling is refused too, so uniqueness ignores case.
    test::run(form->save());
    EXPECT_TRUE(test::waitUntil([&] { return snacked(QStringLiteral("این کد قبلاً ثبت شده است.")); }));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->codeField()->text(), QStringLiteral("freeship"));
    // The cap goes out only for a percentage.
    form->codeField()->setText(QStringLiteral("AUTUMN25"));
    // Selected by the item's data, which does not change with the visible label or the order of
    // the box.
    form->typeBox()->setCurrentIndex(form->typeBox()->findData(QStringLiteral("fixed")));
    form->valueField()->setText(QStringLiteral("25,000"));
    launch(form, form->save());
    ASSERT_TRUE(test::waitUntil([&] { return codes().contains(QStringLiteral("AUTUMN25")); }));
    const auto patches = sent("PATCH", "/discount-codes/1");
    // The refused save and the accepted one both went to the same id.
    ASSERT_EQ(patches.size(), 2u);
    // This code had a cap of 150000 as a percentage. Switching it to a fixed amount has to clear
    // the cap with an explicit null, since a PATCH without the key could leave the old one in
    // place.
    EXPECT_EQ(patches.back().json()["max_discount_amount"], nullptr);
    EXPECT_EQ(patches.back().json()["value"], 25000);
}

TEST_F(DiscountPagesTest, ThePreviewAppliesTheServersRules)
{
    auto* form = show(new DiscountCodeFormPage(*session));
    settle(form);
    form->codeField()->setText(QStringLiteral("P"));
    form->valueField()->setText(QStringLiteral("20"));
    form->maxDiscountField()->setText(QStringLiteral("30000"));
    form->previewAmountField()->setText(QStringLiteral("200000"));
    test::run(form->runPreview());
    ASSERT_FALSE(sent("POST", "/discount-codes/preview").empty());
    const Json request = sent("POST", "/discount-codes/preview").back().json();
    // The form's channel is still the default "all", which is no single channel to preview, so
    // telegram is sent instead.
    EXPECT_EQ(request["channel"], "telegram");
    EXPECT_EQ(request["subtotal"], 200000);
    // 20 percent of 200000 is 40000, more than the cap of 30000, so the cap has to be part of the
    // request for the preview to respect it.
    EXPECT_EQ(request["discount"]["max_discount_amount"], 30000);
    EXPECT_TRUE(form->previewResult()->text().startsWith(QStringLiteral("قابل اعمال")));
    EXPECT_TRUE(form->previewResult()->text().contains(QStringLiteral("تخفیف: ")));

    // The minimum of 500000 is above the previewed 200000, so the same discount no longer applies.
    form->minAmountField()->setText(QStringLiteral("500000"));
    test::run(form->runPreview());
    EXPECT_TRUE(form->previewResult()->text().startsWith(QStringLiteral("غیرقابل اعمال")));

    // The text is built from the code in the field; the form has not been saved.
    form->copyInvite();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("کد تخفیف فروشگاه ما: P\nدر تلگرام، بله یا دایرکت اینستاگرام هنگام پرداخت وارد کنید."));
    EXPECT_TRUE(test::waitUntil([&] { return snacked(QStringLiteral("متن دعوت کپی شد")); }));
}

TEST_F(DiscountPagesTest, TheDetailShowsStatsConditionsAndUses)
{
    auto* detail = show(new DiscountCodeDetailPage(*session, 1));
    settle(detail);
    EXPECT_EQ(detail->title(), QStringLiteral("AUTUMN20"));
    // Gives a marker when the row is absent, which keeps a row that was not built apart from one
    // with an empty value.
    const auto value = [&](const char* row) {
        QWidget* line = detail->body()->findChild<QWidget*>(QString::fromLatin1(row));
        return line ? line->findChild<QLabel*>(QStringLiteral("value"))->text() : QStringLiteral("<none>");
    };
    EXPECT_EQ(value("statUsage"), QStringLiteral("۱۲ / ۱۰۰"));
    EXPECT_NE(value("infoHint"), QStringLiteral("<none>"));
    EXPECT_EQ(value("infoNote"), QStringLiteral("<none>"));
    // The percentage and its cap, as the form set them.
    EXPECT_EQ(value("infoValue"), AppFormatters::integer(20) + QStringLiteral("٪"));
    EXPECT_EQ(value("infoCap"), AppFormatters::money(150000));
    EXPECT_EQ(detail->body()->findChildren<QWidget*>(QStringLiteral("usageRow")).size(), 2);

    // A reply without data: the defaults of every part.
    primary->script("GET", "/discount-codes/2", Reply::json(Json::object()), 1);
    auto* bare = show(new DiscountCodeDetailPage(*session, 2));
    settle(bare);
    EXPECT_EQ(bare->title(), QStringLiteral("جزئیات کد"));
    EXPECT_EQ(bare->body()->findChildren<QLabel*>().size() > 0, true);
    EXPECT_NE(bare->body()->findChild<QLabel*>(QStringLiteral("noUsages")), nullptr);
    bare->copyInvite();
    // Without a code there is nothing to invite with, so no copy is announced.
    EXPECT_FALSE(snacked(QStringLiteral("متن دعوت کپی شد")));
}

} // namespace
