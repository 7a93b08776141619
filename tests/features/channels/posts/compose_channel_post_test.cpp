// The post composer: how it starts, what a save sends (JSON or a form),
// what it refuses, the schedule's wire form, verifying a channel and product drafts.
#include "features/channels/channels_fixture.h"

#include "core/l10n/app_formatters.h"

#include "features/channels/add_channel_dialog.h"
#include "features/channels/channel_post_form.h"
#include "features/channels/channel_post_preview.h"
#include "features/channels/compose_channel_post_page.h"
#include "features/channels/schedule_picker.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace orvanta::channels;

using namespace orvanta;
using devserver::Reply;

namespace {

// Opens the composer through the navigator, as the app would, and reads back what a save sent,
// either as JSON or as form fields. The member closed tells whether the page has been left and
// with what result.
class ComposeTest : public test::ChannelsTest
{
protected:
    // With neither argument the composer starts a new post; post opens an existing one, product
    // starts from a product's draft. Each call replaces closed, so it speaks for the page opened
    // last.
    ComposeChannelPostPage* open(std::optional<Json> post = std::nullopt, std::optional<qint64> product = std::nullopt)
    {
        // Cleared before the page exists, so requests made while it opens, such as the product
        // draft, can be counted.
        clearSent();
        auto* page = new ComposeChannelPostPage(*session, std::move(post), product);
        // A bare widget serves as root, so the composer has a page beneath it to close down to
        // after a save.
        navigator->setRoot(new QWidget);
        closed = navigator->push(page);
        EXPECT_TRUE(settled(page));
        return page;
    }

    // No reply count is passed, unlike the one-off replies elsewhere: the refusal case calls this
    // once and then opens a page for each of its rows.
    void scriptSuggestions(Json telegram, Json bale)
    {
        primary->script("GET", "/channel-posts/suggest-channels",
                        Reply::json(Json{{"data", {{"telegram", std::move(telegram)}, {"bale", std::move(bale)}}}}));
    }

    // Without a title the key is left out, not set to null.
    static Json channel(const char* username, const char* title = nullptr)
    {
        Json c{{"username", username}};
        if (title)
            c["title"] = title;
        return c;
    }

    // The last save as the backend received it: the JSON body, or the form's fields.
    Json lastSave(const std::string& path = "/channel-posts") const
    {
        const auto saves = sentToEither(path);
        // With no save sent this gives a null Json, so a comparison against an expected value
        // fails instead of reading from an empty list.
        return saves.empty() ? Json() : saves.back().json();
    }

    // Returns the fields as an ordered list of pairs, so a case can compare their order as well as
    // their values. A file part is shown as "file:" and its name, which keeps its bytes out of the
    // comparison. No save gives an empty list.
    std::vector<std::pair<std::string, std::string>> lastForm(const std::string& path = "/channel-posts") const
    {
        std::vector<std::pair<std::string, std::string>> fields;
        const auto saves = sentToEither(path);
        if (!saves.empty()) {
            for (const auto& part : saves.back().parts)
                fields.emplace_back(part.name, part.filename.empty() ? part.content : "file:" + part.filename);
        }
        return fields;
    }

    // Types a body and a Telegram chat, which is enough for a new post to pass the save checks
    // when there are no suggestions. The refusal cases start from this and then spoil one thing.
    static void fill(ComposeChannelPostPage* page, const QString& body, const QString& telegram = QStringLiteral("@shop"))
    {
        page->form()->body->setPlainText(body);
        page->form()->telegram.field->setText(telegram);
    }

    // Empty until open() has pushed a page. It becomes ready when that page closes, and its value
    // is the page's result: true after a save.
    std::optional<QCoro::Task<QVariant>> closed;
};

QDateTime inAnHour()
{
    const QDateTime now = QDateTime::currentDateTime().addSecs(3600);
    // Seconds are dropped because the wire form ends in ":00.000"; 18:30:45 becomes 18:30:00. The
    // hour is added before the date is taken, so late in the evening the day moves on as well.
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()), Qt::LocalTime);
}

} // namespace

