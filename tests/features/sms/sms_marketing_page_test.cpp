/*
 * Drives the SMS marketing page through its accessors and checks what it shows, which requests
 * reach the backend and which snack message follows. A test scripts replies or picks a store
 * first, then opens the page and waits for it to settle; a reply scripted later is read only after
 * a reload. Tasks that finish by themselves go through test::run, while those that stop at a
 * confirm dialog are launched, so the test can answer the dialog while the task waits. The file
 * selector takes its answer from pickedPath, which has to be set before the task starts.
 */
#include "features/sms/sms_marketing_page.h"

#include "core/async/launch.h"
#include "core/l10n/app_formatters.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_dialog.h"
#include "sms_fixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QVBoxLayout>

using namespace orvanta::sms;

using namespace orvanta;
using devserver::Json;
using devserver::Reply;

namespace {

class MarketingPageTest : public test::SmsTest
{
protected:
    // The store has to be selected before the page is built, because the page loads from the
    // session it is given. With ownGateway false the selection is left as the base fixture made
    // it, which is the case without a panel.
    SmsMarketingPage* openPage(bool ownGateway = true)
    {
        if (ownGateway)
            selectStore(2);
        auto* page = show(new SmsMarketingPage(*session));
        EXPECT_TRUE(settled(page));
        return page;
    }

    // Content alone is not enough: a reload keeps the old content while it fetches, so the
    // fetching and busy flags are checked too. waitForIdle runs only when the first wait
    // succeeded, as && stops at a timeout.
    bool settled(SmsMarketingPage* page)
    {
        return test::waitUntil([page] { return page->state().hasContent() && !page->state().isFetching() && !page->isBusy(); }) && waitForIdle();
    }

    void answerDialog(const char* name, bool yes)
    {
        auto* dialog = shown<AppDialog>(name);
        ASSERT_NE(dialog, nullptr) << name;
        if (yes)
            dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
        else
            dialog->reject();
    }

