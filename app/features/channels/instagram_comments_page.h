#pragma once

#include "core/widgets/app_page.h"

#include <optional>

class QFrame;
class QHBoxLayout;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace orvanta {
class AppEmptyState;
class RecordListView;
class SessionState;
} // namespace orvanta

namespace orvanta::channels {

class InstagramMediaCommentsPanel;
class InstagramPostRowDelegate;

// "Manual comment replies": the account's recent posts; on a desktop-wide
// window the chosen post's comments stand beside the list, on narrower ones
// choosing a post opens a page of its comments.
class InstagramCommentsPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstagramCommentsPage)

public:
    explicit InstagramCommentsPage(SessionState& session);
    ~InstagramCommentsPage() override;

    // A post's caption for the list: "No caption" when blank, else cut after `limit` characters.
    static QString captionLine(const Json& post, int limit);

    const Json& posts() const { return m_posts; }
    const std::optional<QString>& selectedId() const { return m_selectedId; }
    bool isSplit() const { return m_split; }
    RecordListView* postList() const { return m_list; }
    QPushButton* loadMoreButton() const { return m_loadMore; }
    InstagramMediaCommentsPanel* panel() const { return m_panel; }
    QWidget* selectHint() const;

    OwnedTask<> openPost(int row);
    OwnedTask<> loadMore();

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<Json> fetch(int page);
    void applyWidth();
    void showPanel();

    SessionState& m_session;
    Json m_posts = Json::array();
    QString m_after;
    std::optional<QString> m_selectedId;
    bool m_split = false;
    bool m_widthApplied = false;
    QToolButton* m_refresh;
    QFrame* m_frame;
    QWidget* m_listColumn;
    RecordListView* m_list;
    InstagramPostRowDelegate* m_delegate;
    QPushButton* m_loadMore;
    QFrame* m_divider;
    QStackedWidget* m_side;
    AppEmptyState* m_empty;
    InstagramMediaCommentsPanel* m_panel = nullptr;
};

// The comments of one post on a page of its own (narrow windows).
class InstagramMediaCommentsPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstagramMediaCommentsPage)

public:
    InstagramMediaCommentsPage(SessionState& session, const QString& mediaId, std::optional<QString> caption, std::optional<QString> thumbUrl);

    InstagramMediaCommentsPanel* panel() const { return m_panel; }

private:
    InstagramMediaCommentsPanel* m_panel;
};

} // namespace orvanta::channels
