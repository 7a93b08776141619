/*
 * Drives the phone sign-in page through its real widgets against two local backends, primary and
 * fallback, and checks both what the page shows and which requests arrive. A test usually calls
 * open(), which builds the page and waits for its configuration, then sendCode() to reach the code
 * step, then typeCode() and the verify button. Backend answers that must differ from the usual
 * ones are scripted before the action that asks for them. Shortened timings and an in-memory
 * locale, both held by the fixture, apply before a page is built.
 */
#include "features/auth/login_page.h"

#include "config/app_config.h"
#include "core/l10n/locale_controller.h"
#include "core/widgets/bottom_sheet.h"
#include "support/page_fixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace orvanta::auth;

using namespace orvanta;
using devserver::Reply;

namespace {

// Starts from the timings in force, so only two values change: the step change takes no time, and
// the resend wait is whatever the test asks for.
AppTimings loginTimings(std::chrono::milliseconds cooldown)
{
    AppTimings timings = AppTimings::current();
    timings.loginStepTransition = std::chrono::milliseconds(0);
    timings.otpResendCooldown = cooldown;
    return timings;
}

// Already in the form that is sent: 11 ASCII digits with the leading 0. It can therefore be
// compared directly with the field's text after input in another script.
const QString kPhone = QStringLiteral("09120000001");

// Types text key by key, as a keyboard of any script would.
void type(QWidget* field, const QString& text)
{
    // Sends one UTF-16 unit per press and release, which is enough for the digits and letters used
    // here. The key code is Key_unknown because the character travels in the event's text, and
    // that is what a line edit inserts.
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Holds what the sign-in tests share. The pointer to the page stays null until open() has run, so
// sendCode() and typeCode() may only be called after it.
class LoginPageTest : public test::PageTest
{
protected:
    // The base fixture is set up first, then this fixture's locale becomes the current one. Both
    // happen before open() builds a page.
    void SetUp() override
    {
        PageTest::SetUp();
        locale.registerAsCurrent();
    }

    // Builds a page whose sign-in callback just raises a counter, then waits for the
    // configuration, because that answer can still change the terms row and test mode. A test may
    // call it repeatedly; the helpers then work on the newest page. It uses EXPECT since ASSERT
    // cannot be used in a function that returns a value.
    LoginPage* open()
    {
        page = show(new LoginPage(*session, locale, [this] { ++signedIn; }));
        EXPECT_TRUE(test::waitUntil([&] { return page->isConfigLoaded(); }));
        return page;
    }

    // Changes the primary backend's stored data under its mutex. Call it before open(), which is
    // when the page fetches the configuration; the fallback's data is left as it was.
    void setSandbox(bool on)
    {
        std::lock_guard lock(primary->mutex());
        primary->data()["otp_config"]["sandbox"] = on;
    }

    // Number and terms filled in, then sent; waits for the code step.
    void sendCode(const QString& phone = kPhone)
    {
        // The box is clicked only when the row is shown and not yet accepted, since a second click
        // would take the consent away again.
        page->phoneField()->setText(phone);
        if (page->termsRow()->isVisible() && !page->termsAccepted())
            page->termsCheckBox()->click();
        // A failed ASSERT leaves only this helper, not the test that called it, so the test's
        // later checks may then fail as a consequence.
        ASSERT_TRUE(page->sendButton()->isEnabled());
        page->sendButton()->click();
        // Both conditions are needed: the step alone does not tell that the request and its
        // follow-up work have ended.
        ASSERT_TRUE(test::waitUntil([&] { return page->step() == LoginPage::Step::code && !page->isBusy(); }));
    }

    // Counts over both backends, so zero means that neither of them was asked for a code.
    size_t sends() const { return sentToEither("/auth/otp/send").size(); }

    // Empties the field and then uses key events instead of setText, so the digits pass through
    // the same input handling as a user's typing.
    void typeCode(const QString& code)
    {
        page->codeField()->clear();
        type(page->codeField(), code);
    }

    // Declared before the other members and therefore built first and destroyed last, so these
    // timings outlast them. Sixty seconds is long enough for a countdown to be still running while
    // a test looks at it.
    ScopedTimings shortTimings{loginTimings(std::chrono::seconds(60))};
    // Must stay above the locale controller, which is constructed with a reference to it.
    MemoryPrefs uiPrefs;
    LocaleController locale{uiPrefs};
    LoginPage* page = nullptr;
    // Raised by the callback given to each page in open(). It is not reset between pages, so
    // within one test it counts sign-ins over every page opened.
    int signedIn = 0;
};

} // namespace

// Runs each input twice against the button, without and with the terms accepted, to show that a
// valid number and the consent are both required.
TEST_F(LoginPageTest, PhoneValidationAndTermsDriveTheButton)
{
    open();
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("ورود با موبایل"));
    EXPECT_EQ(page->termsLink()->text(), QStringLiteral("شرایط و قوانین استفاده"));
    EXPECT_TRUE(page->termsRow()->isVisible());
    struct Case
    {
        const char16_t* typed;
        const char* shown;
        bool valid;
    };
    // The field filters but does not normalise: "9120000001" stays at 10 digits and is still
    // valid, because the leading 0 is added later. "+98 912 000 0001" loses its plus and spaces,
    // leaving 989120000001, and the limit of 11 cuts that to 98912000000, which is no valid
    // number.
    const Case cases[] = {
        {u"0912000000", "0912000000", false},
        {u"09120000001", "09120000001", true},
        {u"9120000001", "9120000001", true},
        {u"۰۹۱۲۰۰۰۰۰۰۱", "09120000001", true},
        {u"+98 912 000 0001", "98912000000", false}, // no "+" and at most 11 characters outside test mode
        {u"0912abc0000001", "09120000001", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.typed).toStdString());
        page->phoneField()->clear();
        type(page->phoneField(), QString::fromUtf16(c.typed));
        EXPECT_EQ(page->phoneField()->text(), QString::fromLatin1(c.shown));
        // Terms not accepted yet.
        EXPECT_FALSE(page->sendButton()->isEnabled());
        // Ticks the box for the check and unticks it below, so the next case starts without
        // consent again.
        page->termsCheckBox()->click();
        EXPECT_EQ(page->sendButton()->isEnabled(), c.valid);
        page->termsCheckBox()->click();
    }
    // A paste gets the same treatment.
    page->phoneField()->clear();
    // Arabic-Indic digits this time, put in as one piece of text instead of key by key.
    page->phoneField()->insert(QStringLiteral("٠٩١٢٠٠٠٠٠٠١"));
    EXPECT_EQ(page->phoneField()->text(), kPhone);

    // An invalid number never reaches the backend, from the keyboard either.
    page->phoneField()->setText(QStringLiteral("0912"));
    // With the terms accepted, the four-digit number is the only thing left that can hold the
    // request back.
    page->termsCheckBox()->click();
    QTest::keyClick(page->phoneField(), Qt::Key_Return);
    // Waits for outstanding work before counting; otherwise a request still on its way would be
    // missed and the zero would prove nothing.
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(sends(), 0u);
}