    // GoogleTest builds a new fixture object for each test, so each gets its own empty folder,
    // removed with its files when the fixture is destroyed.
    QTemporaryDir folder;
};

TEST_F(MarketingPageTest, WithoutAnOwnPanelOnlyTheWarningAndHistoryShow)
{
    auto* page = openPage(false);
    EXPECT_FALSE(page->isCustomGatewayActive());
    EXPECT_EQ(page->gatewayTitle()->text(), QStringLiteral("نیازمند درگاه اختصاصی پیامک"));
    // isVisibleTo asks whether the composer would show if the page did, so the answer does not
    // depend on the window really being on screen.
    EXPECT_FALSE(page->composer()->isVisibleTo(page));
    // An empty history is not an empty layout: one placeholder widget stands in it, so a count of
    // 1 here means no campaigns.
    ASSERT_EQ(page->historyRows()->count(), 1);
    EXPECT_EQ(page->historyRows()->itemAt(0)->widget()->objectName(), QStringLiteral("noCampaigns"));

    // A key or a line of spaces is no panel either.
    primary->script("GET", "/sms-wallet",
                    Reply::json(Json{{"data", {{"custom_gateway", {{"provider", "kavenegar"}, {"api_key", "k"}, {"sender_line", "  "}}}}}}), 1);
    // The page holds the wallet it read on opening; without this reload the scripted reply with
    // the blank sender line would not be looked at.
    page->reload();
    ASSERT_TRUE(settled(page));
    EXPECT_FALSE(page->composer()->isVisibleTo(page));
}

TEST_F(MarketingPageTest, ActivePanelCardAndHistory)
{
    auto* page = openPage();
    EXPECT_EQ(page->gatewayTitle()->text(), QStringLiteral("درگاه فعال: کاوه‌نگار (خط 10008663)"));
    EXPECT_TRUE(page->composer()->isVisibleTo(page));
    QStringList titles, subtitles;
    for (int i = 0; i < page->historyRows()->count(); ++i) {
        // A layout item that is a spacer has no widget, so the pointer is checked before its name.
        // The name then leaves out whatever else stands between the campaign rows.
        QWidget* row = page->historyRows()->itemAt(i)->widget();
        if (row && row->objectName() == QLatin1String("campaignRow")) {
            titles << row->findChild<QLabel*>(QStringLiteral("campaignTitle"))->text();
            subtitles << row->findChild<QLabel*>(QStringLiteral("campaignSubtitle"))->text();
        }
    }
    // The extra parentheses are for the preprocessor: braces do not protect commas, and without
    // them the list would be split into several macro arguments. The expected order is the order
    // of the rows on screen.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("کمپین پیامکی"), QStringLiteral("vip-list.xlsx"), QStringLiteral("کمپین مخاطبان فروشگاه")}));
    // The numbers go through the same formatter as the page, so the test does not depend on which
    // digits it writes. A campaign with nothing sent still shows both zeros.
    EXPECT_EQ(subtitles[0], QStringLiteral("ناموفق · ارسال ") + AppFormatters::integer(0) + QStringLiteral(" از ") + AppFormatters::integer(0));

    // A provider the screen does not know is named as it comes.
    primary->script("GET", "/sms-wallet",
                    Reply::json(Json{{"data", {{"custom_gateway", {{"provider", "magfa"}, {"api_key", "k"}, {"sender_line", "3000"}}}}}}), 1);
    page->reload();
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(page->gatewayTitle()->text(), QStringLiteral("درگاه فعال: magfa (خط 3000)"));
}

TEST_F(MarketingPageTest, TiersCountAndItsClearing)
{
    primary->script("GET", "/store/loyalty",
                    Reply::json(Json{{"data", {{"loyalty_tiers", {{{"key", "gold"}, {"name", "طلایی"}}, {{"slug", "silver"}, {"name", "نقره‌ای"}},
                                                                  {{"key", "gold"}, {"name", "طلایی ویژه"}}}}}}}),
                    1);
    auto* page = openPage();
    // Three tiers are scripted but two share the key "gold", so the box holds the unfiltered entry
    // at 0, gold at 1 and silver at 2. For the repeated key the later name wins, as the next check
    // shows.
    ASSERT_EQ(page->tierBox()->count(), 3);
    EXPECT_EQ(page->tierBox()->itemText(1), QStringLiteral("سطح: طلایی ویژه"));

    test::run(page->countAudience());
    ASSERT_TRUE(page->validCount().has_value());
    EXPECT_TRUE(page->countChip()->isVisibleTo(page));
    // Filters left at their defaults are not sent at all: the body has the segment and no tier or
    // wallet key.
    EXPECT_EQ(sent("POST", "/sms-wallet/campaigns/preview").back().json(), (Json{{"segment", "all"}}));
    // Switching modes keeps the count; a filter change clears it.
    page->setMode(QStringLiteral("file"));
    page->setMode(QStringLiteral("audience"));
    EXPECT_TRUE(page->validCount().has_value());
    // Each filter has to clear the count by itself, so the audience is counted again before the
    // tier and the wallet box are tried. A count that outlived its filter would be shown in the
    // confirm dialog for the wrong audience.
    page->segmentBox()->setCurrentIndex(1);
    EXPECT_FALSE(page->validCount().has_value());
    EXPECT_FALSE(page->countChip()->isVisibleTo(page));
    test::run(page->countAudience());
    page->tierBox()->setCurrentIndex(2);
    EXPECT_FALSE(page->validCount().has_value());
    page->walletBox()->setChecked(true);
    test::run(page->countAudience());
    // Silver came with a "slug" and no "key", and the slug is what goes out as loyalty_tier. The
    // wallet filter appears only now that its box is checked.
    EXPECT_EQ(sent("POST", "/sms-wallet/campaigns/preview").back().json(),
              (Json{{"segment", "buyers"}, {"loyalty_tier", "silver"}, {"has_wallet", true}}));
    page->walletBox()->setChecked(false);
    EXPECT_FALSE(page->validCount().has_value());
}

TEST_F(MarketingPageTest, AudienceCampaignAsksAndSends)
{
    auto* page = openPage();
    // With no text the task ends at the snack and opens no dialog, which is why it can be run to
    // completion here.
    test::run(page->createAudienceCampaign());
    EXPECT_EQ(lastSnack(), QStringLiteral("متن پیامک بازاریابی را وارد کنید."));

    page->messageField()->setPlainText(QStringLiteral("  سلام {name}  "));
    // Without a count: no count line; cancelled sends nothing.
    launch(page, page->createAudienceCampaign());
    auto* dialog = shown<AppDialog>("campaignConfirmDialog");
    ASSERT_NE(dialog, nullptr);
    // A missing count removes the label altogether, so the lookup must give null; an empty or zero
    // line would fail.
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("audienceCountLine")), nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("messagePreview"))->text(), QStringLiteral("سلام {name}"));
    dialog->reject();
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(sent("POST", "/sms-wallet/campaigns").empty());

    // Same message, now with a count: the second dialog must carry the line the first one lacked.
    test::run(page->countAudience());
    launch(page, page->createAudienceCampaign());
    dialog = shown<AppDialog>("campaignConfirmDialog");
    ASSERT_NE(dialog, nullptr);
    auto* count = dialog->findChild<QLabel*>(QStringLiteral("audienceCountLine"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), QStringLiteral("تعداد مخاطبان: ") + QString::number(*page->validCount()) + QStringLiteral(" نفر"));
    // Bold also under the app's text styles, which give every label a weight.
    dialog->setStyleSheet(AppTheme::forDark(false).styleSheet());
    // A style sheet reaches a widget's font when it is polished. Forcing that now makes font()
    // report the weight the sheet leaves, not an earlier one.
    count->ensurePolished();
    EXPECT_GE(count->font().weight(), QFont::Bold);
    clearSnacks();
    dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    // The request is awaited first, as the page could look settled before the click has had any
    // effect.
    ASSERT_TRUE(test::waitUntil([&] { return !sent("POST", "/sms-wallet/campaigns").empty(); }));
    ASSERT_TRUE(settled(page));
    // The text is trimmed only on its way out: the body has no outer spaces, while the field
    // checked below still has them.
    EXPECT_EQ(sent("POST", "/sms-wallet/campaigns").back().json(), (Json{{"segment", "all"}, {"message", "سلام {name}"}, {"confirm", true}}));
    EXPECT_EQ(lastSnack(), QStringLiteral("کمپین در صف ارسال قرار گرفت."));
    // The text and the count stay after sending.
    EXPECT_EQ(page->messageField()->toPlainText(), QStringLiteral("  سلام {name}  "));
    EXPECT_TRUE(page->validCount().has_value());
}

