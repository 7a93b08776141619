/*
 * Lays out the web store as two tabs over a stack of two scrolling pages, one for the WordPress
 * plugin and one for the shop builders. The tab bar leads: its currentChanged signal picks the
 * page, so the bar's order and the stack's order must match. Data comes in by two paths: setData()
 * hands the hub's answer to the plugin tab and the builders' log, while the integrations section
 * fetches its own list and is only told when to do so again.
 */
#include "features/channels/web_store_body.h"
#include "core/widgets/page_scroll_area.h"

#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/ui.h"
#include "features/channels/sync_log_section.h"
#include "features/channels/web_store_integrations_section.h"
#include "features/channels/wordpress_plugin_tab.h"

#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace orvanta::channels {

QWidget* pageColumn(QWidget* content, const QWidget* context)
{
    auto* padded = new QWidget;
    auto* layout = new QVBoxLayout(padded);
    layout->setContentsMargins(AppSpacing::pagePadding(context));
    layout->addWidget(content);
    return new AppContentFrame(padded, 1280);
}

QScrollArea* pageScroll(QWidget* content, QWidget* parent)
{
    auto* scroll = new PageScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // setWidget() takes ownership of the column, so the scroll area deletes it.
    scroll->setWidget(pageColumn(content, parent));
    return scroll;
}

WebStoreBody::WebStoreBody(SessionState& session, PageActions& actions, const ChannelsOnboardingKeys& keys,
                           QWidget* parent)
    : QWidget(parent)
    , m_tabs(new QTabBar(this))
    , m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("webStoreBody"));
    const AppColors& c = AppContext::of(parent).colors();
    m_tabs->setObjectName(QStringLiteral("webStoreTabs"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    m_tabs->addTab(QStringLiteral("وردپرس / ووکامرس"));
    m_tabs->addTab(QStringLiteral("فروشگاه\u200Cسازها"));
    // %2 stands twice and the one arg() call fills both, so the selected tab's text and underline
    // share the primary colour.
    m_tabs->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 12px 16px; border: none; color: %1; background: transparent;"
                                         " border-bottom: 2px solid transparent; min-height: 24px; }"
                                         "QTabBar::tab:selected { color: %2; border-bottom: 3px solid %2; }"
                                         "QTabBar::tab:hover { background: %3; }")
                              .arg(c.onSurfaceVariant.name(), c.primary.name(), c.surfaceContainerHigh.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_tabs);
    column->addWidget(ui::divider(this));
    column->addWidget(m_pages, 1);

    m_plugin = new WordpressPluginTab(session, actions, keys);
    m_pluginScroll = pageScroll(m_plugin, this);
    m_pluginScroll->setObjectName(QStringLiteral("pluginScroll"));
    // Page 0, to match the first tab added above; the builders' page below becomes 1.
    m_pages->addWidget(m_pluginScroll);

    auto* builders = new QWidget;
    builders->setObjectName(QStringLiteral("storeBuildersTab"));
    auto* list = new QVBoxLayout(builders);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(12);
    list->addWidget(ui::label(QStringLiteral("میکسین، شاپفا، پرتال، سازیتو"), ui::TextStyle::titleMedium, builders));
    list->addWidget(ui::mutedLabel(QStringLiteral("با توکن API مدیریتی وصل می\u200Cشوند. محصولات و سفارش\u200Cها هر ۱۵ دقیقه یا با "
                                                  "«همگام\u200Cسازی الان» از سایت به هاب کشیده می\u200Cشوند."),
                                   ui::TextStyle::bodyMedium, builders));
    m_integrations = new WebStoreIntegrationsSection(session, builders);
    list->addWidget(m_integrations);
    // The log may hold runs of other channels too; only those of these four codes, the same as
    // WebStoreIntegrationsSection::platforms(), reach this list.
    m_builderLogs = new SyncLogSection({QStringLiteral("mixin"), QStringLiteral("shopfa"), QStringLiteral("portal"),
                                        QStringLiteral("sazito")},
                                       QStringLiteral("هنوز sync فروشگاه\u200Cساز انجام نشده"), builders);
    list->addWidget(m_builderLogs);
    list->addStretch(1);
    m_buildersScroll = pageScroll(builders, this);
    m_buildersScroll->setObjectName(QStringLiteral("buildersScroll"));
    m_pages->addWidget(m_buildersScroll);

    // Bar and stack both start at index 0 on their own, so connecting after the pages are in
    // leaves no change unseen.
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
}

void WebStoreBody::showTab(int index)
{
    // Goes through the bar, whose signal turns the page; setting the stack alone would leave the
    // wrong tab marked.
    m_tabs->setCurrentIndex(index);
}

void WebStoreBody::setData(const ChannelsHubData& data, bool reloadBuilders)
{
    m_plugin->setData(data);
    m_builderLogs->setLogs(data.syncLogs);
    // The section already loads itself when it is built, so the reload is left to the caller's
    // choice: asking for it with the first data would fetch the list twice.
    if (reloadBuilders)
        launch(m_integrations, m_integrations->load(), {.context = QStringLiteral("reload the shop builders")});
}

} // namespace orvanta::channels
