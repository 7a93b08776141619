// Sending in a chat: text and media shown at once and replaced by the
// server's copy, what a failure puts back, what a lost answer turns out to
// be, and the photos the picker lets through.
#include "features/inbox/chat_composer.h"
#include "features/inbox/chat_message_delegate.h"
#include "inbox_fixture.h"

#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/widgets/instagram_media_sheet.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/page_poll.h"
#include "engine/engine.h"
#include "inbox_data.h"
#include "support/images.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <mutex>

using namespace orvanta;
using namespace orvanta::inbox;
using devserver::Reply;

namespace {

class ChatSendingTest : public test::ChatTest
{
protected:
    static bool hasTemporary(const InboxChatPanel* panel)
    {
        for (const qint64 id : messageIds(panel))
            if (id < 0)
                return true;
        return false;
    }

    static const devserver::RecordedRequest::Part* part(const devserver::RecordedRequest& request, const std::string& name)
    {
        for (const auto& p : request.parts)
            if (p.name == name)
                return &p;
        return nullptr;
    }

    // A text message by its body, a media message by its file's name.
    static bool isCopy(const Json& message, const std::string& key)
    {
        const Json& meta = message.value("meta", Json());
        return message.value("direction", Json()) == "outbound"
            && (message.value("body", Json()) == key || (meta.is_object() && meta.value("filename", Json()) == key));
    }

    int storedCopies(long long chat, const std::string& key) const
    {
        std::lock_guard lock(primary->mutex());
        const Json* conversation = devserver::inbox::find(*primary, 2, chat);
        int copies = 0;
        if (conversation)
            for (const Json& message : (*conversation)["messages"])
                copies += isCopy(message, key);
        return copies;
    }

    static int shownCopies(const InboxChatPanel* panel, const std::string& key)
    {
        int copies = 0;
        for (const Json& message : panel->messages())
            copies += isCopy(message, key);
        return copies;
    }
};

TEST_F(ChatSendingTest, ATextShowsAtOnceAndTakesTheServersId)
{
    InboxChatPanel* panel = openChat(301);
    const auto held = primary->hold("POST", "/conversations/301/messages");
    panel->composer()->field()->setPlainText(QStringLiteral("  ارسال امروز  "));
    panel->composer()->sendButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return held->arrived() == 1; }));
    // Shown, the box cleared, everything that writes disabled meanwhile.
    EXPECT_LT(messageIds(panel).back(), 0);
    EXPECT_EQ(panel->messages().back()["body"], "ارسال امروز");
    EXPECT_TRUE(panel->composer()->text().isEmpty());
    EXPECT_FALSE(panel->composer()->sendButton()->isEnabled());
    EXPECT_FALSE(panel->ticketButton()->isEnabled());
    held->release();
    ASSERT_TRUE(test::waitUntil([&] { return changes == 1; }));
    EXPECT_FALSE(hasTemporary(panel));
    EXPECT_GT(messageIds(panel).back(), 0);
    EXPECT_EQ(panel->messages().back()["direction"], "outbound");
    const auto asked = sent("/conversations/301/messages", "POST");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].json(), (Json{{"body", "ارسال امروز"}}));
    EXPECT_TRUE(panel->composer()->sendButton()->isEnabled());
}

TEST_F(ChatSendingTest, AFailedSendPutsTheTextBackUnlessSomethingNewWasTyped)
{
    InboxChatPanel* panel = openChat(301);
    const int shown = int(panel->messages().size());
    scriptEither("POST", "/conversations/301/messages", Reply::error(422, "پنجره بسته است"), 1);
    panel->composer()->field()->setPlainText(QStringLiteral("سلام"));
    test::run(panel->sendFromReplyBox());
    EXPECT_EQ(int(panel->messages().size()), shown);
    EXPECT_EQ(panel->composer()->text(), QStringLiteral("سلام"));
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("پنجره بسته است"));
    EXPECT_EQ(changes, 0);

    // Typed while the send was on its way: the new text stays.
    const auto held = primary->hold("POST", "/conversations/301/messages");
    scriptEither("POST", "/conversations/301/messages", Reply::error(500, "خطا"), 1);
    launch(panel, panel->sendFromReplyBox());
    ASSERT_TRUE(test::waitUntil([&] { return held->arrived() == 1; }));
    panel->composer()->setText(QStringLiteral("متن تازه"));
    held->release();
    ASSERT_TRUE(test::waitUntil([&] { return !panel->actions().isBusy(); }));
    EXPECT_EQ(panel->composer()->text(), QStringLiteral("متن تازه"));

    // A text another control sends leaves the reply box alone, sent or not.
    panel->composer()->setText(QStringLiteral("پیش‌نویس من"));
    test::run(panel->sendText(QStringLiteral("لینک محصول"), false));
    EXPECT_EQ(panel->composer()->text(), QStringLiteral("پیش‌نویس من"));
    EXPECT_EQ(panel->messages().back()["body"], "لینک محصول");
    // A blank text sends nothing.
    clearSent();
    test::run(panel->sendText(QStringLiteral(" \n "), true));
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(sent("/conversations/301/messages", "POST").empty());
}