TEST_F(MarketingPageTest, VariablesCounterAndTest)
{
    auto* page = openPage();
    page->messageField()->setPlainText(QStringLiteral("سلام"));
    page->messageField()->setProperty("cursorPlaced", false);
    // Never placed by the user: at the end.
    page->insertVariable(QStringLiteral("{name}"));
    EXPECT_EQ(page->messageField()->toPlainText(), QStringLiteral("سلام{name}"));
    // Selects the four letters of the first word, so the next insert has to replace a selection.
    // "{store}" is 7 characters long, which puts the cursor at 7, right behind it.
    QTextCursor cursor = page->messageField()->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    page->messageField()->setTextCursor(cursor);
    page->insertVariable(QStringLiteral("{store}"));
    EXPECT_EQ(page->messageField()->toPlainText(), QStringLiteral("{store}{name}"));
    EXPECT_EQ(page->messageField()->textCursor().position(), 7);
    // Placeholders count as typed, not as what they will become: "{store}" is 7 and "{name}" is 6,
    // together 13.
    EXPECT_EQ(page->counter()->text(), QStringLiteral("13 کاراکتر"));

    // Both fields are empty now, and the snack names the phone: the number is checked before the
    // text. Only with a number filled in does the missing text get its turn.
    page->messageField()->clear();
    test::run(page->sendTest());
    EXPECT_EQ(lastSnack(), QStringLiteral("شماره موبایل تست را وارد کنید."));
    page->testMobileField()->setText(QStringLiteral("۰۹۱۲۱۲۳۴۵۶۷"));
    clearSnacks();
    test::run(page->sendTest());
    EXPECT_EQ(lastSnack(), QStringLiteral("متن پیامک را وارد کنید."));
    EXPECT_TRUE(sent("POST", "/sms-wallet/campaigns/test").empty());
    page->messageField()->setPlainText(QStringLiteral(" {name} عزیز "));
    clearSnacks();
    test::run(page->sendTest());
    // Persian digits are turned into ASCII ones and the text is trimmed before sending; the snack
    // repeats the converted number.
    EXPECT_EQ(sent("POST", "/sms-wallet/campaigns/test").back().json(), (Json{{"phone", "09121234567"}, {"message", "{name} عزیز"}}));
    EXPECT_EQ(lastSnack(), QStringLiteral("پیامک تستی به 09121234567 ارسال شد."));
}