TEST_F(LoginPageTest, SendGoesOutWithAsciiDigitsAndOpensTheCodeStep)
{
    open();
    type(page->phoneField(), QStringLiteral("۰۹۱۲۰۰۰۰۰۰۱"));
    page->termsRow()->findChild<QLabel*>(QStringLiteral("loginTermsLink")); // the link stays a link
    // A tap on the row (not the link) ticks the box.
    QTest::mouseClick(page->termsRow(), Qt::LeftButton, {}, QPoint(page->termsRow()->width() - 2, 4));
    EXPECT_TRUE(page->termsAccepted());
    QTest::keyClick(page->phoneField(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return page->step() == LoginPage::Step::code && !page->isBusy(); }));
    const auto sent = sentToEither("/auth/otp/send");
    // Exactly one request over both backends: Enter must not send twice.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].json(), (Json{{"phone", "09120000001"}}));
    // nullopt is an absent header, which is different from one with an empty value.
    EXPECT_EQ(sent[0].header("x-store-id"), std::nullopt);
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("کد تأیید"));
    // The mask keeps the first four digits, hides three and keeps the rest: 09120000001 becomes
    // 0912***0001, shown here in Persian digits.
    EXPECT_TRUE(page->subtitleLabel()->text().contains(QStringLiteral("۰۹۱۲***۰۰۰۱")));
    // The countdown's seconds are ASCII digits on a Persian screen too.
    EXPECT_EQ(page->resendButton()->text(), QStringLiteral("ارسال مجدد کد (60)"));
    EXPECT_FALSE(page->resendButton()->isEnabled());
    // Outside test mode the page shows no code of its own.
    EXPECT_FALSE(page->sandboxLabel()->isVisible());
    EXPECT_TRUE(page->codeField()->text().isEmpty());
}