TEST_F(ComposeTest, ANewPostTakesTheFirstSuggestionOfEachPlatform)
{
    struct Case
    {
        const char* name;
        Json telegram;
        Json bale;
        QString telegramChat;
        bool toBale;
        QString baleChat;
    };
    // Telegram stays ticked in all three rows, even when just Bale has a suggestion, while Bale is
    // ticked by a suggestion alone. The second row lists two channels to show that the first is
    // taken.
    const Case cases[] = {
        {"none", Json::array(), Json::array(), QString(), false, QString()},
        {"telegram only", Json::array({channel("@first", "اول"), channel("@second")}), Json::array(), QStringLiteral("@first"),
         false, QString()},
        {"a Bale suggestion ticks Bale", Json::array(), Json::array({channel("@bale_one")}), QString(), true,
         QStringLiteral("@bale_one")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripted before the page is opened, since the composer asks for suggestions as it
        // starts.
        scriptSuggestions(c.telegram, c.bale);
        ComposeChannelPostPage* page = open();
        const ChannelPostDraft d = page->draft();
        EXPECT_TRUE(d.toTelegram);
        EXPECT_EQ(d.toBale, c.toBale);
        EXPECT_EQ(d.telegramChat, c.telegramChat);
        EXPECT_EQ(d.baleChat, c.baleChat);
        // Without a product the button opens the bot.
        EXPECT_EQ(d.buttonType, QStringLiteral("bot_home"));
        // findData gives -1 for a value that is not in the box, so buying a product is not offered
        // at all here.
        EXPECT_EQ(page->form()->buttonType->findData(QStringLiteral("buy_product")), -1);
        // The picker shows when there are suggestions; the field when there are none.
        EXPECT_EQ(!page->form()->telegram.pickerBox->isHidden(), !c.telegram.empty());
        EXPECT_EQ(!page->form()->telegram.fieldBox->isHidden(), c.telegram.empty());
        EXPECT_EQ(page->title(), QStringLiteral("ساخت و ارسال پست کانال"));
    }
    // A failed suggestion request is passed over.
    primary->script("GET", "/channel-posts/suggest-channels", Reply::error(500, "boom"));
    // The failed request leaves an empty suggestion list and a usable form, not an error page.
    ComposeChannelPostPage* page = open();
    EXPECT_TRUE(page->state().hasContent());
    EXPECT_TRUE(page->suggestions(QStringLiteral("telegram")).empty());
}

TEST_F(ComposeTest, AnOpenedPostKeepsItsOwnChannelsAndSelectsThemWhenSuggested)
{
    // The post's own channel is put second, so a composer that simply took the first suggestion
    // would fail here.
    scriptSuggestions(Json::array({channel("@first"), channel("@own_channel", "کانال ما")}), Json::array({channel("@bale_one")}));
    const Json post{{"id", 8},
                    {"title", "عنوان"},
                    {"body", "متن"},
                    {"status", "draft"},
                    {"target_channels", {"telegram"}},
                    {"telegram_chat_id", "@own_channel"},
                    {"bale_chat_id", "@not_suggested"},
                    {"cta_button_type", "custom"},
                    {"custom_buttons", {{{"text", "مشاوره"}, {"url", "https://a.example"}}}},
                    {"scheduled_at", "2030-05-01T10:00:00Z"}};
    ComposeChannelPostPage* page = open(post);
    EXPECT_EQ(page->title(), QStringLiteral("ویرایش پست کانال"));
    const ChannelPostDraft d = page->draft();
    EXPECT_EQ(d.telegramChat, QStringLiteral("@own_channel"));
    EXPECT_EQ(d.baleChat, QStringLiteral("@not_suggested"));
    EXPECT_TRUE(d.toTelegram);
    // The post names its targets: the Bale suggestion does not tick Bale here.
    EXPECT_FALSE(d.toBale);
    EXPECT_EQ(page->selection(QStringLiteral("telegram")), QStringLiteral("@own_channel"));
    // The Bale chat is not among the suggestions, so the picker's selection is the custom entry
    // and the chat itself is kept in the field.
    EXPECT_EQ(page->selection(QStringLiteral("bale")), ChannelPostDraft::customChannel);
    EXPECT_EQ(page->form()->telegram.picker->currentData().toString(), QStringLiteral("@own_channel"));
    EXPECT_EQ(d.buttonType, QStringLiteral("custom"));
    EXPECT_EQ(d.buttonText, QStringLiteral("مشاوره"));
    // A stored scheduled_at turns immediate publishing off, although the post's status is draft.
    EXPECT_FALSE(d.publishNow);
    ASSERT_TRUE(d.scheduledAt.has_value());
    // A time read with a zone goes back in UTC with milliseconds, so an unchanged post keeps its
    // moment.
    EXPECT_EQ(ChannelPostDraft::scheduleWire(*d.scheduledAt), QStringLiteral("2030-05-01T10:00:00.000Z"));
    EXPECT_EQ(page->barSaveButton()->label(), QStringLiteral("ذخیره"));
}

TEST_F(ComposeTest, AProductStartsWithItsSaleDraftAndOnlyTheLatestTemplateFillsTheFields)
{
    // Opening with a product asks for its sale template without any choice by the user, and fills
    // the title, the picture and the buy button from the reply.
    ComposeChannelPostPage* page = open(std::nullopt, 102);
    const auto drafts = sentToEither("/channel-posts/generate-from-product/102");
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts.front().rawQuery, "template=sale");
    EXPECT_TRUE(page->form()->title->text().contains(QStringLiteral("کاشی هفت\u200Cرنگ")));
    EXPECT_EQ(page->draft().buttonType, QStringLiteral("buy_product"));
    EXPECT_EQ(page->draft().imageUrl, QStringLiteral("/media/products/102.svg"));
    EXPECT_FALSE(page->form()->productRow->isHidden());

    // "new" is held until "restock" has filled the fields: they keep restock's text.
    const auto held = primary->hold("GET", "/channel-posts/generate-from-product/102", 1);
    auto first = page->chooseTemplate(QStringLiteral("new"));
    // The "new" request must have reached the server before "restock" is chosen; otherwise it
    // would not be certain which of the two was asked first.
    ASSERT_TRUE(test::waitUntil([&] { return held->arrived() == 1; }));
    test::run(page->chooseTemplate(QStringLiteral("restock")));
    // Scripted only now, after "restock" has had its answer, so this late text can go to no
    // request but the held one.
    primary->script("GET", "/channel-posts/generate-from-product/102",
                    Reply::json(Json{{"data", {{"title", "دیر"}, {"body", "دیر"}, {"media_urls", Json::array()}}}}), 1);
    held->release();
    // Read before the late reply has been handled, to compare with the title afterwards.
    const QString restock = page->form()->title->text();
    EXPECT_TRUE(restock.startsWith(QStringLiteral("📦")));
    ASSERT_TRUE(test::waitUntil([&] { return first.isReady(); }));
    EXPECT_EQ(page->form()->title->text(), restock);
    // The outdated reply must not leave the page marked as generating either.
    EXPECT_FALSE(page->isGenerating());
    // Choosing the template already chosen asks nothing.
    test::run(page->chooseTemplate(QStringLiteral("restock")));
    // One request each for sale, new and restock; choosing restock again added none.
    EXPECT_EQ(sentToEither("/channel-posts/generate-from-product/102").size(), 3u);
}

