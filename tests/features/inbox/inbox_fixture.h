#pragma once

#include "core/timings.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "support/page_fixture.h"

#include <QDialog>

namespace orvanta::test {

// The owner signed in on the Instagram store (store 2) of the local
// backend. Polls wait an hour unless a test asks for one: each test runs the
// polls it checks.
class InboxTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        signIn();
        selectStore(2);
    }

    static std::map<QString, QString> queryOf(const devserver::RecordedRequest& request)
    {
        std::map<QString, QString> query;
        for (const auto& [key, value] : request.query)
            query[QString::fromStdString(key)] = QString::fromStdString(value);
        return query;
    }

    // What reached either server for the path.
    std::vector<devserver::RecordedRequest> sent(const std::string& path, const std::string& method = "GET") const
    {
        std::vector<devserver::RecordedRequest> all;
        for (const devserver::DevServer* server : {primary.get(), fallback.get()})
            for (const auto& request : server->requestsTo(path))
                if (request.method == method)
                    all.push_back(request);
        return all;
    }

    void clearSent()
    {
        primary->clearRequests();
        fallback->clearRequests();
    }

    // The snack bar on screen goes, so the next message shows at once.
    void dismissSnacks()
    {
        snackBars->clearQueue();
        snackBars->hideCurrent();
    }

    // Waits for the dialog of that name to open and answers it.
    bool answerDialog(const QString& name, bool accept = true)
    {
        QDialog* dialog = nullptr;
        if (!waitUntil([&] {
                dialog = root->findChild<QDialog*>(name);
                return dialog && dialog->isVisible();
            }))
            return false;
        accept ? dialog->accept() : dialog->reject();
        return true;
    }

    ScopedTimings polls{AppTimings{.apiHedge = std::chrono::seconds(10),
                                   .apiAttemptLimit = std::chrono::seconds(10),
                                   .inboxListPoll = std::chrono::hours(1),
                                   .chatPoll = std::chrono::hours(1)}};
};

// A conversation record as the list sends it.
inline Json conversationRecord(qint64 id, const char* at, int unread = 0, const char* name = "مشتری نمونه", bool canReply = true)
{
    return Json{{"id", id},
                {"channel", "instagram"},
                {"customer", Json{{"id", 100 + id}, {"name", name}, {"username", "user" + std::to_string(id)}, {"profile_pic", nullptr}}},
                {"unread_count", unread},
                {"can_reply", canReply},
                {"preview", "پیام " + std::to_string(id)},
                {"last_message_at", at},
                {"automation_paused", false},
                {"self_serve_checkout", nullptr}};
}

inline devserver::Reply listReply(Json rows)
{
    return devserver::Reply::json(Json{{"data", std::move(rows)}});
}

} // namespace orvanta::test

#include "features/inbox/inbox_chat_panel.h"

namespace orvanta::test {

// One chat of the Instagram store, beside the list (embedded) unless asked.
class ChatTest : public InboxTest
{
protected:
    inbox::InboxChatPanel* openChat(qint64 id, std::optional<InboxSettings> settings = std::nullopt, bool embedded = true)
    {
        inbox::InboxChatPanel::Callbacks callbacks;
        callbacks.onChanged = [this] { ++changes; };
        callbacks.onDeleted = [this] { ++deletions; };
        auto* panel = new inbox::InboxChatPanel(*session, id, std::move(settings), embedded, std::move(callbacks));
        show(panel);
        EXPECT_TRUE(waitUntil([panel] { return !panel->state().isFetching() && !panel->state().isLoading(); }));
        // The pending reply is asked for once the chat loaded.
        EXPECT_TRUE(waitForIdle());
        return panel;
    }

    // The id of every message shown, oldest first.
    static QList<qint64> messageIds(const inbox::InboxChatPanel* panel)
    {
        QList<qint64> ids;
        for (const Json& message : panel->messages())
            ids << message["id"].get<qint64>();
        return ids;
    }

    int changes = 0;
    int deletions = 0;
};

inline Json chatRecord(const char* channel, Json canReply, Json name = "ریحانه")
{
    Json record{{"id", 303},
                {"channel", channel},
                {"customer", Json{{"id", 21}, {"name", std::move(name)}, {"username", "reyhaneh"}, {"profile_pic", nullptr}, {"phone", "0912"}}},
                {"unread_count", 0},
                {"preview", ""},
                {"last_message_at", "2026-12-14T10:00:00.000Z"},
                {"automation_paused", false},
                {"self_serve_checkout", nullptr}};
    if (!canReply.is_null())
        record["can_reply"] = std::move(canReply);
    return record;
}

} // namespace orvanta::test

#include "features/inbox/inbox_page.h"

namespace orvanta::test {

// The inbox page of the Instagram store, loaded.
class InboxPageBase : public InboxTest
{
protected:
    inbox::InboxPage* open(std::optional<QString> filter = std::nullopt, bool embedded = true)
    {
        auto* page = show(new inbox::InboxPage(*session, embedded, std::move(filter)));
        EXPECT_TRUE(waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); }));
        return page;
    }

    static QList<qint64> ids(const Json& rows)
    {
        QList<qint64> list;
        for (const Json& row : rows)
            list << row["id"].get<qint64>();
        return list;
    }
};

} // namespace orvanta::test