// The countdown holds back the resend link only: a user who typed the
// number wrong goes back, mends it and has a code sent at once.
TEST_F(LoginPageTest, TheCountdownHoldsBackOnlyTheResendLink)
{
    open();
    sendCode();
    EXPECT_EQ(sends(), 1u);
    // With the transition set to zero the step is reached quickly, so the count still stands at
    // its full value.
    EXPECT_EQ(page->resendSeconds(), 60);
    // Resend while counting down: nothing.
    test::run(page->sendOtp(true));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(sends(), 1u);

    page->changeNumberButton()->click();
    // Waiting for the transition as well keeps the next clicks from falling into a step change.
    ASSERT_TRUE(test::waitUntil([&] { return page->step() == LoginPage::Step::phone && !page->isTransitioning(); }));
    EXPECT_EQ(page->phoneField()->text(), kPhone);
    // The countdown goes on in the phone step. Only "above zero" is checked, since a second may
    // have passed by now.
    EXPECT_GT(page->resendSeconds(), 0);
    EXPECT_TRUE(page->sendButton()->isEnabled());
    EXPECT_EQ(page->sendButton()->text(), QStringLiteral("دریافت کد تأیید"));

    // The mended number goes out at once; while it is on its way nothing
    // else is sent, from the button, the Enter key or the resend link.
    page->phoneField()->setText(QStringLiteral("09120000002"));
    // Has to be in place before the click. It keeps the request pending at the backend, so the
    // busy state lasts until release() and can be examined without a race.
    auto held = primary->hold("POST", "/auth/otp/send", 1);
    page->sendButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return held->arrived() == 1; }));
    EXPECT_TRUE(page->isBusy());
    EXPECT_FALSE(page->sendButton()->isEnabled());
    QTest::keyClick(page->phoneField(), Qt::Key_Return);
    // The argument tells the two ways of sending apart: false stands for the send button, true for
    // the resend link. Both are tried before release(), while the first request is still open.
    test::run(page->sendOtp(false));
    test::run(page->sendOtp(true));
    held->release();
    ASSERT_TRUE(test::waitUntil([&] { return page->step() == LoginPage::Step::code && !page->isBusy(); }));
    ASSERT_TRUE(waitForIdle());
    const auto sent = sentToEither("/auth/otp/send");
    // One request from sendCode() and one for the mended number. A third would mean that one of
    // the attempts made during the hold got through.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].json(), (Json{{"phone", "09120000002"}}));
    // And the countdown starts over.
    EXPECT_EQ(page->resendSeconds(), 60);
    EXPECT_FALSE(page->resendButton()->isEnabled());
}

TEST_F(LoginPageTest, ResendWorksAgainOnceTheCooldownIsOver)
{
    // Replaces the fixture's 60 seconds for this test only, and does so before the page exists so
    // that no part of it sees the longer wait.
    ScopedTimings quick{loginTimings(std::chrono::milliseconds(200))};
    open();
    sendCode();
    // The remaining time is rounded up to whole seconds: 200 ms shows as 1. Rounding down would
    // show 0 while the link is still held back.
    EXPECT_EQ(page->resendSeconds(), 1);
    EXPECT_FALSE(page->resendButton()->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return page->resendButton()->isEnabled(); }));
    // Once the wait is over the number in brackets disappears from the text.
    EXPECT_EQ(page->resendButton()->text(), QStringLiteral("ارسال مجدد کد"));
    page->resendButton()->click();
    // The total of two includes the first send made by sendCode().
    ASSERT_TRUE(test::waitUntil([&] { return sends() == 2u && !page->isBusy(); }));
    // Sent again, counted again.
    EXPECT_FALSE(page->resendButton()->isEnabled());
    EXPECT_EQ(page->step(), LoginPage::Step::code);
}

