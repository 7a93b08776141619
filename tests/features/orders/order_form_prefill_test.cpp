// The manual order form opened with a customer or from an inbox
// conversation: the starting mode, the suggestions read from the messages
// and what the order then carries.
#include "features/orders/order_form_fixture.h"

#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/progress_ring.h"
#include "features/orders/order_form_tile.h"

#include <QToolButton>

using namespace orvanta::orders;

using namespace orvanta;
using devserver::Json;
using devserver::Reply;

namespace {

// Opens the order form with a starting customer, a conversation id or both, and checks what it
// fills in, what its suggestion box says and what the posted order contains. Detection tests
// either script the suggestions answer on the primary server or use what the dev server holds for
// conversation 301, then read the page's widgets by object name. A script must be in place before
// the form opens or the detect button is clicked, as those send the request. The three texts below
// are the box's states: something found, nothing to show, and still reading.
const QString foundText = QStringLiteral("آدرس، تلفن یا کدپستی از پیام‌های اخیر مشتری تشخیص داده شد. در صورت نیاز ویرایش کنید.");
const QString noneText = QStringLiteral("اگر مشتری آدرس/تلفن فرستاده، با آیکن «تشخیص دوباره» دوباره اسکن کنید.");
const QString loadingText = QStringLiteral("در حال خواندن پیام‌های اخیر برای پر کردن خودکار فیلدها…");

class OrderFormPrefillTest : public test::OrderFormTest
{
protected:
    void SetUp() override
    {
        OrderFormTest::SetUp();
        // Runs after the base set-up; the first test expects this store in the x-store-id header.
        selectStore(2);
    }

    // Wraps the values as the endpoint does, under data.suggestions, with 301 as the conversation
    // every detection test opens.
    static Reply suggestions(const Json& values)
    {
        return Reply::json(Json{{"data", Json{{"conversation_id", 301}, {"suggestions", values}}}});
    }

    QString address() const { return field<QPlainTextEdit>("addressField")->toPlainText(); }
    // Null when the form has no such button, which is how a form opened without a conversation is
    // recognised.
    QToolButton* redetect() const { return page->findChild<QToolButton*>(QStringLiteral("redetectButton")); }

    // An inbox chat's customer, as the inbox builds it.
    const Json samira{{"id", 23}, {"name", "سمیرا کریمی"}, {"phone", nullptr}, {"channel", "instagram"}, {"username", "samira.karimi"}};
};

// Scripts nothing, so the expected phone, address and postal code come from the dev server's own
// data. The starting customer has a name but a null phone, so detection may fill the phone while
// the name must stay.
TEST_F(OrderFormPrefillTest, TheConversationsMessagesFillTheEmptyFields)
{
    openLoaded({samira, 301});
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("سفارش از اینباکس"));
    ASSERT_NE(redetect(), nullptr);
    EXPECT_EQ(redetect()->toolTip(), QStringLiteral("تشخیص دوباره از پیام‌ها"));

    const auto asked = sentToEither("/conversations/301/order-suggestions");
    // Asserted, not just expected: indexing an empty result on the next line would be undefined.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].header("x-store-id"), "2");

    // Read by the backend from the chat; the starting customer's name stays.
    EXPECT_TRUE(page->usesExistingCustomer());
    EXPECT_EQ(field("customerNameField")->text(), QStringLiteral("سمیرا کریمی"));
    EXPECT_EQ(field("customerPhoneField")->text(), QStringLiteral("09152220003"));
    EXPECT_EQ(address(), QStringLiteral("مشهد، بلوار وکیل‌آباد، خیابان هاشمیه ۲۴، پلاک ۱۸"));
    EXPECT_EQ(field("postalCodeField")->text(), QStringLiteral("9189765432"));
    EXPECT_EQ(text("suggestionText"), foundText);
    EXPECT_EQ(field("customerPhoneField")->placeholderText(), QStringLiteral("از پیام‌ها تشخیص داده می‌شود"));
    // What the form read for itself is nothing to lose by leaving.
    EXPECT_FALSE(page->hasUnsavedInput());

    // The order names the customer; the conversation and the username stay out.
    page->addLineDraft(line(5017, 1390000)); // مانتو لینن M
    submit();
    // The result arrives once the form has closed after the submit; reading the last posted order
    // earlier could find none.
    ASSERT_TRUE(test::waitUntil([&] { return routeResult.has_value(); }));
    const Json body = postedOrders().back();
    EXPECT_EQ(body["customer_id"], 23);
    // Comparing the dumps proves the object holds the phone and nothing more; an added name would
    // make the texts differ.
    EXPECT_EQ(body["customer"].dump(), Json({{"phone", "09152220003"}}).dump());
    EXPECT_EQ(body["postal_code"], "9189765432");
    // Searching the whole serialised body catches a leak under any key or depth. It also means
    // that no price, id or phone used in this test may contain the digits 301.
    const std::string dumped = body.dump();
    EXPECT_EQ(dumped.find("301"), std::string::npos);
    EXPECT_EQ(dumped.find("conversation"), std::string::npos);
    EXPECT_EQ(dumped.find("samira.karimi"), std::string::npos);
    EXPECT_EQ(dumped.find("instagram"), std::string::npos);
}