TEST_F(ChatSendingTest, AnAnswerWithoutAnIdReloadsTheChat)
{
    InboxChatPanel* panel = openChat(301);
    clearSent();
    scriptEither("POST", "/conversations/301/messages", Reply::json(Json{{"data", Json{{"body", "x"}}}}), 1);
    test::run(panel->sendText(QStringLiteral("سلام"), true));
    EXPECT_EQ(sent("/conversations/301/messages").size(), 1u);
    EXPECT_FALSE(hasTemporary(panel));
    EXPECT_EQ(changes, 1);
}

TEST_F(ChatSendingTest, TheServersCopyBroughtByAPollIsShownOnce)
{
    InboxChatPanel* panel = openChat(301);
    const Json copy{{"id", 880001}, {"direction", "outbound"}, {"type", "text"}, {"body", "یک بار"}, {"sent_at", "2026-12-14T10:00:00.000Z"}};
    const auto held = primary->hold("POST", "/conversations/301/messages");
    scriptEither("POST", "/conversations/301/messages", Reply::json(Json{{"data", copy}}, 201), 1);
    scriptEither("GET", "/conversations/301/messages", test::listReply(Json::array({copy})), 1);
    launch(panel, panel->sendText(QStringLiteral("یک بار"), true));
    ASSERT_TRUE(test::waitUntil([&] { return held->arrived() == 1; }));
    // A poll already on its way when the send began brings the copy first.
    test::run(panel->poll()->pollNow(true));
    ASSERT_TRUE(messageIds(panel).contains(880001));
    held->release();
    ASSERT_TRUE(test::waitUntil([&] { return !panel->actions().isBusy() && changes >= 1; }));
    EXPECT_EQ(messageIds(panel).count(880001), 1);
    EXPECT_FALSE(hasTemporary(panel));
}

TEST_F(ChatSendingTest, MediaGoesWithItsCaptionAndTheCaptionIsFetchedAtOnce)
{
    InboxChatPanel* panel = openChat(302);
    panel->setPendingMedia(PickedInstagramMedia{test::pngBytes(), QStringLiteral("a.png"), QStringLiteral("image")});
    EXPECT_TRUE(panel->composer()->mediaStrip()->isVisibleTo(panel));
    EXPECT_EQ(panel->composer()->mediaText()->text(), QStringLiteral("تصویر آماده ارسال"));
    panel->composer()->setText(QStringLiteral(" این رنگ "));
    const auto held = primary->hold("POST", "/conversations/302/media");
    launch(panel, panel->sendFromReplyBox());
    ASSERT_TRUE(test::waitUntil([&] { return held->arrived() == 1; }));
    // The picked picture shows until the server's copy comes.
    const qint64 temporary = messageIds(panel).back();
    EXPECT_LT(temporary, 0);
    EXPECT_TRUE(panel->bubbles()->hasLocalPreview(temporary));
    EXPECT_FALSE(panel->composer()->mediaStrip()->isVisibleTo(panel));
    const auto posted = sent("/conversations/302/media", "POST");
    clearSent();
    held->release();
    // Told twice, as a poll that found messages and as a send.
    ASSERT_TRUE(test::waitUntil([&] { return changes == 2; }));
    ASSERT_EQ(posted.size(), 1u);
    ASSERT_TRUE(part(posted[0], "file"));
    EXPECT_EQ(part(posted[0], "file")->filename, "a.png");
    ASSERT_TRUE(part(posted[0], "caption"));
    EXPECT_EQ(part(posted[0], "caption")->content, "این رنگ");
    // The caption's own message was fetched right after.
    EXPECT_EQ(sent("/conversations/302/messages").size(), 1u);
    EXPECT_EQ(panel->messages().back()["body"], "این رنگ");
    EXPECT_FALSE(panel->bubbles()->hasLocalPreview(temporary));
    EXPECT_FALSE(hasTemporary(panel));
}