TEST_F(LoginPageTest, CodeLengthWrongCodeAndSignIn)
{
    open();
    sendCode();
    // A four-digit code: the button stays off and Enter says what is missing.
    typeCode(QStringLiteral("1234"));
    EXPECT_FALSE(page->verifyButton()->isEnabled());
    QTest::keyClick(page->codeField(), Qt::Key_Return);
    EXPECT_EQ(page->errorLabel()->text(), QStringLiteral("کد ۵ رقمی"));
    EXPECT_TRUE(page->errorLabel()->isVisible());
    ASSERT_TRUE(waitForIdle());
    // Enter on a short code is answered on the page itself; the backend must not see it.
    EXPECT_TRUE(sentToEither("/auth/otp/verify").empty());
    // No sixth digit; Persian digits become ASCII; no verification by itself.
    typeCode(QStringLiteral("۰۰۰۰۰۹"));
    // Six digits are typed, five zeros and a 9. The limit keeps the first five, so the 9 is
    // dropped and "00000" remains.
    EXPECT_EQ(page->codeField()->text(), QStringLiteral("00000"));
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(sentToEither("/auth/otp/verify").empty());

    page->verifyButton()->click();
    // The request is recorded before its answer has been handled, so the wait also asks for the
    // page to be idle before the error is read.
    ASSERT_TRUE(test::waitUntil([&] { return !sentToEither("/auth/otp/verify").empty() && !page->isBusy(); }));
    EXPECT_EQ(page->errorLabel()->text(), QStringLiteral("کد وارد شده نادرست است."));
    EXPECT_EQ(page->step(), LoginPage::Step::code);
    EXPECT_EQ(signedIn, 0);

    typeCode(QStringLiteral("12345"));
    QTest::keyClick(page->codeField(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return signedIn == 1; }));
    EXPECT_TRUE(session->isLoggedIn());
    const auto verify = sentToEither("/auth/otp/verify");
    // The wrong code was recorded as well, hence back() for the latest request. The terms version
    // is the one given by the backend's configuration, not the page's start value "1".
    EXPECT_EQ(verify.back().json(),
              (Json{{"phone", "09120000001"}, {"code", "12345"}, {"accepted_terms_version", "1403-01"}}));
}

// While a code is checked the language cannot change (a rebuild then could
// leave the signed-in session on this page); a wrong code leaves the focus in
// its field, selected, and its error goes with the next digit.
TEST_F(LoginPageTest, WhileACodeIsCheckedTheLanguageWaitsAndAWrongCodeKeepsTheFocus)
{
    // A widget reports focus only in an active window, so without this the hasFocus() check
    // further down could not succeed.
    root->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    open();
    sendCode();
    EXPECT_TRUE(page->languageButton()->isEnabled());
    Reply wrong = Reply::error(422, "کد وارد شده نادرست است.");
    // The delay leaves time to see the page busy; an immediate answer could be over before the
    // first look.
    wrong.delay = std::chrono::milliseconds(300);
    primary->script("POST", "/auth/otp/verify", wrong, 1);
    typeCode(QStringLiteral("00000"));
    // As a click would: the button has the focus when it goes off.
    page->verifyButton()->setFocus(Qt::MouseFocusReason);
    page->verifyButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return page->isBusy(); }));
    EXPECT_FALSE(page->languageButton()->isEnabled());
    EXPECT_FALSE(page->verifyButton()->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return !page->isBusy(); }));

    EXPECT_TRUE(page->languageButton()->isEnabled());
    EXPECT_EQ(page->errorLabel()->text(), QStringLiteral("کد وارد شده نادرست است."));
    EXPECT_TRUE(page->codeField()->hasFocus());
    // The whole code is selected, so the next digit replaces it: typing 1 gives "1". Without the
    // selection the field would be full at five digits and refuse the key.
    EXPECT_EQ(page->codeField()->selectedText(), QStringLiteral("00000"));
    type(page->codeField(), QStringLiteral("1"));
    EXPECT_EQ(page->codeField()->text(), QStringLiteral("1"));
    // The stored error and its label are checked separately, because hiding the label alone would
    // leave the error set.
    EXPECT_FALSE(page->error().has_value());
    EXPECT_FALSE(page->errorLabel()->isVisible());
    EXPECT_EQ(signedIn, 0);
}