TEST_F(OrderFormPrefillTest, SuggestionsNeverReplaceWhatIsThereAndRedetectFillsOnlyEmptyFields)
{
    // The null postal code leaves that field empty, so the second detection has something to fill
    // besides the cleared phone.
    primary->script("GET", "/conversations/301/order-suggestions",
                    suggestions(Json{{"phone", "09150000000"}, {"shipping_address", "آدرس اول"}, {"postal_code", nullptr},
                                     {"recipient_name", "گیرنده اول"}}),
                    1);
    // An empty customer object puts the form in new customer mode, where the name field takes the
    // suggested recipient name.
    openLoaded({Json::object(), 301});
    EXPECT_FALSE(page->usesExistingCustomer());
    EXPECT_EQ(field("customerNameField")->text(), QStringLiteral("گیرنده اول"));
    EXPECT_EQ(field("customerPhoneField")->text(), QStringLiteral("09150000000"));
    EXPECT_EQ(address(), QStringLiteral("آدرس اول"));
    EXPECT_TRUE(field("postalCodeField")->text().isEmpty());

    // The user clears the phone and rewrites the address, then detects again.
    field("customerPhoneField")->clear();
    // Now phone and postal code are empty, while address and name hold text. The second answer
    // offers a new value for all four, so only the two empty fields may change; the name stays
    // although it came from a suggestion and was not typed.
    field<QPlainTextEdit>("addressField")->setPlainText(QStringLiteral("آدرس تایپ‌شده"));
    primary->script("GET", "/conversations/301/order-suggestions",
                    suggestions(Json{{"phone", "09159999999"}, {"shipping_address", "آدرس دوم"}, {"postal_code", "9188877766"},
                                     {"recipient_name", "گیرنده دوم"}}),
                    1);
    QTest::mouseClick(redetect(), Qt::LeftButton);
    waitLoaded();
    EXPECT_EQ(field("customerPhoneField")->text(), QStringLiteral("09159999999"));
    EXPECT_EQ(address(), QStringLiteral("آدرس تایپ‌شده"));
    EXPECT_EQ(field("postalCodeField")->text(), QStringLiteral("9188877766"));
    EXPECT_EQ(field("customerNameField")->text(), QStringLiteral("گیرنده اول"));
    // One request from opening the form and one from the click.
    EXPECT_EQ(sentToEither("/conversations/301/order-suggestions").size(), 2u);
}