TEST_F(ChatSendingTest, MediaWithoutACaptionSendsNoCaptionAndFetchesNothing)
{
    InboxChatPanel* panel = openChat(302);
    panel->setPendingMedia(PickedInstagramMedia{"OggS", QString(), QStringLiteral("audio")});
    clearSent();
    test::run(panel->sendFromReplyBox());
    const auto posted = sent("/conversations/302/media", "POST");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_FALSE(part(posted[0], "caption"));
    EXPECT_EQ(part(posted[0], "file")->filename, "voice.m4a");
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(sent("/conversations/302/messages").empty());
    EXPECT_EQ(panel->messages().back()["type"], "audio");
}

TEST_F(ChatSendingTest, AFailedMediaSendPutsTheMediaAndCaptionBack)
{
    InboxChatPanel* panel = openChat(302);
    const int shown = int(panel->messages().size());
    const PickedInstagramMedia media{test::pngBytes(), QStringLiteral("a.png"), QStringLiteral("image")};
    panel->setPendingMedia(media);
    panel->composer()->setText(QStringLiteral("کپشن"));
    scriptEither("POST", "/conversations/302/media", Reply::validation("file", "حجم فایل حداکثر ۲۵ مگابایت است."), 1);
    test::run(panel->sendFromReplyBox());
    EXPECT_EQ(int(panel->messages().size()), shown);
    ASSERT_TRUE(panel->pendingMedia());
    EXPECT_EQ(panel->pendingMedia()->filename, QStringLiteral("a.png"));
    EXPECT_EQ(panel->composer()->text(), QStringLiteral("کپشن"));
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("حجم فایل حداکثر ۲۵ مگابایت است."));
    // Dropping the media keeps the caption as plain text.
    panel->composer()->clearMediaButton()->click();
    EXPECT_FALSE(panel->pendingMedia());
    EXPECT_EQ(panel->composer()->text(), QStringLiteral("کپشن"));
}

