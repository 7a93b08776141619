#include "features/dashboard/dashboard_page.h"
#include "features/dashboard/fa_text.h"
#include "core/widgets/page_scroll_area.h"

#include "config/app_config.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/orders/order_alert_prefs.h"
#include "core/page/page_state.h"
#include "core/session/session_state.h"
#include "core/utils/open_external_url.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/navigator.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/app_loading.h"
#include "core/widgets/new_order_alert.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/ui.h"
#include "core/widgets/width_class_watcher.h"
#include "features/dashboard/dashboard_widgets.h"
#include "features/dashboard/painted_items.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::dashboard {

namespace {

QString failedText()
{
    return fa(u"بارگذاری داشبورد ممکن نشد.");
}

QScrollArea* tabScroll(const QString& name, QWidget* parent)
{
    auto* scroll = new PageScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

// The page's stack keeps its hidden pages at its own size: a stack sizes
// only the page shown, and a hidden tab rendered (or shown) at its default
// 100 x 30 laid out its charts and cards for that width first.
class TabStack final : public QStackedWidget
{
public:
    using QStackedWidget::QStackedWidget;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QStackedWidget::resizeEvent(event);
        for (int i = 0; i < count(); ++i) {
            if (QWidget* page = widget(i); page->isHidden())
                page->setGeometry(contentsRect());
        }
    }
};

} // namespace