// Follows the terms from the configuration to the verify request: whether the row is shown, under
// which title, and which version is sent along.
TEST_F(LoginPageTest, TermsVersionFollowsTheConfiguration)
{
    struct Case
    {
        const char* name;
        // A null value here means that the "legal" key is left out of the scripted answer
        // altogether.
        Json legal;
        bool rowShown;
        QString title;
        Json sentVersion; // null: none sent
    };
    // A missing section falls back to required terms with version "1". Version "7" is not sent
    // when the terms are not required, since nobody accepted them. An empty version still shows
    // the row and needs consent, but leaves the version out of the request.
    const Case cases[] = {
        {"no legal", Json(), true, QStringLiteral("شرایط و قوانین استفاده"), "1"},
        {"not required", Json{{"version", "7"}, {"required", false}}, false, {}, Json()},
        {"empty version", Json{{"title", "قوانین فروشگاه"}, {"version", ""}}, true, QStringLiteral("قوانین فروشگاه"), Json()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json config{{"sandbox", false}};
        if (!c.legal.is_null())
            config["legal"] = c.legal;
        primary->script("GET", "/auth/otp/config", Reply::json(config));
        // Forgets the previous case's requests, so the wait for a verify request and back() below
        // concern this case only.
        clearSent();
        open();
        EXPECT_EQ(page->termsRow()->isVisible(), c.rowShown);
        if (c.rowShown)
            EXPECT_EQ(page->termsLink()->text(), c.title);
        page->phoneField()->setText(kPhone);
        // Without a terms row the number alone decides.
        EXPECT_EQ(page->sendButton()->isEnabled(), !c.rowShown);
        sendCode();
        typeCode(QStringLiteral("12345"));
        page->verifyButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return !sentToEither("/auth/otp/verify").empty(); }));
        const Json sent = sentToEither("/auth/otp/verify").back().json();
        // A missing key is turned into a null value, so "not sent" can be compared with the table
        // in the same way as a version.
        EXPECT_EQ(sent.contains("accepted_terms_version") ? sent["accepted_terms_version"] : Json(), c.sentVersion);
        test::waitUntil([&] { return !page->isBusy() || signedIn > 0; });
    }
}

// The same sheet has two roles: before consent its button accepts the terms, afterwards it only
// closes the sheet.
TEST_F(LoginPageTest, TermsSheetAcceptsAndThenOnlyCloses)
{
    open();
    // The returned task stays open as long as the sheet does, so the test goes on without waiting
    // and presses the button itself.
    auto task = page->showTermsSheet();
    auto* sheet = root->findChild<BottomSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("loginTermsSheetTitle"))->text(), QStringLiteral("شرایط و قوانین استفاده"));
    EXPECT_TRUE(sheet->findChild<QLabel*>(QStringLiteral("loginTermsSheetText"))->text().startsWith(QStringLiteral("با ورود به اروانتا")));
    auto* button = sheet->findChild<QPushButton*>(QStringLiteral("loginTermsSheetButton"));
    // The escape is a zero-width non-joiner, which belongs to the Persian spelling. It is
    // invisible in an editor, so it is written out.
    EXPECT_EQ(button->text(), QStringLiteral("می\u200cپذیرم"));
    button->click();
    ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
    EXPECT_TRUE(page->termsAccepted());
    EXPECT_TRUE(page->termsCheckBox()->isChecked());

    auto again = page->showTermsSheet();
    // Reset to null so that a non-null result can only be the second sheet. The first may still be
    // a child of the root after closing, which is why finished sheets are skipped in the search.
    sheet = nullptr;
    test::waitUntil([&] {
        for (auto* s : root->findChildren<BottomSheet*>())
            if (!s->isFinished())
                sheet = s;
        return sheet != nullptr;
    });
    ASSERT_NE(sheet, nullptr);
    button = sheet->findChild<QPushButton*>(QStringLiteral("loginTermsSheetButton"));
    EXPECT_EQ(button->text(), QStringLiteral("بستن"));
    button->click();
    ASSERT_TRUE(test::waitUntil([&] { return again.isReady(); }));
    // Closing the second sheet must not switch the consent off again.
    EXPECT_TRUE(page->termsAccepted());
}

