/*
 * Exercises the page that connects a Telegram or Bale bot by its token and disconnects it again. A
 * page is opened with an optional channel record, which decides between the guide with its token
 * field and the connected view. Connecting sends a PUT and disconnecting a DELETE to the bot's
 * channel path; success closes the page with true, so the opener learns of the change, while a
 * failure leaves it open with its input. The fixture records requests, snacks, the closing result
 * and opened addresses, and the tests wait on these. The last test paints the page's texts to
 * check their reading direction.
 */
#include "features/bots/bot_connect_page.h"

#include "bots_fixture.h"
#include "core/async/launch.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>
#include <QToolButton>

using namespace orvanta;
using namespace orvanta::bots;
using devserver::Json;
using devserver::Reply;
using test::run;
using test::waitUntil;

namespace {

// A channel record in the shape the page is given: the names shown on the page sit under "config",
// beside the flag that decides whether the bot counts as connected.
const Json connectedRecord{{"type", "telegram"},
                           {"is_active", true},
                           {"config", {{"bot_username", "naghsh_gallery_bot"}, {"webhook_url", "https://api.example/hook/11"}}}};

// Lets one test body open either bot's page through their common base class.
class BotConnectPageTest : public test::BotsTest
{
protected:
    // Without a channel the page opens as for a bot that has no record yet.
    BotConnectPage* openPage(Bot bot, std::optional<Json> channel = std::nullopt)
    {
        // The two page classes are siblings, and the conditional operator finds no common type for
        // their pointers. Casting one branch to the base lets the other convert to it.
        BotConnectPage* page = bot == Bot::telegram ? static_cast<BotConnectPage*>(new TelegramConnectPage(*session, channel))
                                                    : new BaleConnectPage(*session, channel);
        return open(page);
    }

    // Connect and disconnect use the same path and differ by method, PUT or DELETE.
    static constexpr const char* telegramPath = "/channels/telegram";
};

TEST_F(BotConnectPageTest, ShowsTheGuideUntilTheBotIsActive)
{
    // "active as text" holds the string "true" where a boolean belongs. Such a record must count
    // as not connected, so the page may not treat any filled value as true.
    const struct
    {
        const char* name;
        std::optional<Json> channel;
        bool connected;
    } cases[] = {
        {"no record", std::nullopt, false},
        {"inactive", Json{{"type", "telegram"}, {"is_active", false}}, false},
        {"active as text", Json{{"type", "telegram"}, {"is_active", "true"}}, false},
        {"active", connectedRecord, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BotConnectPage* page = openPage(Bot::telegram, c.channel);
        EXPECT_EQ(page->isConnected(), c.connected);
        // The guide with its token field and the disconnect button exclude each other: exactly one
        // side shows for any record.
        EXPECT_EQ(page->guide()->isVisibleTo(page), !c.connected);
        EXPECT_EQ(page->tokenField()->isVisibleTo(page), !c.connected);
        EXPECT_EQ(page->disconnectButton()->isVisibleTo(page), c.connected);
        EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("statusLine"))->text(),
                  c.connected ? QStringLiteral("بات متصل است و وب\u200Cهوک فعال می\u200Cباشد.")
                              : QStringLiteral("برای دریافت پیام\u200Cها، توکن بات را از BotFather بگیرید و وصل کنید."));
    }
    BotConnectPage* page = openPage(Bot::telegram, connectedRecord);
    // U+2066 and U+2069 isolate the name as left-to-right text. Without them the "@" could move to
    // the other end of the name inside a right-to-left line.
    EXPECT_EQ(page->usernameLabel()->text(), QStringLiteral("\u2066@naghsh_gallery_bot\u2069"));
    EXPECT_EQ(page->webhookLabel()->text(), QStringLiteral("https://api.example/hook/11"));
    // The token is a secret, so the field masks it while it is typed.
    EXPECT_EQ(page->tokenField()->echoMode(), QLineEdit::Password);
    // Nothing was asked of the backend: the page shows the record it was given.
    ASSERT_TRUE(waitForIdle());
    // Checked after the idle wait, as a request still on its way would not be in the log yet.
    EXPECT_TRUE(sent("GET", "/channels").empty());
}