TEST_F(OrderFormPrefillTest, TheBoxSaysWhatTheDetectionFound)
{
    struct Case
    {
        const char* name;
        Reply reply;
        QString text;
    };
    // Only the first answer holds a usable value. A phone of two spaces counts as blank, a text in
    // place of the suggestions object counts as none, and a first detection that fails reads the
    // same as one that found nothing.
    const Case cases[] = {
        {"found", suggestions(Json{{"phone", "09150000000"}}), foundText},
        {"only blank values", suggestions(Json{{"phone", "  "}, {"shipping_address", ""}, {"postal_code", nullptr}}), noneText},
        {"no suggestions object", Reply::json(Json{{"data", Json{{"suggestions", "none"}}}}), noneText},
        {"failed: no message, nothing kept", Reply::error(500, "خطای سرور"), noneText},
        {"unknown conversation", Reply::error(404, "گفتگو پیدا نشد."), noneText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        primary->script("GET", "/conversations/301/order-suggestions", c.reply);
        openLoaded({Json::object(), 301});
        EXPECT_EQ(text("suggestionText"), c.text);
        // Whatever the outcome, detection can be tried again, and a failure is told in the box
        // alone, without a snack bar.
        EXPECT_TRUE(redetect()->isEnabled());
        EXPECT_FALSE(snackBars->isShowing());
        navigator->pop();
    }
}

// A failure after a success differs from a first failure: the box keeps saying that something was
// found instead of falling back to the text for nothing found.
TEST_F(OrderFormPrefillTest, AFailedRedetectKeepsTheEarlierSuggestions)
{
    openLoaded({Json::object(), 301});
    EXPECT_EQ(text("suggestionText"), foundText);
    // Emptied so that a refill from the earlier suggestions would show; a failed detection must
    // leave the field empty.
    field<QPlainTextEdit>("addressField")->clear();
    primary->script("GET", "/conversations/301/order-suggestions", Reply::error(500, "خطای سرور"));
    QTest::mouseClick(redetect(), Qt::LeftButton);
    waitLoaded();
    EXPECT_EQ(text("suggestionText"), foundText);
    EXPECT_TRUE(address().isEmpty());
    EXPECT_TRUE(redetect()->isEnabled());
}

TEST_F(OrderFormPrefillTest, WhileReadingTheButtonIsASpinner)
{
    primary->script("GET", "/conversations/301/order-suggestions", suggestions(Json{{"phone", "09150000000"}}));
    // Holding the answer freezes the form in its loading state, so the checks below don't race the
    // reply. It has to be set before the form opens.
    auto reading = primary->hold("GET", "/conversations/301/order-suggestions");
    // Uses open and not openLoaded, because the load cannot finish until the release further down.
    open({Json::object(), 301});
    ASSERT_TRUE(page->isLoadingSuggestions());
    EXPECT_EQ(text("suggestionText"), loadingText);
    EXPECT_FALSE(redetect()->isVisibleTo(page));
    // The spinner is looked up beside the button, under the same parent. isVisibleTo asks whether
    // a widget would show if the page did, so it tests the swap itself.
    EXPECT_TRUE(page->findChild<QToolButton*>(QStringLiteral("redetectButton"))->parentWidget()->findChild<ProgressRing*>()->isVisibleTo(page));
    // Must end while the first answer is still held; the single request counted below shows that
    // it sent nothing.
    test::run(page->loadSuggestions()); // ignored while one runs
    reading->release();
    waitLoaded();
    EXPECT_EQ(sentToEither("/conversations/301/order-suggestions").size(), 1u);
    EXPECT_TRUE(redetect()->isVisibleTo(page));
}

// Passes no conversation in any round, so the form has the plain title and no detect button, and
// the fields depend on the customer alone.
TEST_F(OrderFormPrefillTest, StartingCustomer)
{
    // With an id: existing mode, the row names it.
    openLoaded({Json{{"id", 21}, {"name", "ریحانه صادقی"}, {"phone", "09122220001"}, {"channel", "instagram"}}, std::nullopt});
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("سفارش دستی"));
    EXPECT_EQ(redetect(), nullptr);
    EXPECT_TRUE(page->usesExistingCustomer());
    auto* tile = page->findChild<OrderFormTile*>(QStringLiteral("customerTile"));
    EXPECT_TRUE(tile->isVisibleTo(page));
    EXPECT_EQ(tile->titleLabel()->text(), QStringLiteral("ریحانه صادقی"));
    // Built with the app's own label and formatter, so the test fixes the order and the separator,
    // not the wording of the channel or the phone's format.
    EXPECT_EQ(tile->subtitleLabel()->text(),
              AppLabels::orderChannel("instagram") + QStringLiteral("، ") + AppFormatters::phoneDisplay("09122220001"));
    EXPECT_FALSE(field<QWidget>("customerNameField")->isVisibleTo(page));
    EXPECT_EQ(field("customerPhoneField")->text(), QStringLiteral("09122220001"));
    // Without this wait a request still on its way could be missed, and the check for none would
    // pass too early.
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(sentToEither("/conversations/301/order-suggestions").empty());
    navigator->pop();

    // Blank name reads "no name".
    openLoaded({Json{{"id", 16}, {"name", " "}, {"channel", "telegram"}}, std::nullopt});
    // The name is a single space, so blank means empty after trimming.
    EXPECT_EQ(page->findChild<OrderFormTile*>(QStringLiteral("customerTile"))->titleLabel()->text(), QStringLiteral("بدون نام"));
    navigator->pop();

    // Without an id (or a null one): new mode, nothing filled.
    for (const Json& customer : {Json{{"name", "بی‌شناسه"}, {"phone", "0912"}}, Json{{"id", nullptr}, {"name", "x"}}}) {
        // The first customer does have a name and a phone, yet neither may reach the fields:
        // without an id the whole starting customer is ignored, and a null id counts as a missing
        // one.
        openLoaded({customer, std::nullopt});
        EXPECT_FALSE(page->usesExistingCustomer());
        EXPECT_TRUE(field("customerNameField")->text().isEmpty());
        EXPECT_TRUE(field("customerPhoneField")->text().isEmpty());
        EXPECT_FALSE(page->findChild<OrderFormTile*>(QStringLiteral("customerTile"))->isVisibleTo(page));
        navigator->pop();
    }
}

} // namespace