TEST_F(LoginPageTest, UnreachableBackendShowsTheErrorAndKeepsTheNumber)
{
    open();
    // Stopped only after open(), so the page has its configuration and the send is the first thing
    // to fail. Both must be down, or the other one could answer.
    primary->stop();
    fallback->stop();
    page->phoneField()->setText(kPhone);
    page->termsCheckBox()->click();
    page->sendButton()->click();
    // The error appears only once the request has been given up, hence the generous limit.
    ASSERT_TRUE(test::waitUntil([&] { return page->error().has_value() && !page->isBusy(); }, std::chrono::seconds(20)));
    EXPECT_EQ(*page->error(), ApiClient::unreachableMessage());
    EXPECT_EQ(page->step(), LoginPage::Step::phone);
    EXPECT_EQ(page->phoneField()->text(), kPhone);
    // No countdown after a failed send: the user may try again at once.
    EXPECT_EQ(page->resendSeconds(), 0);
    EXPECT_TRUE(page->sendButton()->isEnabled());
}

TEST_F(LoginPageTest, AnUnreachableBackendAtStartLeavesTheDefaults)
{
    // Both backends refuse, otherwise the other could still deliver a configuration. open()
    // succeeds all the same, so isConfigLoaded() means that the attempt has ended, not that it
    // worked.
    primary->script("GET", "/auth/otp/config", Reply::error(503, "down"));
    fallback->script("GET", "/auth/otp/config", Reply::error(503, "down"));
    open();
    EXPECT_FALSE(page->isSandbox());
    EXPECT_TRUE(page->config().termsRequired);
    EXPECT_EQ(page->config().termsVersion, QStringLiteral("1"));
    EXPECT_EQ(page->termsLink()->text(), QStringLiteral("شرایط و قوانین استفاده"));
}

// The configuration comes in the background: an answer of another shape
// leaves the start values (terms required with version "1", no test mode)
// and a page that signs in as usual, never one that waits for good.
TEST_F(LoginPageTest, AConfigurationOfAnotherShapeLeavesTheStartValues)
{
    struct Case
    {
        const char* name;
        Reply reply;
    };
    // The third case matters most: "sandbox" is a proper true, but the text under "legal" spoils
    // the whole answer, so test mode stays off too. In the last case "yes" is not the boolean true
    // and counts as off.
    const Case cases[] = {
        {"empty body", Reply{}},
        {"a list", Reply::json(Json::array({Json{{"sandbox", true}}}))},
        {"legal of another type", Reply::json(Json{{"sandbox", true}, {"legal", "terms"}})},
        {"sandbox of another type", Reply::json(Json{{"sandbox", "yes"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same answer on both backends, so the outcome does not depend on which one the page
        // asks.
        primary->script("GET", "/auth/otp/config", c.reply);
        fallback->script("GET", "/auth/otp/config", c.reply);
        open();
        EXPECT_FALSE(page->isSandbox());
        EXPECT_TRUE(page->config().termsRequired);
        EXPECT_EQ(page->config().termsVersion, QStringLiteral("1"));
        EXPECT_EQ(page->termsLink()->text(), QStringLiteral("شرایط و قوانین استفاده"));
        // The user is not told about the unusable answer; the page simply works with its start
        // values.
        EXPECT_FALSE(page->error().has_value());
        page->phoneField()->setText(kPhone);
        // Each case has a new page with an unticked box, so a single click gives consent.
        page->termsCheckBox()->click();
        EXPECT_TRUE(page->sendButton()->isEnabled());
    }
}

TEST_F(LoginPageTest, TestModeTakesInternationalNumbersAndShowsTheDisclosedCode)
{
    setSandbox(true);
    open();
    EXPECT_TRUE(page->isSandbox());
    EXPECT_TRUE(page->phoneField()->placeholderText().contains(QStringLiteral("+")));
    // In test mode the field keeps a leading plus and takes more than 11 characters. Only the
    // spaces go here; the plus is dropped when the request is made, as the check on the sent
    // number shows.
    type(page->phoneField(), QStringLiteral("+49 1511 2345 678"));
    EXPECT_EQ(page->phoneField()->text(), QStringLiteral("+4915112345678"));
    page->termsCheckBox()->click();
    ASSERT_TRUE(page->sendButton()->isEnabled());
    page->sendButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return page->step() == LoginPage::Step::code && !page->isBusy(); }));
    EXPECT_EQ(sentToEither("/auth/otp/send").back().json(), (Json{{"phone", "4915112345678"}}));
    // The code disclosed by the backend is filled in without typing. The same number must appear
    // in the label below.
    EXPECT_EQ(page->codeField()->text(), QStringLiteral("12345"));
    EXPECT_TRUE(page->sandboxLabel()->isVisible());
    EXPECT_EQ(page->sandboxLabel()->text(), QStringLiteral("حالت تست — کد: 12345"));
    // The same mask on 13 digits: 4915, then 112 hidden, then 345678.
    EXPECT_TRUE(page->subtitleLabel()->text().contains(QStringLiteral("۴۹۱۵***۳۴۵۶۷۸")));

    // Entering the code step again puts the code back.
    page->codeField()->clear();
    page->changeNumberButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return page->step() == LoginPage::Step::phone && !page->isTransitioning(); }));
    // Changes the step directly, without pressing the send button, so the code has to come from
    // what the page already holds.
    auto toCode = page->goToStep(LoginPage::Step::code);
    ASSERT_TRUE(test::waitUntil([&] { return page->step() == LoginPage::Step::code && !page->isTransitioning(); }));
    EXPECT_EQ(page->codeField()->text(), QStringLiteral("12345"));
}