TEST_F(BotConnectPageTest, AConnectedBotWithoutItsNamesShowsDashesAndCopiesNothing)
{
    // A known text on the clipboard makes an unwanted copy visible: if the button put "-" or an
    // empty string there, "before" would be gone.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    BotConnectPage* page = openPage(Bot::bale, Json{{"type", "bale"}, {"is_active", true}, {"config", Json::object()}});
    // The dash replaces the name inside the isolates, and the "@" stays.
    EXPECT_EQ(page->usernameLabel()->text(), QStringLiteral("\u2066@-\u2069"));
    EXPECT_EQ(page->webhookLabel()->text(), QStringLiteral("-"));
    // The dash is for display and must not be copied as if it were an address.
    page->copyWebhookButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_TRUE(snacks.isEmpty());

    // The same button with a full record does copy and says so, which shows that the silence above
    // comes from the missing address.
    page = openPage(Bot::telegram, connectedRecord);
    page->copyWebhookButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://api.example/hook/11"));
    EXPECT_TRUE(waitForSnack(QStringLiteral("کپی شد")));
}

TEST_F(BotConnectPageTest, ATokenIsSentTrimmedInAsciiDigitsFromTwentyCharacters)
{
    // Scripted without a count, so it answers the PUT of every accepted case. It has no message,
    // which brings out the page's own words.
    primary->script("PUT", telegramPath,
                    Reply::json(Json{{"data", {{"is_active", true}, {"bot_username", "x_bot"}, {"webhook_url", "https://h"}}}}));
    const struct
    {
        const char* typed;
        const char* sentAs; // none: refused before sending
    } cases[] = {
        {"123456789:abcdefghi", nullptr},          // 19
        {"   123456789:abcdefghi  ", nullptr},     // 19 once trimmed
        {"123456789:abcdefghij", "123456789:abcdefghij"},
        {"  ۱۲۳۴۵۶۷۸۹:AAH-kLmNoPqRsT ", "123456789:AAH-kLmNoPqRsT"},
        {"٠١٢٣٤٥٦٧٨٩:abcdefghij", "0123456789:abcdefghij"},
    };
    // The limit applies after trimming: "123456789:abcdefghi" is 9 + 1 + 9 = 19 characters and is
    // refused even with five spaces around it, while one more letter makes 20 and is sent. Persian
    // and Arabic digits are turned into ASCII ones, so a token starting with "۱۲۳" goes out
    // starting with "123".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        clearRequests();
        snacks.clear();
        // Each case gets a new page, because an accepted token closes the one it was typed into.
        BotConnectPage* page = openPage(Bot::telegram);
        page->tokenField()->setText(QString::fromUtf8(c.typed));
        page->connectButton()->click();
        if (!c.sentAs) {
            EXPECT_TRUE(waitForSnack(QStringLiteral("توکن بات معتبر نیست")));
            // Gives a wrongly sent PUT time to arrive; checking at once could pass too early.
            ASSERT_TRUE(waitForIdle());
            EXPECT_TRUE(sent("PUT", telegramPath).empty());
            EXPECT_FALSE(isClosed());
            continue;
        }
        // Waits for the page to close and gives the value it closed with; empty means it did not
        // close.
        const std::optional<QVariant> closedWith = result();
        ASSERT_TRUE(closedWith);
        EXPECT_TRUE(closedWith->toBool());
        // One click must give one PUT. The body check below looks at the last one and would not
        // notice a second.
        ASSERT_EQ(sent("PUT", telegramPath).size(), 1u);
        EXPECT_EQ(lastBody("PUT", telegramPath), Json({{"bot_token", c.sentAs}}));
        // A reply without a message says it connected.
        EXPECT_TRUE(waitForSnack(QStringLiteral("متصل شد")));
    }
}