DashboardPage::DashboardPage(SessionState& session, const QString& period, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_state(new PageState(this))
{
    // The shell builds its tab again on a language or theme change and hands
    // back what carriedSection() left, so the chosen period and tab stay.
    const QStringList carried = period.split(QLatin1Char(':'));
    if (carried.value(0) == QLatin1String("today") || carried.value(0) == QLatin1String("30d"))
        m_period = carried.value(0);
    buildFrame();
    if (carried.value(1) == QLatin1String("reports"))
        m_tabs->setCurrentIndex(1);
    carrySection();
    launch(this, load(), {.context = QStringLiteral("load the dashboard")});
    m_alert = new NewOrderAlert(this, m_session, [this] { launch(this, load(true)); });
    m_alert->start();
}

DashboardPage::DashboardPage(SessionState& session, Json summary, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_state(new PageState(this))
{
    buildFrame();
    m_data = std::move(summary);
    m_state->setContent();
    rebuildTabs();
}

void DashboardPage::buildFrame()
{
    setObjectName(QStringLiteral("dashboardPage"));
    // The title is drawn, so the page carries its name.
    setAccessibleName(fa(u"داشبورد"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 16, 4);
    // The title is drawn by the page.
    header->addItem(new TextItem(this, fa(u"داشبورد"), ui::TextStyle::titleLarge));
    header->setStretch(0, 1);
    m_sound = ui::iconButton(QStringLiteral("volume_up"), {}, this);
    m_sound->setObjectName(QStringLiteral("dashboardSoundButton"));
    connect(m_sound, &QToolButton::clicked, this, [this] { toggleSound(); });
    QToolButton* book = ui::iconButton(QStringLiteral("menu_book"), fa(u"دانشنامه"), this);
    book->setObjectName(QStringLiteral("dashboardKnowledgeButton"));
    connect(book, &QToolButton::clicked, this, [this] { openKnowledgeBase(); });
    m_refresh = ui::iconButton(QStringLiteral("refresh"), fa(u"بروزرسانی"), this);
    m_refresh->setObjectName(QStringLiteral("dashboardRefreshButton"));
    connect(m_refresh, &QToolButton::clicked, this, [this] { launch(this, load()); });
    header->addWidget(m_sound);
    header->addWidget(book);
    header->addWidget(m_refresh);
    column->addLayout(header);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("dashboardTabs"));
    m_tabs->addTab(fa(u"خلاصه"));
    m_tabs->addTab(fa(u"گزارشات"));
    m_tabs->setExpanding(true);
    m_tabs->setStyleSheet(QStringLiteral("QTabBar::tab:selected{color:%1;border-bottom:2px solid %1;}")
                              .arg(QColor::fromRgba(dashboardAccent).name()));
    column->addWidget(m_tabs);

    // One stack for the two tabs and the loading and error views. The
    // tabs' scroll areas come with the first tabs, in the page's window.
    m_body = new TabStack(this);
    column->addWidget(m_body, 1);
    connect(m_tabs, &QTabBar::currentChanged, this, [this] {
        carrySection();
        QWidget* shown = m_body->currentWidget();
        if (m_reportsStale && m_tabs->currentIndex() == 1)
            refreshReports();
        if (shown && (shown == m_summaryScroll || shown == m_reportsScroll))
            m_body->setCurrentWidget(currentTab());
    });

    auto* reloadKey = new QShortcut(QKeySequence::Refresh, this);
    connect(reloadKey, &QShortcut::activated, this, [this] { launch(this, load()); });
    connect(m_state, &PageState::changed, this, [this] { applyState(); });
    auto* watcher = new WidthClassWatcher(this);
    connect(watcher, &WidthClassWatcher::changed, this, [this] {
        if (m_data)
            rebuildTabs();
    });

    m_soundEnabled = OrderAlertPrefs::isSoundEnabled();
    updateSoundButton();
}

DashboardPage::~DashboardPage()
{
    if (m_alert)
        m_alert->stop();
}

QCoro::Task<Json> DashboardPage::fetchSummary(SessionState& session, QString period)
{
    Json summary;
    try {
        const Json reply = co_await session.api().get(QStringLiteral("/dashboard/summary"),
                                                      GetOptions{.query = Query{{QStringLiteral("period"), period}}});
        const Json& data = json::field(reply, "data");
        if (!data.is_object())
            throw ApiException(failedText(), 500);
        summary = data;
    } catch (const ApiException&) {
        throw;
    } catch (const std::exception&) {
        throw ApiException(failedText(), 500);
    }
    if (!dashboard::walletMergeApplies(summary))
        co_return summary;
    try {
        const Json wallet = co_await session.api().get(QStringLiteral("/sms-wallet"));
        // A wallet answer that cannot be read leaves the summary's own
        // figures, as a failed one does: it is no balance of 0.
        if (const Json& data = json::field(wallet, "data"); data.is_object())
            dashboard::mergeWallet(summary, data);
    } catch (const ApiException&) {
        // The summary's own wallet figures stay.
    } catch (const std::exception&) {
        throw ApiException(failedText(), 500);
    }
    co_return summary;
}

OwnedTask<> DashboardPage::load(bool quiet)
{
    SessionState* session = &m_session;
    const QString period = m_period;
    const std::optional<qint64> store = m_session.api().storeId();
    // A quiet load runs in the background: it keeps what is shown when it
    // fails, and sends nothing while another load (a period just chosen) is
    // on its way, so it never takes that load's place.
    co_await m_state->load(
        quiet ? LoadMode::background : LoadMode::loud, [session, period] { return fetchSummary(*session, period); },
        [](const Json& summary) { return summary; },
        [this, store](Json&& summary) {
            m_data = std::move(summary);
            m_shownStore = store;
            rebuildTabs();
        });
}

void DashboardPage::setPeriod(const QString& period)
{
    if (period == m_period)
        return;
    m_period = period;
    carrySection();
    launch(this, load());
}

void DashboardPage::carrySection()
{
    setProperty(shellSectionProperty, m_tabs && m_tabs->currentIndex() == 1 ? m_period + QStringLiteral(":reports") : m_period);
}

void DashboardPage::toggleSound()
{
    m_soundEnabled = !m_soundEnabled;
    updateSoundButton();
    OrderAlertPrefs::setSoundEnabled(m_soundEnabled);
    if (SnackBarHost* snacks = AppContext::of(this).snackBars())
        snacks->show(m_soundEnabled ? fa(u"صدای سفارش جدید روشن شد") : fa(u"صدای سفارش جدید خاموش شد"),
                     std::chrono::seconds(2));
    if (m_soundEnabled)
        OrderAlertPrefs::playNewOrderSound();
}

void DashboardPage::updateSoundButton()
{
    m_sound->setIcon(AppAssets::icon(m_soundEnabled ? QStringLiteral("volume_up") : QStringLiteral("volume_off")));
    m_sound->setToolTip(m_soundEnabled ? fa(u"قطع صدای سفارش جدید") : fa(u"فعال\u200Cسازی صدای سفارش جدید"));
}

void DashboardPage::openKnowledgeBase()
{
    launch(this, runKnowledgeBase());
}

OwnedTask<> DashboardPage::runKnowledgeBase()
{
    const bool opened = co_await openExternalUrl(AppConfig::knowledgeBaseUri());
    if (!opened) {
        if (SnackBarHost* snacks = AppContext::of(this).snackBars())
            snacks->show(fa(u"باز کردن دانشنامه ممکن نشد"), std::chrono::seconds(4));
    }
}

Json DashboardPage::capabilities() const
{
    return dashboard::capabilitiesInForce(m_data.value_or(Json()), m_session.currentStore());
}

bool DashboardPage::canManage() const
{
    return dashboard::canManage(m_session.currentStore());
}

void DashboardPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_tabsStale)
        rebuildTabs();
    // Shown again for another store than the one on screen: start over.
    if (m_shownStore && m_session.api().storeId() != m_shownStore) {
        m_shownStore = m_session.api().storeId();
        if (m_alert)
            m_alert->resetCursor();
        launch(this, load());
    }
}

void DashboardPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintItems(painter, layout());
}

void DashboardPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The drawn title is measured again in a new font, style or direction.
    const QEvent::Type type = event->type();
    if (type == QEvent::FontChange || type == QEvent::StyleChange || type == QEvent::LayoutDirectionChange)
        forgetItems(layout());
}

