#pragma once

#include "core/async/owned_task.h"
#include "core/inbox/inbox_settings.h"
#include "core/json.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace orvanta {
class PageActions;
class PageState;
class RecordListView;
class SessionState;
} // namespace orvanta

namespace orvanta::channels {

class InstagramCommentComposer;
class InstagramCommentRowDelegate;

// What a comment shows and who it came from.
namespace instagram_comment {
// "@" and the author's name, or "Unknown user".
QString author(const Json& comment);
// The author's name without "@", or none.
std::optional<QString> username(const Json& comment);
// The author's id ("from" → "id"), or none.
std::optional<QString> fromId(const Json& comment);
// Each comment, then its replies (objects only) marked as indented.
Json flatten(const Json& comments);
// The body of a reply to a comment.
Json replyBody(const Json& comment, const QString& message, const QString& mode);
} // namespace instagram_comment

// The comments of one post, with their replies, answered by hand: beside the
// post list the chosen comment's composer opens under the list; on its own
// page the composer opens in a sheet. A private reply offers to open the chat.
class InstagramMediaCommentsPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstagramMediaCommentsPanel)

public:
    InstagramMediaCommentsPanel(SessionState& session, QString mediaId, std::optional<QString> caption, std::optional<QString> thumbUrl,
                                bool inSplitView, QWidget* parent = nullptr);
    ~InstagramMediaCommentsPanel() override;

    const QString& mediaId() const { return m_mediaId; }
    const Json& comments() const { return m_comments; }
    const std::optional<InboxSettings>& settings() const { return m_settings; }
    std::optional<QString> selectedId() const;
    PageState& state() const { return *m_state; }
    // The panel's writes (the replies): a refused one keeps the composer and its text; one whose outcome is unknown is looked for.
    PageActions& actions() const { return *m_actions; }
    RecordListView* list() const { return m_list; }
    InstagramCommentComposer* composer() const { return m_composer; }
    QPushButton* loadMoreButton() const { return m_loadMore; }
    QLabel* hint() const { return m_hint; }

    // Fresh: the selection and its composer go too.
    OwnedTask<> load(bool fresh = true);
    OwnedTask<> loadMore();
    OwnedTask<> openComment(int row);
    // Sends a reply; whether it went out (then the composer is done with it).
    // One whose answer was lost is looked for under the comment first; false
    // when it was refused, did not arrive, or is not known yet: the composer
    // stays with its text, and sending it again looks again before it goes.
    OwnedTask<bool> sendReply(Json comment, QString message, QString mode);
    OwnedTask<std::optional<QString>> suggestAiDraft(QString commentText, QString mode);

    OwnedTask<> editQuickReplies();

private:
    OwnedTask<> loadSettings();
    OwnedTask<> openComposerSheet(Json comment);
    InstagramCommentComposer* makeComposer(const Json& comment, bool inlineForm, std::function<void()> onCancel,
                                           std::function<void()> afterSent);
    void render();
    void keepSelectedInView();
    void showComposer(const std::optional<Json>& comment);
    void tell(const QString& text);
    void announceSent(const Json& answer, const QString& mode);
    QCoro::Task<Json> fetch(int page);

    SessionState& m_session;
    const QString m_mediaId;
    const bool m_inSplitView;
    PageState* m_state;
    PageState* m_settingsState;
    PageState* m_draftState;
    PageActions* m_actions;
    Json m_comments = Json::array();
    QString m_after;
    std::optional<Json> m_selected;
    std::optional<InboxSettings> m_settings;

    RecordListView* m_list;
    InstagramCommentRowDelegate* m_delegate;
    QPushButton* m_loadMore;
    QLabel* m_hint;
    QVBoxLayout* m_composerArea;
    InstagramCommentComposer* m_composer = nullptr;
};

} // namespace orvanta::channels