TEST_F(BotConnectPageTest, AConnectAgainstTheBackendClosesWithTrueAndTheHubSeesTheBot)
{
    // Nothing is scripted here, so the development server handles the token itself and its own
    // message is shown.
    BotConnectPage* page = openPage(Bot::bale);
    EXPECT_EQ(page->title(), QStringLiteral("اتصال بات بله"));
    page->tokenField()->setText(QStringLiteral("1234567890:AAHkLmNoPqRsTuVwXyZ01234"));
    page->connectButton()->click();
    const std::optional<QVariant> closedWith = result();
    ASSERT_TRUE(closedWith);
    EXPECT_TRUE(closedWith->toBool());
    EXPECT_TRUE(waitForSnack(QStringLiteral("بات متصل شد و وب\u200Cهوک تنظیم شد.")));
    EXPECT_TRUE(lastBody("PUT", "/channels/bale").contains("bot_token"));
    // The channel list now shows the bot with its name.
    const Json channels = run(session->api().get(QStringLiteral("/channels")));
    for (const Json& channel : channels["data"]) {
        if (channel["type"] == "bale") {
            EXPECT_EQ(channel["is_active"], true);
            EXPECT_EQ(channel["config"]["bot_username"], "naghsh_gallery_bot");
        }
    }
}

TEST_F(BotConnectPageTest, AFailedConnectKeepsThePageAndTheTokenAndNeverShowsTheToken)
{
    // The repeated word is easy to search for. Looking for "secretsecret" rather than the whole
    // token also catches a message in which the token was cut or partly masked.
    const QString token = QStringLiteral("1234567890:secretsecretsecretsecret");
    // A server that echoes what it was sent.
    primary->script("PUT", telegramPath,
                    Reply::json(Json{{"message", "توکن " + token.toStdString() + " رد شد"},
                                     {"errors", {{"bot_token", {"توکن " + token.toStdString() + " رد شد"}}}}},
                                422));
    BotConnectPage* page = openPage(Bot::telegram);
    page->tokenField()->setText(token);
    page->connectButton()->click();
    // Waits for any snack, as the exact words left after hiding the token are not fixed here.
    ASSERT_TRUE(waitUntil([&] { return !snacks.isEmpty(); }));
    ASSERT_TRUE(settled(page));
    EXPECT_FALSE(isClosed());
    // The field keeps the token so the user can correct it or try again without pasting it anew.
    EXPECT_EQ(page->tokenField()->text(), token);
    EXPECT_TRUE(page->connectButton()->isEnabled());
    // as_const keeps the range loop from detaching the shared Qt container.
    for (const QString& shown : std::as_const(snacks))
        EXPECT_FALSE(shown.contains(QStringLiteral("secretsecret"))) << shown.toStdString();
    // The label's object name is the field's key followed by "Error".
    const QLabel* error = page->findChild<QLabel*>(QStringLiteral("bot_tokenError"));
    ASSERT_NE(error, nullptr);
    EXPECT_FALSE(error->text().contains(QStringLiteral("secretsecret")));
    // The rest of the sentence must survive: the token is taken out of the message, and the
    // message is not dropped.
    EXPECT_TRUE(error->text().contains(QStringLiteral("رد شد")));
}

TEST_F(BotConnectPageTest, AMalformedTokenIsRefusedByTheBackendUnderTheField)
{
    BotConnectPage* page = openPage(Bot::telegram);
    // These 27 characters pass the page's length check, so the refusal has to come from the
    // backend, with its longer wording.
    page->tokenField()->setText(QStringLiteral("not a token but long enough"));
    page->connectButton()->click();
    EXPECT_TRUE(waitForSnack(QStringLiteral("توکن بات معتبر نیست؛ آن را دوباره از ربات\u200Cساز کپی کنید.")));
    ASSERT_TRUE(settled(page));
    EXPECT_FALSE(isClosed());
    EXPECT_EQ(page->tokenField()->text(), QStringLiteral("not a token but long enough"));
}

