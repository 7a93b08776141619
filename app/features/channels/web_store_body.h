#pragma once

#include "core/widgets/onboarding_tours.h"
#include "features/channels/channels_hub_data.h"

#include <QWidget>

class QScrollArea;
class QStackedWidget;
class QTabBar;

namespace orvanta {
class PageActions;
class SessionState;
} // namespace orvanta

namespace orvanta::channels {

class SyncLogSection;
class WebStoreIntegrationsSection;
class WordpressPluginTab;

// The web store's body: the WordPress / WooCommerce tab and the shop
// builders' tab, each a scrolling column of its own. Built once for the
// page's life, so the tab, the typed key name and the builders' fields
// survive the hub's reloads.
class WebStoreBody final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebStoreBody)

public:
    WebStoreBody(SessionState& session, PageActions& actions, const ChannelsOnboardingKeys& keys,
                 QWidget* parent = nullptr);

    // What a load of the hub found; later loads also reload the builders.
    void setData(const ChannelsHubData& data, bool reloadBuilders);

    QTabBar* tabs() const { return m_tabs; }
    void showTab(int index);
    WordpressPluginTab* pluginTab() const { return m_plugin; }
    WebStoreIntegrationsSection* integrations() const { return m_integrations; }
    SyncLogSection* builderLogs() const { return m_builderLogs; }
    QScrollArea* pluginScroll() const { return m_pluginScroll; }
    QScrollArea* buildersScroll() const { return m_buildersScroll; }

private:
    QTabBar* m_tabs;
    QStackedWidget* m_pages;
    QScrollArea* m_pluginScroll;
    QScrollArea* m_buildersScroll;
    WordpressPluginTab* m_plugin;
    WebStoreIntegrationsSection* m_integrations;
    SyncLogSection* m_builderLogs;
};

// A page's content at most 1280 wide within the page's padding.
QWidget* pageColumn(QWidget* content, const QWidget* context);
// The same in a scroll area of its own.
QScrollArea* pageScroll(QWidget* content, QWidget* parent = nullptr);

} // namespace orvanta::channels
