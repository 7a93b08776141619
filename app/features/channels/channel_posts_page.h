#pragma once

#include "core/widgets/app_page.h"

#include <QStringList>

class QMenu;
class QPushButton;
class QTabBar;

namespace orvanta {
class RecordListView;
class SessionState;
} // namespace orvanta

namespace orvanta::channels {

class ChannelPostRowDelegate;
class ThumbnailCache;

// The store's posts to its Telegram and Bale channels in four tabs by status
// (the first page of each): start a post, open one in the composer, publish
// it at once, cancel its schedule or delete it.
class ChannelPostsPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChannelPostsPage)

public:
    // The tab values in order: "all", "scheduled", "published", "draft".
    static const QStringList& tabValues();

    ChannelPostsPage(SessionState& session, const QString& initialTab, QWidget* parent = nullptr);
    ~ChannelPostsPage() override;

    QString currentTab() const;
    void selectTab(const QString& value);
    const Json& posts() const { return m_posts; }

    // The entries a post's menu offers, by the post's status.
    void fillMenu(QMenu& menu, const Json& post);
    OwnedTask<> openComposer(std::optional<Json> post);
    OwnedTask<> publishNow(Json post);
    OwnedTask<> cancelSchedule(Json post);
    OwnedTask<> deletePost(Json post);

    QTabBar* tabs() const { return m_tabs; }
    RecordListView* list() const { return m_list; }
    QPushButton* newPostButton() const { return m_fab; }

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    void onActivated(int row);

    SessionState& m_session;
    Json m_posts = Json::array();
    QTabBar* m_tabs;
    RecordListView* m_list;
    ChannelPostRowDelegate* m_delegate;
    ThumbnailCache* m_thumbnails;
    QPushButton* m_fab;
    QPoint m_press{-1, -1};
};

} // namespace orvanta::channels