TEST_F(ComposeTest, TheSaveBodyCarriesEveryKeyInOrder)
{
    scriptSuggestions(Json::array(), Json::array());
    ComposeChannelPostPage* page = open();
    page->form()->title->setText(QStringLiteral("  عنوان  "));
    // The chat id mixes Persian digits, an Arabic-Indic one and outer spaces, and all of it has to
    // come out as -1001234.
    fill(page, QStringLiteral("  متن پست  "), QStringLiteral(" -100۱۲۳٤ "));
    page->form()->bale.field->setText(QStringLiteral("@bale"));
    // Telegram is unticked after its chat was typed, to see that the target list and the chat
    // fields are sent independently.
    page->form()->telegram.tick->setChecked(false);
    page->form()->bale.tick->setChecked(true);
    page->form()->buttonType->setCurrentIndex(page->form()->buttonType->findData(QStringLiteral("custom")));
    // Qt emits activated for a choice by the user, not for setCurrentIndex, so it is emitted by
    // hand to stand for a real pick.
    emit page->form()->buttonType->activated(page->form()->buttonType->currentIndex());
    page->form()->buttonText->setText(QStringLiteral("خرید"));
    const QDateTime when = inAnHour();
    // Setting a time also switches immediate publishing off, which is why publish_now is checked
    // as false below.
    page->setSchedule(when);
    test::run(page->save());
    // The page closes itself after a successful save, and the body is read after that.
    ASSERT_TRUE(test::waitUntil([&] { return closed->isReady(); }));
    const Json body = lastSave();
    std::vector<std::string> keys;
    // Iterating the parsed body gives the keys in the order they were sent, and the comparison
    // below depends on that order.
    for (const auto& [key, value] : body.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"title", "body", "target_channels", "telegram_chat_id", "bale_chat_id",
                                              "cta_button_type", "product_id", "media_urls", "custom_buttons", "publish_now",
                                              "scheduled_at"}));
    EXPECT_EQ(body["title"], "عنوان");
    EXPECT_EQ(body["body"], "متن پست");
    EXPECT_EQ(body["target_channels"], Json::array({"bale"}));
    // Sent though Telegram is no target, with its digits in ASCII.
    EXPECT_EQ(body["telegram_chat_id"], "-1001234");
    EXPECT_TRUE(body["product_id"].is_null());
    // A custom button without its link is dropped; the type stays.
    EXPECT_EQ(body["cta_button_type"], "custom");
    EXPECT_EQ(body["custom_buttons"], Json::array());
    EXPECT_EQ(body["publish_now"], false);
    // A time picked here is local and goes without a zone mark, down to the minute.
    EXPECT_EQ(body["scheduled_at"], when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:00.000")).toStdString());
    EXPECT_EQ(lastSnack(), QStringLiteral("پست زمان\u200Cبندی شد."));
    // The task is moved out of closed to read its result, so this has to be the last use of it.
    EXPECT_EQ(test::run(std::move(*closed)), QVariant(true));
}