// The answer of a send lost on the way: the chat is read again, and what
// arrived stays sent while what did not comes back to the box. Never both;
// what cannot be told (the chat unreadable, or a picture, which carries
// nothing of the file, beside another) is not shown as sent: it stays in the
// box, and sent again it is looked for first, or asked about when the chat
// still cannot tell.
TEST_F(ChatSendingTest, ASendWhoseAnswerWasLostIsNeverBothShownAndOfferedAgain)
{
    const QString notArrived = PageActions::notArrivedText();
    struct Case
    {
        const char* what;
        bool media;
        Reply post;
        bool readsFail; // the chat cannot be read again either
        bool namelessPhotoMeanwhile;
        int stored;
        bool shown;
        bool arrived; // told as sent
        QString told;
        bool asksAgain = false; // sent again, the chat still cannot tell
    };
    const QString photoNotKnown = QStringLiteral("معلوم نیست تصویر رسید یا نه؛ پیش از ارسال دوباره، گفتگو را بروزرسانی کنید.");
    const Case cases[] = {
        {"a text that landed", false, Reply::answerLost(), false, false, 1, true, true, QStringLiteral("پیام ارسال شد")},
        {"a text that did not", false, Reply{.drop = true}, false, false, 0, false, false, QStringLiteral("پیام ارسال نشد: ") + notArrived},
        {"a text that landed, the chat unreadable", false, Reply::answerLost(), true, false, 1, false, false,
         QStringLiteral("معلوم نیست پیام رسید یا نه؛ پیش از ارسال دوباره، گفتگو را بروزرسانی کنید.")},
        {"a photo that landed", true, Reply::answerLost(), false, false, 1, true, false, photoNotKnown, true},
        {"a photo that did not", true, Reply{.drop = true}, false, false, 0, false, false, QStringLiteral("تصویر ارسال نشد: ") + notArrived},
        {"a photo that did not, another nameless picture sent meanwhile", true, Reply{.drop = true}, false, true, 0, false, false,
         photoNotKnown, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        const long long chat = c.media ? 302 : 301;
        const std::string chatPath = "/conversations/" + std::to_string(chat);
        const std::string path = chatPath + (c.media ? "/media" : "/messages");
        const QString typed = QStringLiteral("پیام شماره %1").arg(n);
        const QString file = QStringLiteral("receipt-%1.png").arg(n);
        const std::string key = (c.media ? file : typed).toStdString();
        InboxChatPanel* panel = openChat(chat);
        changes = 0;
        dismissSnacks();
        scriptEither("POST", path, c.post, 1);
        if (c.readsFail)
            for (const std::string& read : {chatPath, chatPath + "/messages"})
                scriptEither("GET", read, Reply::error(500, "خطا"));
        if (c.media)
            panel->setPendingMedia(PickedInstagramMedia{test::pngBytes(), file, QStringLiteral("image")});
        panel->composer()->setText(typed);
        const auto held = primary->hold("POST", path);
        launch(panel, panel->sendFromReplyBox());
        ASSERT_TRUE(test::waitUntil([&] { return held->arrived() == 1; }));
        if (c.namelessPhotoMeanwhile) {
            // Sent from elsewhere while this one was on its way: a picture whose name the server did not keep.
            std::lock_guard lock(primary->mutex());
            devserver::inbox::append(*primary, *devserver::inbox::find(*primary, 2, chat), "outbound", "image", "تصویر",
                                     Json{{"url", "http://127.0.0.1/other.jpg"}});
        }
        held->release();
        ASSERT_TRUE(test::waitUntil([&] { return !panel->actions().isBusy(); }));
        ASSERT_TRUE(waitForIdle());
        primary->clearScripts();
        fallback->clearScripts();

        EXPECT_EQ(storedCopies(chat, key), c.stored);
        EXPECT_EQ(shownCopies(panel, key), c.shown ? 1 : 0);
        EXPECT_FALSE(hasTemporary(panel));
        EXPECT_EQ(snackBars->lastShown(), c.told);
        if (c.arrived) {
            // Neither given back to the box nor sent again from it.
            EXPECT_TRUE(panel->composer()->text().isEmpty());
            EXPECT_FALSE(panel->pendingMedia());
            // The list hears of what arrived (the media's caption comes as a message of its own).
            EXPECT_GE(changes, 1);
            clearSent();
            panel->composer()->sendButton()->click();
            ASSERT_TRUE(waitForIdle());
            EXPECT_TRUE(sentToEither("POST", path).empty());
            EXPECT_EQ(storedCopies(chat, key), c.stored);
            continue;
        }
        // What was typed (and picked) stays in the box.
        EXPECT_EQ(panel->composer()->text(), typed);
        if (c.media) {
            ASSERT_TRUE(panel->pendingMedia());
            EXPECT_EQ(panel->pendingMedia()->filename, file);
        }
        EXPECT_EQ(changes, 0);
        if (c.told.startsWith(QStringLiteral("معلوم نیست"))) {
            // Sent again: looked for first, never a second copy without asking.
            clearSent();
            panel->composer()->sendButton()->click();
            QDialog* asked = nullptr;
            ASSERT_TRUE(test::waitUntil([&] {
                for (QDialog* dialog : panel->window()->findChildren<QDialog*>(QStringLiteral("sendAgainDialog")))
                    asked = dialog->isVisible() ? dialog : asked;
                return asked != nullptr || !panel->actions().isBusy();
            }));
            EXPECT_EQ(asked != nullptr, c.asksAgain);
            if (asked)
                asked->reject();
            ASSERT_TRUE(test::waitUntil([&] { return !panel->actions().isBusy(); }));
            ASSERT_TRUE(waitForIdle());
            EXPECT_TRUE(sentToEither("POST", path).empty());
            EXPECT_EQ(storedCopies(chat, key), c.stored);
        }
    }
}

// The same text typed again while its first send is not known to have
// arrived is looked for before it goes: found, it is not sent a second time.
TEST_F(ChatSendingTest, TheSameTextAgainAfterAnUnknownSendIsLookedForFirst)
{
    InboxChatPanel* panel = openChat(301);
    const QString typed = QStringLiteral("ارسال امروز");
    scriptEither("POST", "/conversations/301/messages", Reply::answerLost(), 1);
    scriptEither("GET", "/conversations/301/messages", Reply::error(500, "خطا"));
    scriptEither("GET", "/conversations/301", Reply::error(500, "خطا"));
    panel->composer()->setText(typed);
    test::run(panel->sendFromReplyBox());
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(storedCopies(301, typed.toStdString()), 1);
    EXPECT_EQ(panel->composer()->text(), typed) << "kept while it is not known";

    primary->clearScripts();
    fallback->clearScripts();
    clearSent();
    panel->composer()->setText(typed);
    test::run(panel->sendFromReplyBox());
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(sentToEither("POST", "/conversations/301/messages").empty());
    EXPECT_EQ(storedCopies(301, typed.toStdString()), 1);
    EXPECT_EQ(shownCopies(panel, typed.toStdString()), 1);
}

// Leaving the chat while a send is on its way does not lose it: what became
// of it is still told in the window (a refusal as any failed send is), and
// what landed stays stored once.
TEST_F(ChatSendingTest, ASendThatEndsAfterTheChatWasLeftIsStillTold)
{
    struct Case
    {
        const char* what;
        std::optional<Reply> answer;
        int stored;
        QString told;
    };
    const Case cases[] = {
        {"refused", Reply::error(422, "پنجره پاسخ بسته شده است"), 0, QStringLiteral("پنجره پاسخ بسته شده است")},
        {"its answer lost, found", Reply::answerLost(), 1, QStringLiteral("پیام ارسال شد")},
        {"sent", std::nullopt, 1, QString()},
    };
    show(new QWidget);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string typed = "پس از رفتن " + std::to_string(++n);
        QPointer<ConversationDetailPage> page = new ConversationDetailPage(*session, 301);
        navigator->push(page);
        ASSERT_TRUE(test::waitUntil([&] { return page->panel()->state().hasContent(); }));
        ASSERT_TRUE(waitForIdle());
        dismissSnacks();
        if (c.answer)
            scriptEither("POST", "/conversations/301/messages", *c.answer, 1);
        const auto held = primary->hold("POST", "/conversations/301/messages");
        page->panel()->composer()->setText(QString::fromStdString(typed));
        page->panel()->composer()->sendButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return held->arrived() == 1; }));
        navigator->pop();
        ASSERT_TRUE(test::waitUntil([&] { return page.isNull(); }));
        held->release();
        ASSERT_TRUE(test::waitUntil([&] { return !root->findChild<InboxChatPanel*>(); }));
        ASSERT_TRUE(waitForIdle());
        EXPECT_EQ(storedCopies(301, typed), c.stored);
        if (!c.told.isEmpty())
            EXPECT_EQ(snackBars->lastShown(), c.told);
        primary->clearScripts();
        fallback->clearScripts();
    }
}