// The same page is used twice: a cancelled dialog must leave it able to ask again, and the second
// time the disconnect is confirmed.
TEST_F(BotConnectPageTest, ACancelledDisconnectSendsNothingAndAConfirmedOneClosesWithTrue)
{
    BotConnectPage* page = openPage(Bot::telegram, connectedRecord);
    page->disconnectButton()->click();
    answerDialog(false);
    ASSERT_TRUE(settled(page));
    // The page has settled by now, so a DELETE sent in spite of the cancel would be in the log.
    EXPECT_TRUE(sent("DELETE", telegramPath).empty());
    EXPECT_FALSE(isClosed());

    page->disconnectButton()->click();
    // The dialog is fetched by name instead of through answerDialog, so its content can be looked
    // at before it is accepted.
    auto* dialog = waitForOpen<QDialog>(QStringLiteral("disconnectDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->findChildren<QLabel*>().size() >= 1);
    dialog->accept();
    const std::optional<QVariant> closedWith = result();
    ASSERT_TRUE(closedWith);
    EXPECT_TRUE(closedWith->toBool());
    // Exactly one DELETE, which also makes the front() below valid.
    ASSERT_EQ(sent("DELETE", telegramPath).size(), 1u);
    EXPECT_TRUE(sent("DELETE", telegramPath).front().body.empty());
}

TEST_F(BotConnectPageTest, AFailedDisconnectStaysWithItsMessage)
{
    // Scripted without a count, so a repeated DELETE would fail in the same way.
    primary->script("DELETE", telegramPath, Reply::error(503, "سرویس در دسترس نیست"));
    BotConnectPage* page = openPage(Bot::telegram, connectedRecord);
    page->disconnectButton()->click();
    answerDialog(true);
    EXPECT_TRUE(waitForSnack(QStringLiteral("سرویس در دسترس نیست")));
    ASSERT_TRUE(settled(page));
    EXPECT_FALSE(isClosed());
    // The button is usable again, so the user can retry from the same page.
    EXPECT_TRUE(page->disconnectButton()->isEnabled());
}

TEST_F(BotConnectPageTest, PastesTheClipboardAndOpensTheBotMakers)
{
    BotConnectPage* page = openPage(Bot::telegram);
    // A clipboard of blanks counts as empty and leaves the field alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("   "));
    page->pasteButton()->click();
    EXPECT_TRUE(page->tokenField()->text().isEmpty());
    QGuiApplication::clipboard()->setText(QStringLiteral("  12345:abc  "));
    page->pasteButton()->click();
    // Pasting trims but does not judge: these 9 characters are below the limit for connecting, yet
    // they land in the field.
    EXPECT_EQ(page->tokenField()->text(), QStringLiteral("12345:abc"));
    EXPECT_TRUE(waitForSnack(QStringLiteral("توکن از کلیپ\u200Cبورد جای\u200Cگذاری شد")));

    page->botMakerButton()->click();
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened.front(), QStringLiteral("https://t.me/BotFather"));

    BotConnectPage* bale = openPage(Bot::bale);
    // Bale's page has no paste button, so the accessor gives null and callers must allow for it.
    EXPECT_EQ(bale->pasteButton(), nullptr);
    // Makes the fixture's browser report failure. The address is still recorded, so the test can
    // check both the attempt and the message that follows it.
    browserOpens = false;
    bale->botMakerButton()->click();
    EXPECT_TRUE(waitForSnack(QStringLiteral("باز کردن بله ممکن نشد — ربات\u200Cساز بله را در اپ جستجو کنید.")));
    EXPECT_EQ(opened.back(), QStringLiteral("https://ble.ir/bot"));
}

// A command or @name inside a Persian sentence reads left to right: its first
// character paints left of its last, laid out as its widget paints it (in the
// widget's font and direction), in a window of either direction: the pages
// are Persian in either language.
TEST_F(BotConnectPageTest, PaintsCommandsAndNamesLeftToRightInPersianText)
{
    // The leftmost column with a pixel mostly of the one channel.
    const auto leftmostOf = [](const QImage& image, int channel) {
        // Goes column by column from the left, so the first hit is the smallest x.
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                const QColor c = image.pixelColor(x, y);
                const int values[] = {c.red(), c.green(), c.blue()};
                // White has all three channels high and black has none, so neither background nor
                // ordinary text matches. A pale edge pixel such as (255, 128, 128) is passed over
                // too, as its other channels are not below 100.
                if (values[channel] > 150 && values[(channel + 1) % 3] < 100 && values[(channel + 2) % 3] < 100)
                    return x;
            }
        }
        // No such pixel. The checks below fail on it for either colour: the first x must be at
        // least 0, and the last must be greater than the first.
        return -1;
    };
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        // This setting belongs to the whole application, so it is put back at the end for the
        // tests that follow.
        QGuiApplication::setLayoutDirection(direction);
        BotConnectPage* page = openPage(Bot::telegram);
        page->window()->setLayoutDirection(direction);
        // Lets the direction change reach the child widgets before their direction and visibility
        // are read.
        ASSERT_TRUE(test::drainEvents());
        int probed = 0;
        for (QWidget* widget : page->findChildren<QWidget*>()) {
            auto* label = qobject_cast<QLabel*>(widget);
            auto* button = qobject_cast<QPushButton*>(widget);
            // Hidden texts, such as those of the connected view, must not be probed or they would
            // upset the count.
            if ((!label && !button) || !widget->isVisibleTo(page))
                continue;
            const QString text = label ? label->text() : button->text();
            for (const QString& token : {QStringLiteral("@BotFather"), QStringLiteral("/newbot"), QStringLiteral("/revoke")}) {
                const int at = int(text.indexOf(token));
                if (at < 0)
                    continue;
                SCOPED_TRACE(text.toStdString());
                QTextLayout layout(text, widget->font());
                QTextOption option;
                // The paragraph direction decides where neutral characters such as "/" and "@" go,
                // so the widget's own direction is used and not one guessed from the text.
                option.setTextDirection(widget->layoutDirection());
                layout.setTextOption(option);
                QTextCharFormat first;
                first.setForeground(QColor(255, 0, 0));
                QTextCharFormat last;
                last.setForeground(QColor(0, 0, 255));
                // Colours two single characters and leaves the rest as it is. For "/newbot", 7
                // characters long, these are the slash at its index and the "t" six places later.
                // If the slash slipped to the right-hand end, red would lie right of blue.
                layout.setFormats({{at, 1, first}, {at + int(token.size()) - 1, 1, last}});
                layout.beginLayout();
                // Comparing x makes sense on one line alone, so the line is made as wide as the
                // image to keep the text from wrapping.
                layout.createLine().setLineWidth(4000);
                layout.endLayout();
                QImage image(4000, 60, QImage::Format_RGB32);
                image.fill(Qt::white);
                {
                    // The painter lives in its own block, so it has finished with the image before
                    // the pixels are read.
                    QPainter painter(&image);
                    layout.draw(&painter, QPointF(0, 10));
                }
                const int firstX = leftmostOf(image, 0);
                const int lastX = leftmostOf(image, 2);
                EXPECT_GE(firstX, 0);
                EXPECT_LT(firstX, lastX);
                // Counts the checks made; without the total below, a page on which no text was
                // found would pass unnoticed.
                ++probed;
            }
        }
        // The guide's two steps and its note, the command chip, the bot maker's button.
        EXPECT_EQ(probed, 5);
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

} // namespace