TEST_F(LoginPageTest, TestModeWithoutADisclosedCodeShowsNoCodeOfItsOwn)
{
    // The fallback code is a build setting, empty unless a build sets one.
    ASSERT_TRUE(AppConfig::testOtpCode().isEmpty());
    // Neither the configuration nor the answer to the send names a code, so with the empty build
    // setting the page has nothing to show or fill in.
    primary->script("GET", "/auth/otp/config", Reply::json(Json{{"sandbox", true}}));
    primary->script("POST", "/auth/otp/send", Reply::json(Json{{"sandbox", true}, {"message", "ok"}}));
    open();
    // A short international number is shown unmasked.
    sendCode(QStringLiteral("+49151234"));
    EXPECT_TRUE(page->sandboxLabel()->isVisible());
    EXPECT_EQ(page->sandboxLabel()->text(), QStringLiteral("حالت تست"));
    EXPECT_TRUE(page->codeField()->text().isEmpty());
    // Eight digits are too few to hide the middle, so the number appears in full, in Persian
    // digits.
    EXPECT_TRUE(page->subtitleLabel()->text().contains(QStringLiteral("۴۹۱۵۱۲۳۴")));
    EXPECT_FALSE(page->subtitleLabel()->text().contains(QStringLiteral("***")));
}

TEST_F(LoginPageTest, EnglishTexts)
{
    // Set before open(), so the page is built in English from the start.
    locale.setLocale(QStringLiteral("en"));
    open();
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("Sign in with phone"));
    EXPECT_EQ(page->subtitleLabel()->text(), QStringLiteral("Enter your mobile number"));
    EXPECT_EQ(page->sendButton()->text(), QStringLiteral("Get verification code"));
    EXPECT_EQ(page->termsLink()->text(), QStringLiteral("شرایط و قوانین استفاده")); // the backend's own title
    sendCode();
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("Verification code"));
    EXPECT_TRUE(page->subtitleLabel()->text().startsWith(QStringLiteral("Enter the code sent to ")));
    // The mask is the same as on the Persian screen, but the digits stay ASCII in English.
    EXPECT_TRUE(page->subtitleLabel()->text().contains(QStringLiteral("0912***0001")));
    EXPECT_EQ(page->resendButton()->text(), QStringLiteral("Resend code (60)"));
    EXPECT_EQ(page->changeNumberButton()->text(), QStringLiteral("Change number"));
    typeCode(QStringLiteral("12"));
    QTest::keyClick(page->codeField(), Qt::Key_Return);
    // The hint for a short code is translated as well, with an ASCII 5 in place of the Persian
    // one.
    EXPECT_EQ(page->errorLabel()->text(), QStringLiteral("5-digit code"));
}