TEST_F(MarketingPageTest, FileCampaignGoesAsMultipart)
{
    auto* page = openPage();
    page->setMode(QStringLiteral("file"));
    const QString path = folder.filePath(QStringLiteral("لیست.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A number typed in Persian digits counts too.
    file.write(QStringLiteral("phone,name\n09121234567,Ali\n+989351234567,Sara\n12345,x\n09121234567,dup\n۰۹۱۹۸۷۶۵۴۳۲,Reza\n").toUtf8());
    // Closing flushes the buffered rows to disk; the page opens the file by its path and could
    // otherwise read it short.
    file.close();

    // Nothing picked: nothing sent.
    test::run(page->uploadCampaign());
    EXPECT_TRUE(sent("POST", "/sms-wallet/campaigns/preview").empty());

    pickedPath = path;
    launch(page, page->uploadCampaign());
    auto* dialog = shown<AppDialog>("fileCampaignDialog");
    ASSERT_NE(dialog, nullptr);
    // Of the five data rows three count: 09121234567, the +98 number and the one in Persian
    // digits. "12345" is too short and the repeated number is counted once. Only the start is
    // compared, so more text may follow.
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("fileCountText"))->text().startsWith(
        QStringLiteral("تعداد شماره‌های معتبر در فایل: ") + AppFormatters::integer(3)));
    const auto preview = sent("POST", "/sms-wallet/campaigns/preview").back();
    ASSERT_EQ(preview.parts.size(), 1u);
    EXPECT_EQ(preview.parts[0].name, "file");
    EXPECT_EQ(preview.parts[0].filename, "لیست.csv");
    // The page stays busy while the dialog is open, so settled() cannot succeed until it is
    // answered.
    EXPECT_TRUE(page->isBusy());
    clearSnacks();
    dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return !sent("POST", "/sms-wallet/campaigns").empty(); }));
    ASSERT_TRUE(settled(page));
    const auto campaign = sent("POST", "/sms-wallet/campaigns").back();
    // Keyed by part name, so the order of the parts does not matter. A file part is represented by
    // its file name, any other by its content.
    std::map<std::string, std::string> fields;
    for (const auto& part : campaign.parts)
        fields[part.name] = part.filename.empty() ? part.content : part.filename;
    // An empty message is left out.
    EXPECT_EQ(fields, (std::map<std::string, std::string>{{"confirm", "1"}, {"file", "لیست.csv"}}));
    EXPECT_EQ(lastSnack(), QStringLiteral("کمپین در صف ارسال قرار گرفت."));
    EXPECT_EQ(selectorCalls.back(), QStringLiteral("openFile"));
}

TEST_F(MarketingPageTest, SampleIsSavedOnlyWhereChosen)
{
    auto* page = openPage();
    // Cancelled: no success.
    const QString before = lastSnack();
    // pickedPath has not been set, which the selector fixture treats as a cancelled choice; the
    // last snack must then stay what it was.
    test::run(page->downloadSample());
    EXPECT_EQ(selectorCalls.back(), QStringLiteral("saveFile"));
    EXPECT_EQ(selectorArguments.value(QStringLiteral("suggestedName")).toString(), QStringLiteral("orvanta-sms-campaign-sample.xlsx"));
    EXPECT_EQ(lastSnack(), before);

    // A folder that does not exist: the failure is told.
    pickedPath = folder.filePath(QStringLiteral("missing/sample.xlsx"));
    clearSnacks();
    test::run(page->downloadSample());
    // Only the fixed beginning is compared, as the reason after the colon may differ between
    // systems.
    EXPECT_TRUE(lastSnack().startsWith(QStringLiteral("ذخیره فایل نمونه ناموفق بود: ")));

    pickedPath = folder.filePath(QStringLiteral("sample.xlsx"));
    clearSnacks();
    test::run(page->downloadSample());
    EXPECT_EQ(lastSnack(), QStringLiteral("فایل نمونه اکسل ذخیره شد."));
    QFile saved(pickedPath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // An xlsx file is a ZIP archive and those begin with "PK", so this tells a real workbook from
    // an empty file or an error body.
    EXPECT_TRUE(saved.readAll().startsWith("PK"));
    EXPECT_FALSE(page->isBusy());
}

} // namespace