TEST_F(ComposeTest, AFormSaveWritesButtonsByIndexAndLeavesOutAMissingProduct)
{
    QTemporaryDir dir;
    // A real picture is written to disk because setPhoto refuses a file it cannot use.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(image.save(path));
    scriptSuggestions(Json::array(), Json::array());
    ComposeChannelPostPage* page = open();
    fill(page, QStringLiteral("متن"));
    page->form()->buttonType->setCurrentIndex(page->form()->buttonType->findData(QStringLiteral("custom")));
    emit page->form()->buttonType->activated(page->form()->buttonType->currentIndex());
    page->form()->buttonText->setText(QStringLiteral(" سفارش "));
    page->form()->buttonLink->setText(QStringLiteral(" tg://resolve?domain=shop "));
    ASSERT_TRUE(page->setPhoto(path));
    // Picking a photo swaps the pick box for the photo box; removing it, tested below, swaps them
    // back.
    EXPECT_FALSE(page->form()->photoBox->isHidden());
    EXPECT_TRUE(page->form()->pickBox->isHidden());
    test::run(page->save());
    ASSERT_TRUE(test::waitUntil([&] { return closed->isReady(); }));
    // With a photo the save goes as a form. Booleans turn into text, the button's spaces are
    // trimmed, and nested values get indexed names such as custom_buttons[0][text]. An empty media
    // list is still sent as an empty field, whereas product_id and scheduled_at, which have no
    // value here, do not appear at all.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"title", ""},
        {"body", "متن"},
        {"target_channels", "telegram"},
        {"telegram_chat_id", "@shop"},
        {"bale_chat_id", ""},
        {"cta_button_type", "custom"},
        {"media_urls", ""},
        {"custom_buttons[0][text]", "سفارش"},
        {"custom_buttons[0][url]", "tg://resolve?domain=shop"},
        {"publish_now", "true"},
        {"photo", "file:photo.jpg"},
    };
    EXPECT_EQ(lastForm(), expected);
    // The photo went as it was picked.
    const auto saves = sentToEither("/channel-posts");
    // The photo is the last part of the form, as the expected list above also requires.
    const std::string sent = saves.back().parts.back().content;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared byte for byte with the file on disk, so scaling or encoding the picture again would
    // fail here.
    EXPECT_EQ(QByteArray::fromStdString(sent), file.readAll());
    EXPECT_EQ(lastSnack(), QStringLiteral("پست در کانال\u200Cها منتشر شد."));
}