// A picked photo is measured before it is read and must be a picture; a
// refusal names the file and leaves nothing waiting to be sent.
TEST_F(ChatSendingTest, APickedPhotoIsMeasuredFirstAndMustBeAPicture)
{
    QTemporaryDir dir;
    const auto write = [&dir](const QString& name, const QByteArray& bytes, qint64 size) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Sparse: as large as asked without writing it all.
        if (size > bytes.size())
            EXPECT_TRUE(file.resize(size));
        return file.fileName();
    };
    QImage shot(64, 48, QImage::Format_RGB32);
    shot.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    shot.save(&buffer, "PNG");

    struct Case
    {
        const char* what;
        QString path;
        QString told; // empty: taken as the photo to send
    };
    const Case cases[] = {
        {"text named as a photo", write(QStringLiteral("notes.jpg"), "just some words", 0),
         QStringLiteral("فایل «notes.jpg» عکس نیست یا خراب است.")},
        {"an empty file", write(QStringLiteral("empty.jpg"), {}, 0), QStringLiteral("فایل «empty.jpg» خالی است.")},
        {"a 400 MB file", write(QStringLiteral("huge.jpg"), "\xFF\xD8", 400LL * 1024 * 1024),
         QStringLiteral("حجم عکس «huge.jpg» بیشتر از ۲۰ مگابایت است.")},
        {"a photo", write(QStringLiteral("shot.png"), png, 0), {}},
    };
    QString picked;
    engine::Engine engine;
    engine.setMethodHandler(QStringLiteral("orvanta/file_selector"), [&picked](QString, QVariant) -> QCoro::Task<QVariant> { co_return picked; });
    InboxChatPanel* panel = openChat(302);
    QPointer<InstagramMediaSheet> previous;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        picked = c.path;
        dismissSnacks();
        panel->clearPendingMedia();
        launch(panel, panel->pickMedia());
        InstagramMediaSheet* sheet = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            for (InstagramMediaSheet* open : root->findChildren<InstagramMediaSheet*>())
                if (open->isVisible() && open != previous)
                    sheet = open;
            return sheet != nullptr;
        }));
        previous = sheet;
        sheet->choice(QStringLiteral("image"))->click();
        ASSERT_TRUE(test::waitUntil([&] { return !panel->actions().isBusy(); }));
        if (!c.told.isEmpty()) {
            EXPECT_FALSE(panel->pendingMedia());
            EXPECT_FALSE(panel->composer()->mediaStrip()->isVisibleTo(panel));
            EXPECT_EQ(snackBars->lastShown(), c.told);
            continue;
        }
        ASSERT_TRUE(panel->pendingMedia());
        EXPECT_EQ(panel->pendingMedia()->filename, QStringLiteral("shot.jpg"));
        EXPECT_TRUE(panel->pendingMedia()->bytes.startsWith("\xFF\xD8"));
        EXPECT_EQ(panel->composer()->mediaText()->text(), QStringLiteral("تصویر آماده ارسال"));
    }
}

} // namespace
