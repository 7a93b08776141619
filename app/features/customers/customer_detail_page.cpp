/*
 * Shows one customer with the loyalty standing and tabs for orders, top-ups and transactions. A
 * load fetches customer and standing as one value, unwraps it and stores both parts in the page,
 * and render() rebuilds the widgets from them. The sections hold no logic of the page: they call
 * back through a set of handlers that start its coroutines. The bar follows the load state
 * separately, so its buttons change without a rebuild. Writes replace the stored record or load it
 * again.
 */
#include "features/customers/customer_detail_page.h"
#include "core/widgets/page_scroll_area.h"

#include "core/api/answer_reader.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/utils/open_external_url.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_breakpoints.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/receipt_viewer.h"
#include "core/widgets/routes.h"
#include "core/widgets/ui.h"
#include "core/widgets/width_class_watcher.h"
#include "features/customers/customer_detail_sections.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvanta::customers {

// The order matters: the bar's buttons and the column exist before the signals are connected, and
// the signals before reload(), so the first load already finds a listener and a place to draw.
CustomerDetailPage::CustomerDetailPage(SessionState& session, qint64 customerId, QWidget* parent)
    : AppPage(QStringLiteral("مشتری"), parent)
    , m_session(session)
    , m_id(customerId)
{
    setObjectName(QStringLiteral("customerDetailPage"));
    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(4);
    m_newOrder = ui::iconButton(QStringLiteral("add_shopping_cart"), QStringLiteral("ثبت سفارش جدید"), bar);
    m_newOrder->setObjectName(QStringLiteral("barNewOrder"));
    connect(m_newOrder, &QToolButton::clicked, this, [this] { launch(this, createOrder()); });
    m_edit = ui::iconButton(QStringLiteral("edit"), QStringLiteral("ویرایش مشخصات"), bar);
    m_edit->setObjectName(QStringLiteral("barEdit"));
    connect(m_edit, &QToolButton::clicked, this, [this] { launch(this, editCustomer()); });
    m_refresh = ui::iconButton(QStringLiteral("refresh"), QStringLiteral("تازه\u200Cسازی"), bar);
    m_refresh->setObjectName(QStringLiteral("barRefresh"));
    connect(m_refresh, &QToolButton::clicked, this, [this] { reload(); });
    barLayout->addWidget(m_newOrder);
    barLayout->addWidget(m_edit);
    barLayout->addWidget(m_refresh);
    if (appBar())
        appBar()->addActionWidget(bar);
    // The edit button lives in the bar and is not rebuilt by render(), so it is guarded once here.
    // The sections' controls are guarded through the handlers on each rebuild.
    actions().guard(m_edit);

    m_body = new QWidget(this);
    m_column = new QVBoxLayout(m_body);
    m_column->setContentsMargins(0, 0, 0, 0);
    // A short window scrolls the whole page: the profile card keeps its height
    // and the tabs their minimum.
    PageScrollArea* scroll = scrollingBody(m_body);
    scroll->setObjectName(QStringLiteral("customerScroll"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContent(scroll);
    connect(&state(), &PageState::changed, this, [this] { refreshBar(); });
    // The summary and the padding are chosen from the width when drawn, so crossing a breakpoint
    // needs a rebuild. Without a loaded record there is nothing to redraw.
    connect(new WidthClassWatcher(this), &WidthClassWatcher::changed, this, [this] {
        if (m_customer && state().hasContent())
            render();
    });
    // Sets the buttons for a page without a record: new order and edit stay disabled until the
    // first load is in.
    refreshBar();
    reload();
}

CustomerDetailPage::~CustomerDetailPage() = default;

QString CustomerDetailPage::path(const QString& suffix) const
{
    return customerPath(m_id, suffix);
}

QString CustomerDetailPage::customerPath(qint64 id, const QString& suffix)
{
    // Customer 42 with "/wallet" gives "/customers/42/wallet". The suffix is appended as it is, so
    // callers encode their own parts.
    return QStringLiteral("/customers/") + QString::fromLatin1(QUrl::toPercentEncoding(QString::number(id))) + suffix;
}

// Reads the customer first and the standing after it. A failed customer request ends the whole
// load, while a failed standing leaves only its part null.
QCoro::Task<Json> CustomerDetailPage::fetch(SessionState& session, qint64 id)
{
    Json customer = co_await session.api().get(customerPath(id));
    // The standing is extra: without it the page shows everything else.
    Json loyalty;
    // An object is kept, and a null "data" becomes an empty object, so the card is still shown for
    // a customer without a standing. Other data or an API error leaves null and hides the card.
    // Other kinds of exception still go up.
    try {
        const Json answer = co_await session.api().get(QStringLiteral("/store/loyalty") + customerPath(id));
        const Json& data = json::field(answer, "data");
        if (data.is_object())
            loyalty = data;
        else if (data.is_null())
            loyalty = Json::object();
    } catch (const ApiException&) {
    }
    co_return Json{{"customer", std::move(customer)}, {"loyalty", std::move(loyalty)}};
}

// Runs in three steps: fetch both answers, unwrap them, then store them in the page. The members
// change only in the last step, so a load that fails earlier leaves the former record in place.
OwnedTask<> CustomerDetailPage::load(LoadMode mode)
{
    co_await state().load(
        mode, [this] { return fetch(m_session, m_id); },
        [](const Json& both) {
            // Only the customer is still in its answer's envelope here; fetch() has already taken
            // the standing out.
            return Json{{"customer", answer::dataObject(json::field(both, "customer"))}, {"loyalty", json::field(both, "loyalty")}};
        },
        [this](Json&& both) {
            m_customer = std::move(both["customer"]);
            const Json& loyalty = both["loyalty"];
            // An empty object passes as a standing and null does not, so a failed standing request
            // also removes the card of an earlier load.
            m_loyalty = loyalty.is_object() ? std::optional<Json>(loyalty) : std::nullopt;
        });
}

// Runs on each change of the load state and at the start of render(). New order needs a record,
// edit also needs that no action is running, and refresh is off during a fetch.
void CustomerDetailPage::refreshBar()
{
    m_newOrder->setVisible(Routes::has(RouteId::orderForm));
    m_newOrder->setEnabled(m_customer.has_value());
    m_edit->setEnabled(m_customer.has_value() && !actions().isBusy());
    m_refresh->setEnabled(!state().isFetching());
    // Without a record the title stays as it was; a blank name falls back to the general word.
    if (m_customer) {
        const QString name = json::text(*m_customer, "name").trimmed();
        setTitle(name.isEmpty() ? QStringLiteral("مشتری") : name);
    }
}

void CustomerDetailPage::copy(const QString& text, const QString& done)
{
    QGuiApplication::clipboard()->setText(text);
    showSnack(done);
}

// The handlers for a new order and for the order list stay empty when the app has no such route,
// so a section can tell that the action is not available.
customer_detail::Handlers CustomerDetailPage::handlers()
{
    customer_detail::Handlers on;
    on.edit = [this] { launch(this, editCustomer()); };
    on.call = [this](const QString& uri) { launch(this, openExternalUrl(QUrl(uri)), {.context = QStringLiteral("call a customer")}); };
    on.copy = [this](const QString& text, const QString& done) { copy(text, done); };
    on.linkIdentity = [this] { launch(this, linkIdentity()); };
    on.clearMemory = [this] { launch(this, clearMemory()); };
    on.adjustWallet = [this](bool credit) { launch(this, adjustWallet(credit)); };
    if (Routes::has(RouteId::orderForm))
        on.createOrder = [this] { launch(this, createOrder()); };
    on.openOrder = [this](qint64 id) { launch(this, openOrder(id)); };
    if (Routes::has(RouteId::orders))
        on.openAllOrders = [this] { launch(this, openAllOrders()); };
    on.reviewTopup = [this](const Json& topup, bool approve) { launch(this, reviewTopup(topup, approve)); };
    on.openReceipt = [this](const QString& url) { openReceiptViewer(this, url, QStringLiteral("رسید شارژ کیف پول")); };
    on.reload = [this] { reload(); };
    on.guard = [this](QWidget* control) { actions().guard(control); };
    return on;
}

// Throws the old sections away and builds new ones from the stored record, so it can be called
// after a load, an edit or a change of width alike.
void CustomerDetailPage::render()
{
    refreshBar();
    if (!m_customer)
        return;
    // Read before the loop below removes the old tabs, otherwise each rebuild would jump back to
    // the first tab.
    if (m_tabs)
        m_tabIndex = m_tabs->currentIndex();
    // takeAt() hands the item over, so it is deleted here, but that does not delete its widget.
    // The widget goes through deleteLater(), because the rebuild may have been started from a
    // signal of one of its own buttons.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Out of the page at once, so nothing finds the old parts.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    const customer_detail::Handlers on = handlers();
    const bool desktop = AppBreakpoints::isDesktop(this);
    auto* top = new QWidget(m_body);
    auto* topLayout = new QVBoxLayout(top);
    const QMargins padding = AppSpacing::pagePadding(this);
    topLayout->setContentsMargins(padding.left(), padding.top(), padding.right(), 12);
    topLayout->setSpacing(12);
    topLayout->addWidget(customer_detail::summary(*m_customer, desktop, on));
    if (m_loyalty)
        topLayout->addWidget(customer_detail::loyaltyCard(*m_loyalty, on));
    m_column->addWidget(top);

    m_tabs = new QTabWidget(m_body);
    m_tabs->setObjectName(QStringLiteral("customerTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->addTab(customer_detail::ordersTab(*m_customer, on), QStringLiteral("سفارش\u200Cها"));
    m_tabs->addTab(customer_detail::topupsTab(*m_customer, on), QStringLiteral("شارژها"));
    m_tabs->addTab(customer_detail::transactionsTab(*m_customer), QStringLiteral("تراکنش\u200Cها"));
    // The same three tabs are added in the same order each time, so the remembered index still
    // points to the same one.
    m_tabs->setCurrentIndex(m_tabIndex);
    m_tabs->setMinimumHeight(320);
    m_column->addWidget(m_tabs, 1);
}

// The form gets a copy of the record to start from. An invalid result means it was closed without
// saving, so the page reloads only after a saved order.
OwnedTask<> CustomerDetailPage::createOrder()
{
    if (!m_customer)
        co_return;
    RouteArgs args;
    args.session = &m_session;
    args.context = this;
    args.record = *m_customer;
    const QVariant saved = co_await Routes::open(RouteId::orderForm, std::move(args));
    if (saved.isValid())
        reload();
}

// Here the id is that of the order, whereas openAllOrders() passes the customer's id in a field of
// its own. Neither reloads the page on return.
OwnedTask<> CustomerDetailPage::openOrder(qint64 id)
{
    RouteArgs args;
    args.session = &m_session;
    args.context = this;
    args.id = id;
    co_await Routes::open(RouteId::orderDetail, std::move(args));
}

OwnedTask<> CustomerDetailPage::openAllOrders()
{
    RouteArgs args;
    args.session = &m_session;
    args.context = this;
    args.customerId = m_id;
    co_await Routes::open(RouteId::orders, std::move(args));
}

} // namespace orvanta::customers