TEST_F(ComposeTest, DroppingThePickedPhotoSavesAsJsonAgain)
{
    QTemporaryDir dir;
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = dir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(image.save(path));
    scriptSuggestions(Json::array(), Json::array());
    ComposeChannelPostPage* page = open();
    fill(page, QStringLiteral("متن"));
    // Not a picture at all.
    EXPECT_FALSE(page->setPhoto(dir.filePath(QStringLiteral("missing.jpg"))));
    ASSERT_TRUE(page->setPhoto(path));
    page->removePhoto();
    EXPECT_FALSE(page->form()->pickBox->isHidden());
    test::run(page->save());
    ASSERT_TRUE(test::waitUntil([&] { return closed->isReady(); }));
    // A request without form parts shows that the save went back to JSON once the photo was gone.
    EXPECT_TRUE(sentToEither("/channel-posts").back().parts.empty());
    EXPECT_EQ(lastSave()["media_urls"], Json::array());
}

TEST_F(ComposeTest, ASaveIsRefusedBeforeAnythingIsSent)
{
    scriptSuggestions(Json::array(), Json::array());
    struct Case
    {
        const char* name;
        // Changes a freshly opened page so that one rule is broken, which makes the refusal text
        // point to that rule.
        std::function<void(ComposeChannelPostPage*)> setUp;
        QString refusal;
    };
    const QString past = QStringLiteral("زمان ارسال باید در آینده باشد.");
    const Case cases[] = {
        {"body of spaces", [](ComposeChannelPostPage* p) { fill(p, QStringLiteral("   ")); },
         QStringLiteral("متن پست نمی\u200Cتواند خالی باشد.")},
        {"no target", [](ComposeChannelPostPage* p) { fill(p, QStringLiteral("x")); p->form()->telegram.tick->setChecked(false); },
         QStringLiteral("حداقل یک کانال مقصد (تلگرام یا بله) را انتخاب کنید.")},
        {"no Telegram chat", [](ComposeChannelPostPage* p) { fill(p, QStringLiteral("x"), QStringLiteral("  ")); },
         QStringLiteral("شناسه یا آیدی کانال تلگرام را وارد کنید.")},
        {"no Bale chat", [](ComposeChannelPostPage* p) { fill(p, QStringLiteral("x")); p->form()->bale.tick->setChecked(true); },
         QStringLiteral("شناسه یا آیدی کانال بله را وارد کنید.")},
        {"a link of another scheme",
         [](ComposeChannelPostPage* p) {
             fill(p, QStringLiteral("x"));
             p->form()->buttonType->setCurrentIndex(p->form()->buttonType->findData(QStringLiteral("custom")));
             emit p->form()->buttonType->activated(p->form()->buttonType->currentIndex());
             // Text and link are both filled in because a custom button without a link is dropped,
             // not refused; only a complete button gets its scheme checked.
             p->form()->buttonText->setText(QStringLiteral("b"));
             p->form()->buttonLink->setText(QStringLiteral("javascript:alert(1)"));
         },
         QStringLiteral("لینک دکمه باید با http://، https:// یا tg:// شروع شود.")},
        {"scheduled without a time", [](ComposeChannelPostPage* p) { fill(p, QStringLiteral("x")); p->setPublishNow(false); },
         QStringLiteral("تاریخ و ساعت ارسال را انتخاب کنید.")},
        {"scheduled in the past",
         [](ComposeChannelPostPage* p) { fill(p, QStringLiteral("x")); p->setSchedule(QDateTime::currentDateTime().addSecs(-60)); },
         past},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new page per row keeps the spoiled field of one row out of the next.
        ComposeChannelPostPage* page = open();
        c.setUp(page);
        test::run(page->save());
        EXPECT_EQ(lastSnack(), c.refusal);
        // The suggestion requests made on opening use a longer path and do not count here.
        EXPECT_TRUE(sentToEither("/channel-posts").empty());
        EXPECT_FALSE(closed->isReady());
    }
    // What the backend refuses is told and everything typed stays.
    ComposeChannelPostPage* page = open();
    fill(page, QStringLiteral("متن"));
    // The input passes the page's own checks, so this refusal comes from the server, once, and its
    // field message is what the user sees.
    primary->script("POST", "/channel-posts", Reply::validation("telegram_chat_id", "ربات در این کانال ادمین نیست."), 1);
    test::run(page->save());
    EXPECT_EQ(lastSnack(), QStringLiteral("ربات در این کانال ادمین نیست."));
    EXPECT_EQ(page->form()->body->toPlainText(), QStringLiteral("متن"));
    EXPECT_FALSE(closed->isReady());
    // Saving must be over after a failure too, so that the user can correct the form and save
    // again.
    EXPECT_FALSE(page->isSaving());
}

