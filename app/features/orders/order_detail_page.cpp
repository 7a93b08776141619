/*
 * Shows a single order as a page of cards and keeps the app bar, body and bottom bar in step with
 * it. The constructor wires the page and starts the first load; load() fetches the order and hands
 * it to applyOrder(), and render() calls draw() when m_revision no longer matches m_drawnRevision.
 * draw() rebuilds the body from m_order, while drawBar() rebuilds the bar only when its BarShape
 * changes. Clicks come back through closures from handlers(), starter() and runMenu(), which
 * launch the page's coroutine actions. draw(), drawBar() and drawBody() dereference m_order, so
 * they may run only once an order is held.
 */
#include "features/orders/order_detail_page.h"
#include "core/widgets/page_scroll_area.h"

#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_breakpoints.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/receipt_viewer.h"
#include "core/widgets/width_class_watcher.h"
#include "features/orders/order_detail_sections.h"
#include "features/orders/order_record.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvanta::orders {

// Starts with the generic title because no order is known yet. The reload at the end comes last,
// so the scroll area, the bar container and the signal connections are in place before the order
// can arrive.
OrderDetailPage::OrderDetailPage(SessionState& session, qint64 orderId, QWidget* parent)
    : AppPage(titleOf(std::nullopt), parent)
    , m_session(session)
    , m_orderId(orderId)
    , m_scroll(new PageScrollArea)
    , m_barActions(new QWidget)
{
    setObjectName(QStringLiteral("orderDetailPage"));
    appBar()->titleLabel()->setWordWrap(false);
    auto* barLayout = new QHBoxLayout(m_barActions);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(4);
    appBar()->addActionWidget(m_barActions);

    m_scroll->setObjectName(QStringLiteral("detailScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width. With the horizontal bar switched off, content wider
    // than the page would have no scroll bar to reach it.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContent(m_scroll);

    // A failed reload with the order on screen keeps it and says nothing.
    disconnect(&state(), &PageState::notice, this, nullptr);
    actions().setReload([this] { return reloadAfterWrite(); });
    // The indicator belongs to the body and is replaced on each draw, so the pointer is looked up
    // when the signal fires; it is null before the first draw.
    connect(&actions(), &PageActions::busyChanged, this, [this](bool busy) {
        if (m_busyIndicator)
            m_busyIndicator->setVisible(busy);
    });
    // Both marks must be cleared. Language and colours are not part of BarShape, so without the
    // first reset drawBar() would keep the old bar. Without the second, a page that cannot draw
    // right now would have its next render() skip the unchanged order.
    auto redraw = [this] {
        m_barShape.reset();
        m_drawnRevision.reset();
        if (m_order && state().hasContent())
            draw();
    };
    connect(new WidthClassWatcher(this), &WidthClassWatcher::changed, this, redraw);
    // Left open over the shell through a language or theme change: drawn again from the order it holds.
    connect(&AppContext::of(parent), &AppContext::appearanceChanged, this, redraw);
    reload();
}

OrderDetailPage::~OrderDetailPage() = default;

QString OrderDetailPage::path(const QString& suffix) const
{
    // The suffix is appended unescaped, so it must already be a valid path that begins with its
    // own slash: order 42 with "/x" gives "/orders/42/x".
    return QStringLiteral("/orders/") + QString::fromLatin1(QUrl::toPercentEncoding(QString::number(m_orderId))) + suffix;
}

// Falls from the most specific title to the least: the WooCommerce number for a "wordpress" order
// that has one, the display id under a WordPress title when that number is empty, the plain
// display id for other channels, and a generic title with no order at all.
QString OrderDetailPage::titleOf(const std::optional<Json>& order)
{
    if (!order)
        return QStringLiteral("جزئیات سفارش");
    if (order_record::channel(*order) == QLatin1String("wordpress")) {
        const QString number = order_record::wooCommerceNumber(*order);
        if (!number.isEmpty())
            return QStringLiteral("سفارش ووکامرس #") + number;
        return QStringLiteral("سفارش وردپرس #") + AppFormatters::plainNumber(order_record::displayId(*order));
    }
    return QStringLiteral("سفارش #") + AppFormatters::plainNumber(order_record::displayId(*order));
}

OwnedTask<> OrderDetailPage::load(LoadMode mode)
{
    // Once an order is held, anything but a loud load becomes a background one: quiet stays quiet
    // on the first load and turns into background on a refresh. A loud request is passed through
    // unchanged.
    const LoadMode effective = m_order && mode != LoadMode::loud ? LoadMode::background : mode;
    // Takes three steps: the request, the extraction of the order object from the answer, and
    // applyOrder() with the result. The request and apply callbacks use this page, so it has to
    // outlive the load.
    co_await state().load(
        effective, [this] { return m_session.api().get(path()); }, [](const Json& answer) { return answer::dataObject(answer); },
        [this](Json&& order) { applyOrder(std::move(order)); });
}

// Empty means the page state holds no error, which is also the case while nothing has been loaded
// yet.
std::optional<QString> OrderDetailPage::error() const
{
    if (!state().hasError())
        return std::nullopt;
    return state().errorMessage();
}

// Worked out from the held order on each call, so it follows the order's current data; without an
// order the list is empty.
QList<OrderAction> OrderDetailPage::workflow() const
{
    return m_order ? orderActionsFor(*m_order) : QList<OrderAction>{};
}

// Searches the whole page by object name, so callers need not know whether the buttons sit in the
// bottom bar or in the side column. Renaming those buttons would make this return an empty list.
QList<QPushButton*> OrderDetailPage::actionButtons() const
{
    QList<QPushButton*> result;
    for (QPushButton* b : findChildren<QPushButton*>(QStringLiteral("orderActionButton")))
        result.append(b);
    return result;
}

void OrderDetailPage::render()
{
    // An empty m_drawnRevision differs from any number, so the first order is drawn, and so is the
    // held one after the marks were reset. Equal numbers mean this order is already on screen, and
    // the body is left alone.
    if (m_order && m_drawnRevision != m_revision)
        draw();
}

// Needs m_order to be set. The width class is read once and passed on, so the bar, the body and
// the bottom bar agree on whether the workflow buttons go below or beside the content.
void OrderDetailPage::draw()
{
    m_drawnRevision = m_revision;
    const bool compact = AppBreakpoints::isCompact(this);
    drawBar(compact);
    // The reading position stays across redraws.
    const int scrollValue = m_scroll->verticalScrollBar()->value();
    // takeWidget() hands ownership back, so the old body has to be deleted here. The deletion
    // waits for the event loop because the draw may have been set off by a control inside that
    // body.
    if (QWidget* old = m_scroll->takeWidget())
        old->deleteLater();
    m_scroll->setWidget(new AppContentFrame(drawBody(compact), 1280));
    scaffold()->setBottomBar(compact ? workflowBar() : nullptr);
    // The new body has not been laid out yet, so the scroll range may still be too short and
    // setValue() would clamp the old position. Waiting for the event loop lets the layout happen
    // first; with m_scroll as context, the call is dropped if the scroll area is gone by then.
    if (scrollValue > 0)
        QTimer::singleShot(0, m_scroll, [scroll = m_scroll, scrollValue] { scroll->verticalScrollBar()->setValue(scrollValue); });
}

// Wraps a page action without arguments as a plain callback that launches its coroutine. It is a
// template because the actions differ in result type: editTracking() yields a bool, the others
// nothing. The text is captured as a bare pointer, so pass a string literal; "label" gives the
// context "order detail: label".
template<typename Task>
std::function<void()> OrderDetailPage::starter(Task (OrderDetailPage::*action)(), const char* what)
{
    return [this, action, what] { launch(this, (this->*action)(), {.context = QStringLiteral("order detail: ") + QLatin1String(what)}); };
}

order_detail::Handlers OrderDetailPage::handlers()
{
    const OrderLinks links = OrderLinks::current();
    order_detail::Handlers on;
    on.copy = [this](const QString& value, const QString& label) { copy(value, label); };
    // Without a customer page the callback stays unset, as do the two print callbacks below when
    // their links are absent.
    if (links.customerPage)
        on.openCustomer = [this](qint64 id) { openCustomer(id); };
    on.openReceipt = [this](const QString& url) { openReceipt(url); };
    on.message = starter(&OrderDetailPage::sendCustomerMessage, "message");
    on.tracking = starter(&OrderDetailPage::editTracking, "tracking");
    on.address = starter(&OrderDetailPage::editShippingAddress, "address");
    on.notes = starter(&OrderDetailPage::editAdminNotes, "notes");
    if (links.printLabels)
        on.printLabel = starter(&OrderDetailPage::printShippingLabel, "label");
    if (links.printInvoices)
        on.printInvoice = starter(&OrderDetailPage::printInvoice, "invoice");
    // Launched directly because it takes the kind of step, while starter() accepts only actions
    // without parameters.
    on.workflow = [this](OrderAction::Kind kind) { launch(this, runWorkflow(kind), {.context = QStringLiteral("order detail: workflow")}); };
    on.guard = [this](QWidget* control) { actions().guard(control); };
    return on;
}

void OrderDetailPage::drawBar(bool compact)
{
    const BarShape shape{compact, order_record::canMessageCustomer(*m_order), order_record::channel(*m_order), OrderLinks::current()};
    // An empty m_barShape never equals a shape, so the first draw and a forced redraw always get
    // past this check. Otherwise a reload that changes none of the four values keeps the existing
    // buttons and an open menu.
    if (m_barShape == shape)
        return;
    m_barShape = shape;
    QLayout* layout = m_barActions->layout();
    // takeAt() passes on the layout item but not its widget, so the two are disposed of
    // separately. Hiding the widget takes it off screen at once, ahead of its deferred deletion.
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Later: a menu of the old bar may still be closing.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    auto* menu = new QMenu(m_barActions);
    menu->setObjectName(QStringLiteral("orderMenu"));
    if (!compact)
        addBarIcons(shape);
    addMenuEntries(shape, menu);
    // Happens only in the wide layout with no settings links, since the compact menu always has
    // refresh and SMS. The button is then left out instead of opening an empty menu, and menu()
    // returns null.
    if (menu->actions().isEmpty()) {
        delete menu;
        m_menu = nullptr;
        return;
    }
    QToolButton* more = ui::iconButton(QStringLiteral("more_vert"), QStringLiteral("بیشتر"), m_barActions);
    more->setObjectName(QStringLiteral("menuButton"));
    more->setPopupMode(QToolButton::InstantPopup);
    more->setMenu(menu);
    layout->addWidget(more);
    m_menu = menu;
}

// Used only in the wide layout; the compact one offers the same actions as menu entries. A
// customer who cannot be messaged gets a disabled icon here, whereas the compact menu drops the
// entry.
void OrderDetailPage::addBarIcons(const BarShape& shape)
{
    auto add = [this](const QString& icon, const QString& tooltip, const QString& name, std::function<void()> run, bool enabled = true) {
        QToolButton* b = ui::iconButton(icon, tooltip, m_barActions);
        b->setObjectName(name);
        b->setEnabled(enabled);
        connect(b, &QToolButton::clicked, this, std::move(run));
        m_barActions->layout()->addWidget(b);
        actions().guard(b);
    };
    if (shape.links.printLabels)
        add(QStringLiteral("local_post_office"), QStringLiteral("برچسب پستی"), QStringLiteral("labelIcon"),
            starter(&OrderDetailPage::printShippingLabel, "label"));
    if (shape.links.printInvoices)
        add(QStringLiteral("receipt"), QStringLiteral("فاکتور"), QStringLiteral("invoiceIcon"), starter(&OrderDetailPage::printInvoice, "invoice"));
    add(QStringLiteral("send"), order_detail::messageLabel(shape.channel), QStringLiteral("messageIcon"),
        starter(&OrderDetailPage::sendCustomerMessage, "message"), shape.canMessage);
    add(QStringLiteral("sms"), QStringLiteral("ارسال پیامک"), QStringLiteral("smsIcon"), starter(&OrderDetailPage::sendOrderSms, "sms"));
    add(QStringLiteral("refresh"), QStringLiteral("بازنشانی"), QStringLiteral("refreshIcon"), [this] { reload(LoadMode::quiet); });
}

void OrderDetailPage::addMenuEntries(const BarShape& shape, QMenu* menu)
{
    // The value is what runMenu() compares against, so each string here needs the same spelling
    // there; an unmatched one makes the entry do nothing.
    auto add = [this, menu](const QString& text, const QString& value) {
        QAction* action = menu->addAction(text);
        action->setData(value);
        connect(action, &QAction::triggered, this, [this, value] { runMenu(value); });
    };
    if (shape.compact) {
        add(QStringLiteral("بازنشانی"), QStringLiteral("refresh"));
        if (shape.links.printLabels)
            add(QStringLiteral("برچسب پستی"), QStringLiteral("label"));
        if (shape.links.printInvoices)
            add(QStringLiteral("فاکتور"), QStringLiteral("invoice"));
        if (shape.canMessage)
            add(order_detail::messageLabel(shape.channel), QStringLiteral("message"));
        add(QStringLiteral("ارسال پیامک"), QStringLiteral("sms"));
        if (shape.links.hasSettings())
            menu->addSeparator();
    }
    if (shape.links.labelSettings)
        add(QStringLiteral("تنظیمات برچسب پستی"), QStringLiteral("label_settings"));
    // The escape is a zero-width non-joiner: it keeps the plural ending from joining the word
    // before it without showing a space.
    if (shape.links.shippingSettings)
        add(QStringLiteral("روش\u200Cهای ارسال"), QStringLiteral("shipping_settings"));
    if (shape.links.invoiceSettings)
        add(QStringLiteral("تنظیمات فاکتور"), QStringLiteral("invoice_settings"));
}

// Creates every card as a child of one content widget, then arranges them in one column or two.
// The caller takes ownership of the returned widget.
QWidget* OrderDetailPage::drawBody(bool compact)
{
    using namespace order_detail;
    const Json& order = *m_order;
    const Handlers on = handlers();
    auto* content = new QWidget;
    QWidget* header = statusHeader(order, content);
    QWidget* tools = quickTools(order, on, content);
    QWidget* customer = customerCard(order, on, content);
    QWidget* recipient = recipientCard(order, on, content);
    QWidget* payment = paymentCard(order, content);
    QWidget* tracking = trackingCard(order, on, content);
    QWidget* items = itemsCard(order, content);
    QWidget* receipt = receiptCard(order, compact, on, content);
    QWidget* notes = notesCard(order, on, content);
    QWidget* messages = messagesCard(order, content);
    QWidget* totals = totalsCard(order, content);

    auto* busy = new QWidget(content);
    busy->setObjectName(QStringLiteral("busyIndicator"));
    (new QHBoxLayout(busy))->addWidget(new ProgressRing(28, 3, busy), 0, Qt::AlignCenter);
    // A draw can happen while an action is running, after busyChanged was already sent, so the new
    // indicator takes its starting state from isBusy().
    busy->setVisible(isBusy());
    m_busyIndicator = busy;

    const QMargins padding = AppSpacing::pagePadding(this);
    const bool hasSteps = !workflow().isEmpty();
    // Null entries are skipped, which lets the steps column be absent when the order offers no
    // workflow. The layout is returned without a parent, so the caller has to install it.
    auto column = [](std::initializer_list<QWidget*> widgets) {
        auto* layout = new QVBoxLayout;
        layout->setSpacing(12);
        for (QWidget* w : widgets) {
            if (w)
                layout->addWidget(w);
        }
        return layout;
    };
    if (compact) {
        QVBoxLayout* layout = column({header, tools, customer, recipient, payment, tracking, items, receipt, notes, messages, totals, busy});
        layout->setContentsMargins(padding.left(), 12, padding.right(), 16);
        // Room above the bottom bar.
        if (hasSteps)
            layout->addSpacing(72);
        layout->addStretch(1);
        content->setLayout(layout);
        return content;
    }
    QWidget* steps = nullptr;
    if (hasSteps) {
        steps = new QWidget(content);
        steps->setObjectName(QStringLiteral("orderActionColumn"));
        auto* stepsLayout = new QVBoxLayout(steps);
        stepsLayout->setContentsMargins(0, 0, 0, 0);
        stepsLayout->setSpacing(12);
        addWorkflowButtons(workflow(), on, stepsLayout, steps);
    }
    // Built with content as parent, which makes it that widget's layout; the two columns are added
    // to it below.
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(padding.left(), 16, padding.right(), 24);
    row->setSpacing(AppSpacing::gutter(this));
    QVBoxLayout* start = column({header, tools, items, receipt, notes, messages});
    start->addStretch(1);
    QVBoxLayout* end = column({totals, customer, recipient, payment, tracking, steps, busy});
    end->addStretch(1);
    // Stretch factors share the width 65 to 35: of 1000 pixels left after margins and spacing,
    // about 650 go to this column and 350 to the other, as long as minimum sizes allow.
    row->addLayout(start, 65);
    row->addLayout(end, 35);
    return content;
}

// Returns null when the order offers no steps, and draw() passes that on so that no bar is set.
// The theme colours are written into the style sheet as fixed values, so a theme change reaches
// the bar only through a redraw.
QWidget* OrderDetailPage::workflowBar()
{
    const QList<OrderAction> steps = workflow();
    if (steps.isEmpty())
        return nullptr;
    const AppColors& colors = AppContext::of(this).colors();
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("orderActionBar"));
    bar->setStyleSheet(QStringLiteral("QFrame#orderActionBar { background-color: %1; border-top: 1px solid %2; }")
                           .arg(colors.surfaceContainer.name(), colors.outlineVariant.name()));
    auto* column = new QVBoxLayout(bar);
    const QMargins padding = AppSpacing::pagePadding(this);
    column->setContentsMargins(padding.left(), 10, padding.right(), 10);
    column->setSpacing(8);
    order_detail::addWorkflowButtons(steps, handlers(), column, bar);
    return bar;
}

void OrderDetailPage::copy(const QString& value, const QString& label)
{
    QGuiApplication::clipboard()->setText(value);
    // The label comes first in the message and names what was copied; the value itself is not
    // shown.
    showSnack(label + QStringLiteral(" کپی شد"));
}

void OrderDetailPage::openReceipt(const QString& url)
{
    openReceiptViewer(this, url);
}

void OrderDetailPage::openCustomer(qint64 customerId)
{
    // Checked again at the moment of the call, because the links may differ from those read when
    // the card was drawn.
    if (OrderLinks::current().customerPage)
        OrderLinks::open(RouteId::customerDetail, this, m_session, customerId);
}

// Runs the entry whose value was stored with the menu action; an unknown value does nothing. The
// links are read at the time of the call, so a settings entry from an older menu is ignored if its
// page is no longer offered.
void OrderDetailPage::runMenu(const QString& value)
{
    const OrderLinks links = OrderLinks::current();
    if (value == QLatin1String("refresh"))
        reload(LoadMode::quiet);
    else if (value == QLatin1String("label"))
        starter(&OrderDetailPage::printShippingLabel, "label")();
    else if (value == QLatin1String("invoice"))
        starter(&OrderDetailPage::printInvoice, "invoice")();
    else if (value == QLatin1String("message"))
        starter(&OrderDetailPage::sendCustomerMessage, "message")();
    else if (value == QLatin1String("sms"))
        starter(&OrderDetailPage::sendOrderSms, "sms")();
    else if (value == QLatin1String("label_settings") && links.labelSettings)
        OrderLinks::open(RouteId::shippingLabelSettings, this, m_session);
    else if (value == QLatin1String("shipping_settings") && links.shippingSettings)
        OrderLinks::open(RouteId::shippingMethods, this, m_session);
    else if (value == QLatin1String("invoice_settings") && links.invoiceSettings)
        OrderLinks::open(RouteId::invoiceSettings, this, m_session);
}

} // namespace orvanta::orders