void DashboardPage::applyState()
{
    m_refresh->setEnabled(!m_state->isLoading());
    if (m_state->isLoading()) {
        // Made when first needed: a page given its summary never shows it.
        if (!m_loadingView) {
            m_loadingView = new AppLoading({}, m_body);
            m_body->addWidget(m_loadingView);
        }
        m_body->setCurrentWidget(m_loadingView);
        return;
    }
    if (m_state->hasError()) {
        if (m_errorView) {
            m_body->removeWidget(m_errorView);
            m_errorView->deleteLater();
        }
        m_errorView = new AppErrorState(m_state->errorMessage(), [this] { launch(this, load()); }, m_body);
        m_errorView->setObjectName(QStringLiteral("dashboardError"));
        m_body->addWidget(m_errorView);
        m_body->setCurrentWidget(m_errorView);
        return;
    }
    if (QScrollArea* tab = currentTab())
        m_body->setCurrentWidget(tab);
}

QScrollArea* DashboardPage::currentTab() const
{
    return m_tabs->currentIndex() == 1 ? m_reportsScroll : m_summaryScroll;
}

void DashboardPage::rebuildTabs()
{
    // Built for the window the page is shown in: a page made before it has
    // one would build for the wrong width and again once placed.
    m_tabsStale = !isVisible();
    if (m_tabsStale)
        return;
    if (!m_summaryScroll)
        makeTabAreas();
    // The setup cards live on across rebuilds: they load for themselves.
    if (m_quickSetupCard)
        m_quickSetupCard->setParent(nullptr);
    if (m_firstSaleCard)
        m_firstSaleCard->setParent(nullptr);
    QWidget* summary = buildSummary();
    if (QWidget* old = m_summaryScroll->takeWidget())
        old->deleteLater();
    // A hidden tab lays its viewport out only when shown: until then it is
    // 100 x 30, and the tab given to it would be measured at its narrowest
    // first. It is given the room it will have.
    if (m_summaryScroll->isHidden())
        m_summaryScroll->viewport()->resize(m_summaryScroll->maximumViewportSize());
    m_summaryScroll->setWidget(summary);
    // The reports of the old summary go now; the new ones come when shown.
    if (QWidget* old = m_reportsScroll->takeWidget())
        old->deleteLater();
    m_reportsStale = true;
    if (m_tabs->currentIndex() == 1)
        refreshReports();
    // Cards left out this time go.
    if (m_quickSetupCard && !m_quickSetupCard->parent())
        delete m_quickSetupCard;
    if (m_firstSaleCard && !m_firstSaleCard->parent())
        delete m_firstSaleCard;
}

void DashboardPage::refreshReports()
{
    if (!m_data || !m_reportsScroll || m_tabsStale)
        return;
    m_reportsStale = false;
    QWidget* reports = buildReports();
    if (QWidget* old = m_reportsScroll->takeWidget())
        old->deleteLater();
    if (m_reportsScroll->isHidden())
        m_reportsScroll->viewport()->resize(m_reportsScroll->maximumViewportSize());
    m_reportsScroll->setWidget(reports);
}

// Made once the page is in its window: a page is usually made before it is
// placed, and everything in it is styled again when it is moved there; two
// scroll areas are a dozen widgets.
void DashboardPage::makeTabAreas()
{
    m_summaryScroll = tabScroll(QStringLiteral("dashboardSummaryTab"), m_body);
    m_reportsScroll = tabScroll(QStringLiteral("dashboardReportsTab"), m_body);
    // Where the stack's layout would put them when it next runs.
    for (QScrollArea* scroll : {m_summaryScroll, m_reportsScroll})
        scroll->setGeometry(m_body->contentsRect());
    m_body->insertWidget(0, m_summaryScroll);
    m_body->insertWidget(1, m_reportsScroll);
    if (!m_state->isLoading() && !m_state->hasError())
        m_body->setCurrentWidget(currentTab());
}

std::function<void()> DashboardPage::opener(std::optional<RouteId> route, const QString& section)
{
    if (!route || !Routes::has(*route))
        return {};
    const RouteId id = *route;
    return [this, id, section] { launch(this, open(id, section)); };
}

OwnedTask<> DashboardPage::open(RouteId route, QString section)
{
    RouteArgs args;
    args.session = &m_session;
    args.context = this;
    args.section = section;
    // The help desk brings its own bar, titled as the dashboard calls it.
    if (route == RouteId::support)
        args.name = fa(u"پشتیبانی");
    // The customers and stock pages bring no bar of their own: they get one
    // with back, as the shell's menu gives them.
    const QString frame = route == RouteId::customers ? fa(u"مشتریان") : route == RouteId::stocks ? fa(u"انبار") : QString();
    Navigator* navigator = Navigator::of(this);
    if (!frame.isEmpty() && navigator) {
        if (QWidget* page = Routes::build(route, args)) {
            auto* bar = new AppBar(frame);
            bar->showBackButton();
            auto* scaffold = new AppScaffold(new AppContentFrame(page, 1280), bar);
            scaffold->setObjectName(QStringLiteral("dashboardFramedPage"));
            co_await navigator->push(scaffold);
        }
    } else {
        co_await Routes::open(route, args);
    }
    co_await load();
}

} // namespace orvanta::dashboard