TEST_F(ComposeTest, TheScheduleGoesAsLocalTimeOrBackInUtc)
{
    struct Case
    {
        const char* name;
        QDateTime when;
        QString wire;
    };
    // A local time is written as it stands, without a zone. One with a zone or an offset goes out
    // in UTC with a Z: 18:30 at +03:30 becomes 15:00Z.
    const Case cases[] = {
        {"picked", QDateTime(QDate(2026, 1, 31), QTime(18, 30), Qt::LocalTime), QStringLiteral("2026-01-31T18:30:00.000")},
        {"read with a zone", QDateTime(QDate(2026, 1, 31), QTime(15, 0), Qt::UTC), QStringLiteral("2026-01-31T15:00:00.000Z")},
        {"read with an offset", *AppFormatters::tryParseDate(QStringLiteral("2026-01-31T18:30:00+03:30")),
         QStringLiteral("2026-01-31T15:00:00.000Z")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChannelPostDraft::scheduleWire(c.when), c.wire) << c.name;

    // The picker offers today to 90 days on, and opens on an hour from now or on the set time.
    const QDateTime now(QDate(2026, 5, 10), QTime(23, 30), Qt::LocalTime);
    // The current time is passed in, so the result does not hang on the clock. An hour after 23:30
    // is 00:30, so the opening day has to move from the 10th to the 11th along with the time.
    EXPECT_EQ(SchedulePicker::openingDay(std::nullopt, now), QDate(2026, 5, 11));
    EXPECT_EQ(SchedulePicker::openingTime(std::nullopt, now), QTime(0, 30));
    // A day three days back is raised to today.
    EXPECT_EQ(SchedulePicker::openingDay(now.addDays(-3), now), QDate(2026, 5, 10));
    // A day beyond the range is lowered to its last day, counted in seconds from now.
    EXPECT_EQ(SchedulePicker::openingDay(now.addDays(200), now), now.addSecs(SchedulePicker::rangeSeconds).date());
}

TEST_F(ComposeTest, AVerifiedChannelJoinsTheTopOfItsListOnce)
{
    // The channel verified below is already the second suggestion, so the case can tell moving an
    // entry from adding a duplicate.
    scriptSuggestions(Json::array({channel("@naghsh_gallery", "گالری"), channel("@handicraft_news")}), Json::array());
    ComposeChannelPostPage* page = open();
    // Empty: told on the dialog, nothing sent; then an unknown channel is refused there.
    auto adding = page->addChannel(QStringLiteral("telegram"));
    // The dialog is found while the addChannel task is still waiting for it; that task ends when
    // the dialog has been accepted.
    auto* dialog = openDialog<AddChannelDialog>(QStringLiteral("addChannelDialog"));
    ASSERT_NE(dialog, nullptr);
    dialog->field()->setText(QStringLiteral("   "));
    dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    EXPECT_EQ(dialog->errorLabel()->text(), QStringLiteral("شناسه کانال را وارد کنید"));
    EXPECT_TRUE(sentToEither("/channel-posts/verify-channel").empty());

    dialog->field()->setText(QStringLiteral(" @nobody "));
    dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    // Verifying takes a request, so the message is read after submitting has ended. A refusal
    // keeps the dialog open for another try.
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->isSubmitting(); }));
    EXPECT_EQ(dialog->errorLabel()->text(), QStringLiteral("کانال «@nobody» پیدا نشد یا ربات فروشگاه در آن عضو نیست."));
    EXPECT_TRUE(dialog->isVisible());

    // Typed with Persian digits, sent with ASCII ones, like a save.
    dialog->field()->setText(QStringLiteral("-۱۰۰۵۵۵۰۰۰۱۱۱۱"));
    dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return adding.isReady(); }));
    // The id typed with Persian digits is sent in ASCII, next to the platform that addChannel was
    // called with.
    EXPECT_EQ(sentToEither("/channel-posts/verify-channel").back().json(),
              (Json{{"platform", "telegram"}, {"chat_id", "-1005550001111"}}));
    const Json& list = page->suggestions(QStringLiteral("telegram"));
    // Still two entries: the reply to the numeric id names @handicraft_news, and the entry already
    // there goes to the top instead of being listed twice.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["username"], "@handicraft_news");
    EXPECT_EQ(list[1]["username"], "@naghsh_gallery");
    // The verified channel is also selected, and the text field follows, so a save would use it
    // right away.
    EXPECT_EQ(page->selection(QStringLiteral("telegram")), QStringLiteral("@handicraft_news"));
    EXPECT_EQ(page->form()->telegram.field->text(), QStringLiteral("@handicraft_news"));
    EXPECT_EQ(lastSnack(), QStringLiteral("کانال «اخبار صنایع\u200Cدستی» با موفقیت اضافه شد."));
}

TEST_F(ComposeTest, ThePreviewShowsTheTextAndTheButtonOfEitherPlatform)
{
    scriptSuggestions(Json::array(), Json::array());
    ComposeChannelPostPage* page = open();
    // The preview is opened before anything is typed, so an empty body shows the placeholder and
    // the later edits have to reach a preview that is already open.
    page->setPreview(true);
    ChannelPostPreview* preview = page->preview();
    EXPECT_TRUE(preview->textLabel()->text().contains(QStringLiteral("متن پست اینجا قرار می\u200Cگیرد...")));
    page->form()->body->setPlainText(QStringLiteral("<b>سلام</b>"));
    // Typed text shows as typed, never as markup.
    EXPECT_TRUE(preview->textLabel()->text().contains(QStringLiteral("&lt;b&gt;سلام&lt;/b&gt;")));
    // The button comes from the default type of a new post without a product, which opens the
    // shop's bot.
    EXPECT_EQ(preview->buttonBar()->text(), QStringLiteral("🏪 ورود به ربات فروشگاه"));
    EXPECT_EQ(preview->platform(), QStringLiteral("telegram"));
    preview->baleButton()->click();
    // Switching the platform changes the preview alone; it does not tick Bale as a target.
    EXPECT_EQ(preview->platform(), QStringLiteral("bale"));
    page->form()->buttonType->setCurrentIndex(page->form()->buttonType->findData(QStringLiteral("none")));
    emit page->form()->buttonType->activated(page->form()->buttonType->currentIndex());
    // The type "none" hides the button bar while the preview stays open.
    EXPECT_TRUE(preview->buttonBar()->isHidden());
    preview->backButton()->click();
    EXPECT_FALSE(page->isPreview());
}
