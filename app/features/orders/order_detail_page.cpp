#include "features/orders/order_detail_page.h"

#include "core/api/api_exception.h"
#include "core/extensions/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/media/media_url.h"
#include "core/session/session_state.h"
#include "core/utils/open_external_url.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_breakpoints.h"
#include "core/widgets/app_cached_image.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_loading.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/navigator.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/width_class_watcher.h"
#include "core/widgets/customer_message_dialog.h"
#include "features/orders/order_links.h"
#include "features/orders/order_record.h"
#include "features/orders/order_widgets.h"
#include "core/widgets/telegram_html.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoroSignal>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace orvanta {

namespace {


QString dash(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("—") : text;
}

QString trackingSwitchLabel(const QString& channel)
{
    if (channel == QLatin1String("telegram"))
        return QStringLiteral("ارسال به مشتری در تلگرام");
    if (channel == QLatin1String("bale"))
        return QStringLiteral("ارسال به مشتری در بله");
    if (channel == QLatin1String("instagram"))
        return QStringLiteral("ارسال به مشتری در اینستاگرام");
    return {};
}

QString quickMessageLabel(const QString& channel)
{
    if (channel == QLatin1String("telegram"))
        return QStringLiteral("پیام در تلگرام");
    if (channel == QLatin1String("bale"))
        return QStringLiteral("پیام در بله");
    if (channel == QLatin1String("instagram"))
        return QStringLiteral("پیام در اینستاگرام");
    if (channel == QLatin1String("manual") || channel == QLatin1String("wordpress"))
        return QStringLiteral("پیام (غیرفعال)");
    return QStringLiteral("پیام (کانال پشتیبانی نشده)");
}

QString messageKindLabel(const QString& kind)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("tracking"), QStringLiteral("کد رهگیری")},
        {QStringLiteral("custom"), QStringLiteral("پیام دستی")},
        {QStringLiteral("status_confirmed"), QStringLiteral("تأیید سفارش")},
        {QStringLiteral("status_paid"), QStringLiteral("پرداخت\u200Cشده")},
        {QStringLiteral("status_fulfilled"), QStringLiteral("ارسال\u200Cشده")},
        {QStringLiteral("status_cancelled"), QStringLiteral("لغو")},
    };
    return labels.value(kind, kind);
}

QString optionsLabel(const Json& line)
{
    const Json attributes = order_record::object(line, "attributes_json");
    QStringList parts;
    for (const auto& [key, value] : attributes.items()) {
        const QString name = QString::fromStdString(key).trimmed();
        const QString text = json::text(value).trimmed();
        if (!name.isEmpty() && !text.isEmpty())
            parts.append(name + QStringLiteral(": ") + text);
    }
    return parts.join(QStringLiteral(" · "));
}

// Zoom with the wheel, pan by dragging.
class ZoomView final : public QGraphicsView
{
public:
    explicit ZoomView(QWidget* parent = nullptr)
        : QGraphicsView(parent)
    {
        setScene(new QGraphicsScene(this));
        setDragMode(QGraphicsView::ScrollHandDrag);
        setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
        setRenderHint(QPainter::SmoothPixmapTransform);
        setFrameShape(QFrame::NoFrame);
    }

    void setImage(const QImage& image)
    {
        scene()->clear();
        scene()->addPixmap(QPixmap::fromImage(image));
        scene()->setSceneRect(QRectF(QPointF(0, 0), image.size()));
        fitInView(scene()->sceneRect(), Qt::KeepAspectRatio);
    }

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        const double factor = event->angleDelta().y() > 0 ? 1.2 : 1 / 1.2;
        scale(factor, factor);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QGraphicsView::resizeEvent(event);
        if (transform().isIdentity() || transform().m11() < 1.0)
            fitInView(scene()->sceneRect(), Qt::KeepAspectRatio);
    }
};

} // namespace

OrderDetailPage::OrderDetailPage(SessionState& session, qint64 orderId, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_orderId(orderId)
{
    setObjectName(QStringLiteral("orderDetailPage"));
    m_scaffold = new AppScaffold(nullptr, nullptr, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scaffold);
    m_watcher = new WidthClassWatcher(this);
    connect(m_watcher, &WidthClassWatcher::changed, this, [this] { rebuild(); });
    auto* refreshKey = new QShortcut(QKeySequence::Refresh, this);
    refreshKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshKey, &QShortcut::activated, this, [this] { load(); });
    // Left open over the shell through a language or theme change: drawn again from the order it holds.
    connect(&AppContext::of(parent), &AppContext::appearanceChanged, this, [this] { rebuild(); });
    rebuild();
    load();
}

OrderDetailPage::~OrderDetailPage()
{
    ++m_loadGeneration;
}

QString OrderDetailPage::path(const QString& suffix) const
{
    return QStringLiteral("/orders/") + QString::fromLatin1(QUrl::toPercentEncoding(QString::number(m_orderId))) + suffix;
}

void OrderDetailPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The back button depends on the route the page ended up in.
    rebuild();
}

QCoro::Task<> OrderDetailPage::load()
{
    const QPointer<OrderDetailPage> self(this);
    const quint64 generation = ++m_loadGeneration;
    m_loading = true;
    m_error.reset();
    rebuild();
    try {
        const Json answer = co_await m_session.api().get(path());
        if (!self || generation != m_loadGeneration)
            co_return;
        const Json data = answer.is_object() ? answer.value("data", Json()) : Json();
        if (data.is_object())
            m_order = data;
        m_loading = false;
        rebuild();
    } catch (const ApiException& e) {
        if (!self || generation != m_loadGeneration)
            co_return;
        // With an order on screen a failed reload changes nothing.
        if (!m_order)
            m_error = e.message();
        m_loading = false;
        rebuild();
    }
}

QList<OrderAction> OrderDetailPage::actions() const
{
    return m_order ? orderActionsFor(*m_order) : QList<OrderAction>{};
}

QString OrderDetailPage::messageLabel(const QString& channel)
{
    if (channel == QLatin1String("telegram"))
        return QStringLiteral("پیام در تلگرام");
    if (channel == QLatin1String("bale"))
        return QStringLiteral("پیام در بله");
    if (channel == QLatin1String("instagram"))
        return QStringLiteral("پیام در اینستاگرام");
    if (channel == QLatin1String("manual") || channel == QLatin1String("wordpress"))
        return QStringLiteral("پیام (غیرفعال)");
    return QStringLiteral("پیام به مشتری");
}

QString OrderDetailPage::title() const
{
    if (!m_order)
        return QStringLiteral("جزئیات سفارش");
    const Json& order = *m_order;
    if (order_record::channel(order) == QLatin1String("wordpress")) {
        const QString number = order_record::wooCommerceNumber(order);
        if (!number.isEmpty())
            return QStringLiteral("سفارش ووکامرس #") + number;
        return QStringLiteral("سفارش وردپرس #") + AppFormatters::integer(order_record::displayId(order));
    }
    return QStringLiteral("سفارش #") + AppFormatters::integer(order_record::displayId(order));
}

AppBar* OrderDetailPage::appBar() const
{
    return m_scaffold->appBar();
}

QList<QPushButton*> OrderDetailPage::actionButtons() const
{
    QList<QPushButton*> result;
    for (QPushButton* b : findChildren<QPushButton*>(QStringLiteral("orderActionButton")))
        result.append(b);
    return result;
}

void OrderDetailPage::showSnack(const QString& text)
{
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->show(text);
}

void OrderDetailPage::setBusy(bool busy)
{
    m_busy = busy;
    rebuild();
}

void OrderDetailPage::rebuild()
{
    const AppContext& context = AppContext::of(this);
    // Keep the reading position across rebuilds.
    int scrollValue = 0;
    if (auto* scroll = findChild<QScrollArea*>(QStringLiteral("detailScroll")))
        scrollValue = scroll->verticalScrollBar()->value();

    const bool compact = AppBreakpoints::isCompact(this);
    if (m_loading && !m_order) {
        m_scaffold->setAppBar(nullptr);
        m_scaffold->setBottomBar(nullptr);
        m_scaffold->setBody(new AppLoading);
        return;
    }
    auto* bar = new AppBar(title());
    bar->titleLabel()->setObjectName(QStringLiteral("orderTitle"));
    bar->titleLabel()->setWordWrap(false);
    bar->titleLabel()->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->titleLabel()->setAlignment((AppContext::of(this).isFa() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    if (Navigator* navigator = Navigator::of(this); navigator && navigator->indexOf(this) > 0)
        bar->showBackButton();
    if (m_error && !m_order) {
        m_scaffold->setAppBar(bar);
        m_scaffold->setBottomBar(nullptr);
        m_scaffold->setBody(new AppErrorState(*m_error, [this] { load(); }));
        return;
    }
    if (!m_order) {
        m_scaffold->setAppBar(bar);
        m_scaffold->setBody(new AppLoading);
        return;
    }

    const Json& order = *m_order;
    const QString channel = order_record::channel(order);
    const bool canMessage = order_record::canMessageCustomer(order);
    const bool iconsEnabled = !m_loading && !m_busy;
    const OrderLinks hooks = OrderLinks::current();

    auto addIcon = [&](const QString& icon, const QString& tooltip, const QString& name, bool enabled, std::function<void()> run) {
        QToolButton* b = ui::iconButton(icon, tooltip, bar);
        b->setObjectName(name);
        b->setEnabled(enabled);
        connect(b, &QToolButton::clicked, this, std::move(run));
        bar->addActionWidget(b);
        return b;
    };
    auto* menu = new QMenu(bar);
    menu->setObjectName(QStringLiteral("orderMenu"));
    auto addEntry = [&](const QString& text, const QString& value) {
        QAction* action = menu->addAction(text);
        action->setData(value);
        connect(action, &QAction::triggered, this, [this, value] { runMenu(value); });
    };
    if (!compact) {
        if (hooks.printLabels)
            addIcon(QStringLiteral("local_post_office"), QStringLiteral("برچسب پستی"), QStringLiteral("labelIcon"), iconsEnabled,
                    [this] { printShippingLabel(); });
        if (hooks.printInvoices)
            addIcon(QStringLiteral("receipt"), QStringLiteral("فاکتور"), QStringLiteral("invoiceIcon"), iconsEnabled,
                    [this] { printInvoice(); });
        addIcon(QStringLiteral("send"), messageLabel(channel), QStringLiteral("messageIcon"), iconsEnabled && canMessage,
                [this] { sendCustomerMessage(); });
        addIcon(QStringLiteral("sms"), QStringLiteral("ارسال پیامک"), QStringLiteral("smsIcon"), iconsEnabled, [this] { sendOrderSms(); });
        addIcon(QStringLiteral("refresh"), QStringLiteral("بازنشانی"), QStringLiteral("refreshIcon"), iconsEnabled, [this] { load(); });
    } else {
        addEntry(QStringLiteral("بازنشانی"), QStringLiteral("refresh"));
        if (hooks.printLabels)
            addEntry(QStringLiteral("برچسب پستی"), QStringLiteral("label"));
        if (hooks.printInvoices)
            addEntry(QStringLiteral("فاکتور"), QStringLiteral("invoice"));
        if (canMessage)
            addEntry(messageLabel(channel), QStringLiteral("message"));
        addEntry(QStringLiteral("ارسال پیامک"), QStringLiteral("sms"));
        if (hooks.hasSettings())
            menu->addSeparator();
    }
    if (hooks.labelSettings)
        addEntry(QStringLiteral("تنظیمات برچسب پستی"), QStringLiteral("label_settings"));
    if (hooks.shippingSettings)
        addEntry(QStringLiteral("روش\u200Cهای ارسال"), QStringLiteral("shipping_settings"));
    if (hooks.invoiceSettings)
        addEntry(QStringLiteral("تنظیمات فاکتور"), QStringLiteral("invoice_settings"));
    if (!menu->actions().isEmpty()) {
        QToolButton* more = ui::iconButton(QStringLiteral("more_vert"), QStringLiteral("بیشتر"), bar);
        more->setObjectName(QStringLiteral("menuButton"));
        more->setPopupMode(QToolButton::InstantPopup);
        more->setMenu(menu);
        bar->addActionWidget(more);
    }
    m_menu = menu;
    m_scaffold->setAppBar(bar);

    QWidget* body = buildBody();
    m_scaffold->setBody(body);

    const QList<OrderAction> list = actions();
    if (compact && !list.isEmpty()) {
        auto* actionBar = new QFrame;
        actionBar->setObjectName(QStringLiteral("orderActionBar"));
        actionBar->setStyleSheet(QStringLiteral("QFrame#orderActionBar { background-color: %1; border-top: 1px solid %2; }")
                                     .arg(context.colors().surfaceContainer.name(), context.colors().outlineVariant.name()));
        auto* column = new QVBoxLayout(actionBar);
        const QMargins padding = AppSpacing::pagePadding(this);
        column->setContentsMargins(padding.left(), 10, padding.right(), 10);
        column->setSpacing(8);
        for (const OrderAction& action : list) {
            QPushButton* b = ui::button(action.label, action.primary ? ui::ButtonKind::filled : ui::ButtonKind::outlined, {}, actionBar);
            b->setObjectName(QStringLiteral("orderActionButton"));
            b->setProperty("actionKind", int(action.kind));
            if (action.destructive)
                b->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(context.colors().error.name()));
            b->setEnabled(!m_busy);
            const OrderAction::Kind kind = action.kind;
            connect(b, &QPushButton::clicked, this, [this, kind] { runAction(kind); });
            column->addWidget(b);
        }
        m_scaffold->setBottomBar(actionBar);
    } else {
        m_scaffold->setBottomBar(nullptr);
    }

    if (scrollValue > 0) {
        QTimer::singleShot(0, this, [this, scrollValue] {
            if (auto* scroll = findChild<QScrollArea*>(QStringLiteral("detailScroll")))
                scroll->verticalScrollBar()->setValue(scrollValue);
        });
    }
}

QWidget* OrderDetailPage::buildBody()
{
    const AppContext& context = AppContext::of(this);
    const AppColors& colors = context.colors();
    const Json& order = *m_order;
    const bool compact = AppBreakpoints::isCompact(this);
    const bool editable = !m_busy; // every control that changes the order waits for the running action
    const QString channel = order_record::channel(order);
    const QString payment = order_record::paymentMethod(order);
    const OrderLinks hooks = OrderLinks::current();

    // Status header.
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("statusHeader"));
    {
        auto* layout = new QVBoxLayout(header);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        auto* chips = new QWidget(header);
        auto* flow = new FlowLayout(chips, 6, 6);
        flow->addWidget(orders_ui::statusBadge(order_record::status(order), chips));
        flow->addWidget(ui::pill(AppLabels::orderChannel(order.value("channel", Json())), colors.surfaceContainerHigh,
                                        colors.onSurface, chips));
        if (channel == QLatin1String("wordpress")) {
            const QString wc = order_record::wooCommerceNumber(order);
            if (!wc.isEmpty()) {
                const Json meta = order_record::object(order, "payment_meta");
                const QString shown = order_record::text(meta, "wc_order_number").isEmpty() ? json::text(order.value("external_id", Json()))
                                                                                              : json::text(meta.value("wc_order_number", Json()));
                QLabel* chip = ui::pill(QStringLiteral("WC #") + shown, colors.surfaceContainerHigh, colors.onSurface, chips);
                chip->setObjectName(QStringLiteral("wcChip"));
                flow->addWidget(chip);
            }
        }
        flow->addWidget(ui::pill(AppLabels::paymentMethod(payment.isEmpty() ? Json() : Json(payment.toStdString())),
                                        colors.surfaceContainerHigh, colors.onSurface, chips));
        layout->addWidget(chips);
        QLabel* total = ui::label(AppFormatters::money(order_record::amount(order, "total")), ui::TextStyle::headlineSmall, header);
        total->setObjectName(QStringLiteral("headerTotal"));
        layout->addWidget(total);
        layout->addWidget(ui::mutedLabel(QStringLiteral("ثبت: ") + AppFormatters::jalaliFromIso(order.value("created_at", Json()), true), ui::TextStyle::bodySmall, header));
        if (order.contains("updated_at") && !order["updated_at"].is_null())
            layout->addWidget(
                ui::mutedLabel(QStringLiteral("بروزرسانی: ") + AppFormatters::jalaliFromIso(order.value("updated_at", Json()), true), ui::TextStyle::bodySmall, header));
    }

    // Quick tools.
    auto* tools = new QWidget;
    tools->setObjectName(QStringLiteral("quickTools"));
    {
        auto* flow = new FlowLayout(tools, 8, 8);
        auto add = [&](const QString& text, const QString& icon, const QString& name, bool enabled, std::function<void()> run) {
            QPushButton* b = ui::button(text, ui::ButtonKind::outlined, icon, tools);
            b->setObjectName(name);
            b->setEnabled(enabled);
            connect(b, &QPushButton::clicked, this, std::move(run));
            flow->addWidget(b);
        };
        add(quickMessageLabel(channel), QStringLiteral("send"), QStringLiteral("quickMessage"),
            editable && order_record::canMessageCustomer(order), [this] { sendCustomerMessage(); });
        add(QStringLiteral("کد رهگیری"), QStringLiteral("local_shipping"), QStringLiteral("quickTracking"), editable, [this] { editTracking(); });
        if (hooks.printLabels)
            add(QStringLiteral("برچسب پستی"), QStringLiteral("local_post_office"), QStringLiteral("quickLabel"), editable,
                [this] { printShippingLabel(); });
        if (hooks.printInvoices)
            add(QStringLiteral("فاکتور"), QStringLiteral("receipt"), QStringLiteral("quickInvoice"), editable, [this] { printInvoice(); });
        add(QStringLiteral("یادداشت"), QStringLiteral("edit_note"), QStringLiteral("quickNotes"), editable, [this] { editAdminNotes(); });
    }

    // Customer.
    auto* customerCard = new ui::SectionCard(QStringLiteral("مشتری"));
    customerCard->setObjectName(QStringLiteral("customerSection"));
    {
        const Json customer = order_record::object(order, "customer");
        const Json& rawId = customer.value("id", Json());
        if ((rawId.is_number()) && hooks.customerPage) {
            const qint64 id = json::readId(rawId).value_or(0);
            customerCard->setHeaderButton(QStringLiteral("پروفایل"), [this, id] { openCustomer(id); });
        }
        auto* content = customerCard->content();
        content->addWidget(ui::keyValueRow(QStringLiteral("نام"), dash(order_record::text(customer, "name")), {}, customerCard));
        const QString phone = order_record::text(customer, "phone");
        ui::KeyValueOptions phoneOptions{.leftToRight = true};
        if (!phone.isEmpty()) {
            phoneOptions.onCall = [phone] { openExternalUrl(QUrl(QStringLiteral("tel:") + phone)); };
            phoneOptions.onCopy = [this, phone] { copy(phone, QStringLiteral("تلفن")); };
        }
        content->addWidget(ui::keyValueRow(QStringLiteral("تلفن"), AppFormatters::phoneDisplay(phone), phoneOptions, customerCard));
        const QString external = order_record::text(customer, "external_id");
        ui::KeyValueOptions idOptions{.leftToRight = true};
        if (!external.isEmpty())
            idOptions.onCopy = [this, external] { copy(external, QStringLiteral("شناسه")); };
        content->addWidget(ui::keyValueRow(QStringLiteral("شناسه کانال"), external.isEmpty() ? QStringLiteral("—") : AppFormatters::toFaDigits(external),
                                            idOptions, customerCard));
        const QString customerChannel = order_record::text(customer, "channel");
        content->addWidget(ui::keyValueRow(QStringLiteral("کانال"),
                                            AppLabels::orderChannel(customerChannel.isEmpty() ? order.value("channel", Json())
                                                                                              : Json(customerChannel.toStdString())),
                                            {}, customerCard));
    }

    // Recipient.
    auto* recipientCard = new ui::SectionCard(QStringLiteral("گیرنده / تحویل"));
    recipientCard->setObjectName(QStringLiteral("recipientSection"));
    recipientCard->setHeaderButton(QStringLiteral("ویرایش آدرس"), [this] { editShippingAddress(); })->setEnabled(editable);
    {
        const Json meta = order_record::object(order, "payment_meta");
        auto* content = recipientCard->content();
        if (meta.value("for_other", Json()) == Json(true))
            content->addWidget(ui::pill(QStringLiteral("سفارش برای شخص دیگر"), colors.tertiaryContainer, colors.onTertiaryContainer,
                                               recipientCard),
                               0, Qt::AlignLeading);
        const QString name = order_record::text(meta, "recipient_name");
        if (!name.isEmpty())
            content->addWidget(ui::keyValueRow(QStringLiteral("نام"), name, {}, recipientCard));
        const QString phone = order_record::recipientPhone(order);
        if (!phone.isEmpty())
            content->addWidget(ui::keyValueRow(QStringLiteral("تلفن"), AppFormatters::phoneDisplay(phone),
                                                {.onCopy = [this, phone] { copy(phone, QStringLiteral("تلفن گیرنده")); },
                                                 .onCall = [phone] { openExternalUrl(QUrl(QStringLiteral("tel:") + phone)); },
                                                 .leftToRight = true},
                                                recipientCard));
        const QString address = order_record::text(order, "shipping_address");
        ui::KeyValueOptions addressOptions;
        if (!address.isEmpty())
            addressOptions.onCopy = [this, address] { copy(address, QStringLiteral("آدرس")); };
        content->addWidget(ui::keyValueRow(QStringLiteral("آدرس"), address.isEmpty() ? QStringLiteral("ثبت نشده") : address, addressOptions,
                                            recipientCard));
        const QString postal = order_record::text(order, "postal_code");
        ui::KeyValueOptions postalOptions{.leftToRight = true};
        if (!postal.isEmpty())
            postalOptions.onCopy = [this, postal] { copy(postal, QStringLiteral("کدپستی")); };
        content->addWidget(ui::keyValueRow(QStringLiteral("کدپستی"), postal.isEmpty() ? QStringLiteral("ثبت نشده") : AppFormatters::toFaDigits(postal),
                                            postalOptions, recipientCard));
    }

    // Payment and stock.
    auto* paymentCard = new ui::SectionCard(QStringLiteral("پرداخت و موجودی"));
    paymentCard->setObjectName(QStringLiteral("paymentSection"));
    {
        auto* content = paymentCard->content();
        content->addWidget(ui::keyValueRow(QStringLiteral("روش"),
                                            AppLabels::paymentMethod(payment.isEmpty() ? Json() : Json(payment.toStdString())), {}, paymentCard));
        content->addWidget(ui::keyValueRow(QStringLiteral("وضعیت"), AppLabels::orderStatus(order.value("status", Json())), {}, paymentCard));
        const Json meta = order_record::object(order, "payment_meta");
        if (meta.contains("shetab_verify_id") && !meta["shetab_verify_id"].is_null())
            content->addWidget(ui::keyValueRow(
                QStringLiteral("شتاب"), QStringLiteral("#") + AppFormatters::integer(order_record::amount(meta, "shetab_verify_id")), {}, paymentCard));
        QStringList labels;
        for (const Json& reservation : order_record::list(order, "reservations")) {
            const QString label = AppLabels::reservationStatus(reservation.is_object() ? reservation.value("status", Json()) : Json());
            if (!labels.contains(label))
                labels.append(label);
        }
        QWidget* row = ui::keyValueRow(QStringLiteral("رزرو موجودی"), labels.isEmpty() ? QStringLiteral("—") : labels.join(QStringLiteral(" · ")),
                                        {}, paymentCard);
        row->setObjectName(QStringLiteral("reservationRow"));
        content->addWidget(row);
    }

    // Tracking.
    auto* trackingCard = new ui::SectionCard(QStringLiteral("کد رهگیری مرسوله"));
    trackingCard->setObjectName(QStringLiteral("trackingSection"));
    {
        const QString code = order_record::text(order, "tracking_code");
        trackingCard->setHeaderButton(code.isEmpty() ? QStringLiteral("ثبت") : QStringLiteral("ویرایش"), [this] { editTracking(); })
            ->setEnabled(editable);
        auto* content = trackingCard->content();
        if (code.isEmpty()) {
            content->addWidget(ui::mutedLabel(QStringLiteral("هنوز کد رهگیری ثبت نشده."), ui::TextStyle::bodyMedium, trackingCard));
        } else {
            content->addWidget(ui::keyValueRow(QStringLiteral("کد"), AppFormatters::toFaDigits(code),
                                                {.onCopy = [this, code] { copy(code, QStringLiteral("کد رهگیری")); }, .leftToRight = true},
                                                trackingCard));
            const QString url = order_record::text(order, "tracking_url");
            if (!url.isEmpty()) {
                const QString provider = order_record::text(order, "tracking_provider_name");
                QPushButton* open = ui::button(provider.isEmpty() ? QStringLiteral("استعلام آنلاین مرسوله")
                                                                         : QStringLiteral("رهگیری در سامانه ") + provider,
                                                      ui::ButtonKind::outlined, QStringLiteral("open_in_new"), trackingCard);
                open->setObjectName(QStringLiteral("trackingLink"));
                connect(open, &QPushButton::clicked, this, [url] {
                    const QUrl parsed(url, QUrl::StrictMode);
                    if (parsed.isValid())
                        openExternalUrl(parsed);
                });
                content->addWidget(open, 0, Qt::AlignLeading);
            }
        }
    }

    // Lines.
    const Json items = order_record::list(order, "items");
    auto* itemsCard = new ui::SectionCard(QStringLiteral("اقلام (") + AppFormatters::integer(qint64(items.size())) + QStringLiteral(")"));
    itemsCard->setObjectName(QStringLiteral("itemsSection"));
    {
        auto* content = itemsCard->content();
        if (items.empty())
            content->addWidget(ui::mutedLabel(QStringLiteral("آیتمی ثبت نشده."), ui::TextStyle::bodyMedium, itemsCard));
        bool first = true;
        for (const Json& line : items) {
            if (!first)
                content->addWidget(ui::divider(itemsCard));
            first = false;
            auto* row = new QWidget(itemsCard);
            row->setObjectName(QStringLiteral("orderLine"));
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 4, 0, 4);
            rowLayout->setSpacing(12);
            CachedImageOptions options;
            options.fit = ImageFit::Cover;
            options.width = 56;
            options.height = 56;
            const QColor placeholderBg = colors.surfaceContainerHighest;
            const QColor iconColor = colors.onSurfaceVariant;
            auto placeholder = [placeholderBg, iconColor]() -> QWidget* {
                auto* box = new QFrame;
                box->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 8px;").arg(placeholderBg.name()));
                auto* l = new QVBoxLayout(box);
                l->addWidget(new AppIconView(QStringLiteral("image"), 24, iconColor), 0, Qt::AlignCenter);
                return box;
            };
            options.placeholder = placeholder;
            options.errorView = placeholder;
            const QString imageRef = order_record::text(line, "image_url");
            auto* thumb = new AppCachedImage(imageRef.isEmpty() ? std::nullopt : std::optional<QString>(resolveMediaUrl(imageRef)), options, row);
            thumb->setFixedSize(56, 56);
            rowLayout->addWidget(thumb, 0, Qt::AlignTop);
            auto* text = new QVBoxLayout;
            text->setSpacing(2);
            const QString lineTitle = order_record::text(line, "title");
            text->addWidget(ui::label(lineTitle.isEmpty() ? QStringLiteral("—") : lineTitle, ui::TextStyle::titleSmall, row));
            const QString options2 = optionsLabel(line);
            if (!options2.isEmpty())
                text->addWidget(ui::mutedLabel(options2, ui::TextStyle::bodySmall, row));
            const QString sku = order_record::text(order_record::object(line, "variant"), "sku");
            if (!sku.isEmpty())
                text->addWidget(ui::mutedLabel(QStringLiteral("SKU: ") + sku, ui::TextStyle::bodySmall, row));
            const QString warehouse = order_record::text(order_record::object(line, "warehouse"), "name");
            if (!warehouse.isEmpty())
                text->addWidget(ui::mutedLabel(QStringLiteral("انبار: ") + warehouse, ui::TextStyle::bodySmall, row));
            auto* amounts = new QHBoxLayout;
            amounts->addWidget(ui::label(AppFormatters::integer(order_record::quantity(line.value("quantity", Json()))) + QStringLiteral(" × ")
                                              + AppFormatters::money(order_record::amount(line, "unit_price")),
                                          ui::TextStyle::bodyMedium, row),
                               1);
            QLabel* lineTotal = ui::label(AppFormatters::money(order_record::lineTotal(line)), ui::TextStyle::titleSmall, row);
            lineTotal->setObjectName(QStringLiteral("lineTotal"));
            lineTotal->setWordWrap(false);
            amounts->addWidget(lineTotal);
            text->addLayout(amounts);
            rowLayout->addLayout(text, 1);
            content->addWidget(row);
        }
    }

    // Receipt.
    QWidget* receiptCard = nullptr;
    {
        const QString url = order_record::receiptUrl(order);
        if (!url.isEmpty()) {
            auto* card = new ui::SectionCard(QStringLiteral("رسید واریزی"));
            card->setObjectName(QStringLiteral("receiptSection"));
            card->setHeaderButton(QStringLiteral("تمام\u200Cصفحه"), [this, url] { openReceipt(url); });
            CachedImageOptions options;
            options.fit = ImageFit::Cover;
            const QColor bg = colors.surfaceContainerHighest;
            options.errorView = [bg]() -> QWidget* {
                auto* label = new QLabel(QStringLiteral("رسید قابل نمایش نیست"));
                label->setAlignment(Qt::AlignCenter);
                label->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 12px;").arg(bg.name()));
                return label;
            };
            auto* image = new AppCachedImage(resolveMediaUrl(url), options);
            auto* box = new AspectBox(image, compact ? 4.0 / 3.0 : 1.6, card);
            box->setObjectName(QStringLiteral("receiptImage"));
            box->setOnClick([this, url] { openReceipt(url); });
            card->content()->addWidget(box);
            card->content()->addWidget(ui::mutedLabel(QStringLiteral("برای بزرگ\u200Cنمایی کلیک کنید"), ui::TextStyle::bodySmall, card));
            receiptCard = card;
        } else if (payment == QLatin1String("card_to_card")) {
            auto* card = new ui::SectionCard(QStringLiteral("رسید واریزی"));
            card->setObjectName(QStringLiteral("receiptSection"));
            card->content()->addWidget(ui::mutedLabel(QStringLiteral("هنوز رسیدی ثبت نشده است."), ui::TextStyle::bodyMedium, card));
            receiptCard = card;
        }
    }

    // Notes.
    auto* notesCard = new ui::SectionCard(QStringLiteral("یادداشت\u200Cها"));
    notesCard->setObjectName(QStringLiteral("notesSection"));
    notesCard->setHeaderButton(QStringLiteral("ویرایش"), [this] { editAdminNotes(); })->setEnabled(editable);
    {
        auto* content = notesCard->content();
        content->addWidget(ui::label(QStringLiteral("یادداشت مشتری"), ui::TextStyle::labelLarge, notesCard));
        const QString customerNote = order_record::text(order, "customer_note");
        content->addWidget(customerNote.isEmpty() ? ui::mutedLabel(QStringLiteral("یادداشتی از مشتری ثبت نشده."), ui::TextStyle::bodyMedium, notesCard)
                                                  : ui::label(customerNote, ui::TextStyle::bodyMedium, notesCard));
        content->addWidget(ui::label(QStringLiteral("یادداشت داخلی"), ui::TextStyle::labelLarge, notesCard));
        const QString adminNote = order_record::text(order, "admin_notes");
        QLabel* admin = adminNote.isEmpty() ? ui::mutedLabel(QStringLiteral("یادداشتی ثبت نشده."), ui::TextStyle::bodyMedium, notesCard)
                                            : ui::label(adminNote, ui::TextStyle::bodyMedium, notesCard);
        admin->setObjectName(QStringLiteral("adminNotes"));
        content->addWidget(admin);
        const QString systemNote = order_record::text(order, "notes");
        if (!systemNote.isEmpty()) {
            content->addWidget(ui::label(QStringLiteral("یادداشت سیستم"), ui::TextStyle::labelLarge, notesCard));
            content->addWidget(ui::mutedLabel(systemNote, ui::TextStyle::bodySmall, notesCard));
        }
    }

    // Messages sent to the customer, newest first.
    QWidget* messagesCard = nullptr;
    const Json messages = order_record::list(order, "staff_messages");
    if (!messages.empty()) {
        auto* card = new ui::SectionCard(QStringLiteral("پیام\u200Cهای ارسال\u200Cشده"));
        card->setObjectName(QStringLiteral("staffMessagesSection"));
        for (size_t i = messages.size(); i-- > 0;) {
            const Json& entry = messages[i];
            if (i + 1 < messages.size())
                card->content()->addWidget(ui::divider(card));
            auto* box = new QWidget(card);
            box->setObjectName(QStringLiteral("staffMessage"));
            auto* layout = new QVBoxLayout(box);
            layout->setContentsMargins(0, 4, 0, 4);
            layout->setSpacing(4);
            auto* top = new QHBoxLayout;
            QLabel* kind = ui::label(messageKindLabel(order_record::messageKind(entry)), ui::TextStyle::labelLarge, box);
            kind->setObjectName(QStringLiteral("messageKind"));
            top->addWidget(kind, 1);
            const bool delivered = entry.is_object() && entry.value("delivered", Json()) == Json(true);
            QLabel* state = delivered ? ui::mutedLabel(QStringLiteral("ارسال شد"), ui::TextStyle::bodySmall, box) : ui::label(QStringLiteral("ارسال نشد"), ui::TextStyle::bodySmall, box);
            if (!delivered)
                state->setProperty("error", true);
            state->setWordWrap(false);
            top->addWidget(state);
            layout->addLayout(top);
            layout->addWidget(ui::mutedLabel(AppFormatters::jalaliFromIso(entry.is_object() ? entry.value("at", Json()) : Json(), true), ui::TextStyle::bodySmall, box));
            const QString error = order_record::text(entry, "delivery_error");
            if (!delivered && !error.isEmpty()) {
                QLabel* errorLabel = ui::label(error, ui::TextStyle::bodySmall, box);
                errorLabel->setObjectName(QStringLiteral("deliveryError"));
                errorLabel->setProperty("error", true);
                layout->addWidget(errorLabel);
            }
            if (entry.is_object() && entry.value("has_photo", Json()) == Json(true)) {
                auto* photo = new QHBoxLayout;
                photo->addWidget(new AppIconView(QStringLiteral("image"), 16, colors.onSurfaceVariant, AppAssets::IconStyle::Outlined, box));
                photo->addWidget(ui::mutedLabel(QStringLiteral("با تصویر"), ui::TextStyle::bodySmall, box), 1);
                layout->addLayout(photo);
            }
            auto* text = new TelegramTextView(entry.is_object() ? json::text(entry.value("body", Json())) : QString(), box);
            text->setObjectName(QStringLiteral("messageBody"));
            layout->addWidget(text);
            card->content()->addWidget(box);
        }
        messagesCard = card;
    }

    // Totals.
    auto* totalsCard = new ui::SectionCard(QStringLiteral("خلاصه مالی"));
    totalsCard->setObjectName(QStringLiteral("totalsSection"));
    {
        auto* content = totalsCard->content();
        content->addWidget(ui::keyValueRow(QStringLiteral("جمع اقلام"), AppFormatters::money(order_record::amount(order, "subtotal")), {}, totalsCard));
        const double discount = order_record::amount(order, "discount_amount");
        if (discount > 0) {
            const QString code = order_record::text(order, "discount_code");
            content->addWidget(ui::keyValueRow(code.isEmpty() ? QStringLiteral("تخفیف") : QStringLiteral("تخفیف (") + code + QStringLiteral(")"),
                                                AppFormatters::money(discount), {}, totalsCard));
        }
        const double shipping = order_record::amount(order, "shipping_amount");
        const QString method = order_record::text(order, "shipping_method_name");
        if (shipping > 0 || !method.isEmpty()) {
            const QString value = shipping > 0 ? AppFormatters::money(shipping)
                : order_record::isCashOnDelivery(order) ? QStringLiteral("پس\u200Cکرایه (پرداخت در مقصد)")
                                                        : QStringLiteral("رایگان");
            QWidget* row = ui::keyValueRow(method.isEmpty() ? QStringLiteral("هزینه ارسال") : QStringLiteral("هزینه ارسال (") + method + QStringLiteral(")"),
                                            value, {}, totalsCard);
            row->setObjectName(QStringLiteral("shippingRow"));
            content->addWidget(row);
        }
        content->addWidget(ui::divider(totalsCard));
        auto* final = new QHBoxLayout;
        final->addWidget(ui::label(QStringLiteral("مبلغ نهایی"), ui::TextStyle::titleSmall, totalsCard), 1);
        QLabel* total = ui::label(AppFormatters::money(order_record::amount(order, "total")), ui::TextStyle::titleMedium, totalsCard);
        total->setObjectName(QStringLiteral("finalTotal"));
        total->setWordWrap(false);
        final->addWidget(total);
        content->addLayout(final);
    }

    // The action column of wide layouts.
    QWidget* actionColumn = nullptr;
    const QList<OrderAction> list = actions();
    if (!compact && !list.isEmpty()) {
        actionColumn = new QWidget;
        actionColumn->setObjectName(QStringLiteral("orderActionColumn"));
        auto* column = new QVBoxLayout(actionColumn);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        for (const OrderAction& action : list) {
            QPushButton* b = ui::button(action.label, action.primary ? ui::ButtonKind::filled : ui::ButtonKind::outlined, {}, actionColumn);
            b->setObjectName(QStringLiteral("orderActionButton"));
            b->setProperty("actionKind", int(action.kind));
            if (action.destructive)
                b->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(colors.error.name()));
            b->setEnabled(!m_busy);
            const OrderAction::Kind kind = action.kind;
            connect(b, &QPushButton::clicked, this, [this, kind] { runAction(kind); });
            column->addWidget(b);
        }
    }
    QWidget* busyIndicator = nullptr;
    if (m_busy) {
        busyIndicator = new QWidget;
        busyIndicator->setObjectName(QStringLiteral("busyIndicator"));
        auto* l = new QHBoxLayout(busyIndicator);
        l->addWidget(new ProgressRing(28, 3, busyIndicator), 0, Qt::AlignCenter);
    }

    auto* content = new QWidget;
    const QMargins padding = AppSpacing::pagePadding(this);
    const int gap = AppSpacing::gutter(this);
    if (compact) {
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(padding.left(), 12, padding.right(), 16);
        column->setSpacing(12);
        for (QWidget* w : {header, tools, static_cast<QWidget*>(customerCard), static_cast<QWidget*>(recipientCard),
                           static_cast<QWidget*>(paymentCard), static_cast<QWidget*>(trackingCard), static_cast<QWidget*>(itemsCard),
                           receiptCard, static_cast<QWidget*>(notesCard), messagesCard, static_cast<QWidget*>(totalsCard), busyIndicator}) {
            if (w)
                column->addWidget(w);
        }
        if (!list.isEmpty())
            column->addSpacing(72);
        column->addStretch(1);
    } else {
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(padding.left(), 16, padding.right(), 24);
        row->setSpacing(gap);
        auto* left = new QVBoxLayout;
        left->setSpacing(12);
        for (QWidget* w : {header, tools, static_cast<QWidget*>(itemsCard), receiptCard, static_cast<QWidget*>(notesCard), messagesCard}) {
            if (w)
                left->addWidget(w);
        }
        left->addStretch(1);
        auto* right = new QVBoxLayout;
        right->setSpacing(12);
        for (QWidget* w : {static_cast<QWidget*>(totalsCard), static_cast<QWidget*>(customerCard), static_cast<QWidget*>(recipientCard),
                           static_cast<QWidget*>(paymentCard), static_cast<QWidget*>(trackingCard), actionColumn, busyIndicator}) {
            if (w)
                right->addWidget(w);
        }
        right->addStretch(1);
        row->addLayout(left, 65);
        row->addLayout(right, 35);
    }

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("detailScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(new AppContentFrame(content, 1280));
    return scroll;
}

QCoro::Task<> OrderDetailPage::runAction(OrderAction::Kind kind)
{
    using Kind = OrderAction::Kind;
    switch (kind) {
    case Kind::ApprovePayment:
        co_await reviewCardPayment(true);
        break;
    case Kind::RejectPayment:
        co_await reviewCardPayment(false);
        break;
    case Kind::Confirm:
        co_await setStatus(QStringLiteral("confirmed"), QStringLiteral("سفارش تأیید شود؟"), QStringLiteral("تأیید سفارش"));
        break;
    case Kind::RecordPayment:
        co_await setStatus(QStringLiteral("paid"), QStringLiteral("پرداخت این سفارش ثبت شود و وارد صف ارسال شود؟"), QStringLiteral("ثبت پرداخت"));
        break;
    case Kind::Fulfill:
        co_await fulfillOrder();
        break;
    case Kind::Cancel:
        co_await setStatus(QStringLiteral("cancelled"), {}, {});
        break;
    }
}

QCoro::Task<> OrderDetailPage::applyReply(const Json& reply)
{
    const Json data = reply.is_object() ? reply.value("data", Json()) : Json();
    if (data.is_object()) {
        m_order = data;
        rebuild();
        co_return;
    }
    co_await load();
}

QCoro::Task<> OrderDetailPage::setStatus(QString status, QString question, QString title)
{
    if (m_busy || !m_order)
        co_return;
    const QPointer<OrderDetailPage> self(this);
    QString reason;
    if (status == QLatin1String("cancelled")) {
        auto* dialog = new AppDialog(this, QStringLiteral("cancelDialog"), QStringLiteral("لغو سفارش"));
        const ScopedDialog<QDialog> guard(dialog);
        dialog->addText(QStringLiteral("آیا از لغو این سفارش اطمینان دارید؟"));
        auto* chips = new QWidget(dialog);
        auto* flow = new FlowLayout(chips, 6, 6);
        auto* field = new QLineEdit(dialog);
        field->setObjectName(QStringLiteral("reasonField"));
        field->setPlaceholderText(QStringLiteral("مثلاً انصراف مشتری…"));
        const QStringList reasons = {QStringLiteral("انصراف خریدار"), QStringLiteral("عدم پرداخت در مهلت مقرر"),
                                     QStringLiteral("ناموجودی کالا در انبار"), QStringLiteral("شماره تماس یا آدرس نامعتبر"),
                                     QStringLiteral("ثبت تکراری سفارش")};
        for (const QString& text : reasons) {
            QPushButton* chip = ui::button(text, ui::ButtonKind::outlined, {}, chips);
            chip->setObjectName(QStringLiteral("reasonChip"));
            chip->setStyleSheet(QStringLiteral("QPushButton { min-height: 28px; min-width: 0px; padding: 0px 10px; font-size: 12px; }"));
            connect(chip, &QPushButton::clicked, field, [field, text] { field->setText(text); });
            flow->addWidget(chip);
        }
        dialog->body()->addWidget(chips);
        dialog->body()->addWidget(ui::fieldLabel(QStringLiteral("علت لغو سفارش (اختیاری)"), dialog));
        dialog->body()->addWidget(field);
        dialog->addConfirmActions(QStringLiteral("تأیید و لغو سفارش"));
        const int result = co_await awaitDialog(dialog);
        if (!self || !guard || result != QDialog::Accepted)
            co_return;
        reason = field->text().trimmed();
    } else {
        auto* dialog = new AppDialog(this, QStringLiteral("statusDialog"), title);
        const ScopedDialog<QDialog> guard(dialog);
        dialog->addText(question);
        dialog->addConfirmActions(QStringLiteral("تأیید"));
        const int result = co_await awaitDialog(dialog);
        if (!self || result != QDialog::Accepted)
            co_return;
    }
    if (m_busy)
        co_return;
    Json body = Json::object();
    body["status"] = status.toStdString();
    if (!reason.isEmpty())
        body["reason"] = reason.toStdString();
    setBusy(true);
    bool ok = false;
    try {
        co_await m_session.api().patch(path(QStringLiteral("/status")), body);
        ok = true;
    } catch (const ApiException& e) {
        if (self)
            showSnack(e.message());
    }
    if (!self)
        co_return;
    if (ok) {
        // Whatever the reply holds, the order is read again.
        co_await load();
        if (!self)
            co_return;
        showSnack(QStringLiteral("وضعیت به\u200Cروز شد"));
    }
    setBusy(false);
}

QCoro::Task<> OrderDetailPage::fulfillOrder()
{
    if (m_busy || !m_order)
        co_return;
    const QPointer<OrderDetailPage> self(this);
    if (order_record::text(*m_order, "tracking_code").isEmpty()) {
        auto* dialog = new AppDialog(this, QStringLiteral("fulfillDialog"), QStringLiteral("ارسال سفارش"));
        const ScopedDialog<QDialog> guard(dialog);
        dialog->addText(QStringLiteral("کد رهگیری ثبت نشده. می\u200Cخواهید اول کد رهگیری وارد کنید؟"));
        dialog->addButton(QStringLiteral("فقط علامت ارسال"), ui::ButtonKind::text, 1, QStringLiteral("markOnlyButton"));
        dialog->addButton(QStringLiteral("وارد کردن کد"), ui::ButtonKind::filled, 2, QStringLiteral("enterCodeButton"));
        dialog->finishButtons();
        const int result = co_await awaitDialog(dialog);
        if (!self || result == 0)
            co_return;
        if (result == 2) {
            const bool saved = co_await editTracking();
            if (!self || !saved)
                co_return;
        }
    }
    co_await setStatus(QStringLiteral("fulfilled"), QStringLiteral("سفارش به\u200Cعنوان ارسال\u200Cشده ثبت شود؟"), QStringLiteral("ارسال سفارش"));
}

QCoro::Task<> OrderDetailPage::reviewCardPayment(bool approve)
{
    if (m_busy || !m_order)
        co_return;
    const QPointer<OrderDetailPage> self(this);
    {
        auto* dialog = new AppDialog(this, QStringLiteral("reviewDialog"), approve ? QStringLiteral("تأیید پرداخت") : QStringLiteral("رد رسید"));
        const ScopedDialog<QDialog> guard(dialog);
        dialog->addText(approve ? QStringLiteral("پرداخت این سفارش تأیید و وضعیت به «پرداخت\u200Cشده» تغییر کند؟")
                                : QStringLiteral("رسید رد و سفارش لغو شود؟"));
        dialog->addConfirmActions(QStringLiteral("تأیید"));
        const int result = co_await awaitDialog(dialog);
        if (!self || result != QDialog::Accepted || m_busy)
            co_return;
    }
    setBusy(true);
    std::optional<Json> reply;
    try {
        reply = co_await m_session.api().post(path(approve ? QStringLiteral("/payment/approve") : QStringLiteral("/payment/reject")));
    } catch (const ApiException& e) {
        if (self)
            showSnack(e.message());
    }
    if (!self)
        co_return;
    if (reply) {
        co_await load();
        if (!self)
            co_return;
        const QString message = json::text(*reply, "message");
        showSnack(!message.isEmpty() ? message : approve ? QStringLiteral("پرداخت تأیید شد") : QStringLiteral("پرداخت رد شد"));
    }
    setBusy(false);
}

QCoro::Task<bool> OrderDetailPage::editTracking()
{
    if (m_busy || !m_order)
        co_return false;
    const QPointer<OrderDetailPage> self(this);
    const QString channel = order_record::channel(*m_order);
    const QString switchLabel = trackingSwitchLabel(channel);
    QString code;
    bool notify = false;
    {
        auto* dialog = new AppDialog(this, QStringLiteral("trackingDialog"), QStringLiteral("کد رهگیری پستی"));
        const ScopedDialog<QDialog> guard(dialog);
        dialog->body()->addWidget(ui::fieldLabel(QStringLiteral("کد رهگیری"), dialog));
        auto* field = new QLineEdit(dialog);
        field->setObjectName(QStringLiteral("trackingField"));
        field->setLayoutDirection(Qt::LeftToRight);
        field->setText(json::text(m_order->value("tracking_code", Json())));
        dialog->body()->addWidget(field);
        QCheckBox* notifySwitch = nullptr;
        if (!switchLabel.isEmpty()) {
            notifySwitch = new QCheckBox(switchLabel, dialog);
            notifySwitch->setObjectName(QStringLiteral("notifySwitch"));
            notifySwitch->setChecked(true);
            dialog->body()->addWidget(notifySwitch);
        }
        // An empty code is refused in the dialog, which stays open with the
        // reason under the field (an existing code cannot be cleared here).
        QLabel* error = ui::errorLabel(QStringLiteral("کد رهگیری را وارد کنید."), dialog);
        error->setObjectName(QStringLiteral("trackingError"));
        error->hide();
        dialog->body()->insertWidget(dialog->body()->indexOf(field) + 1, error);
        connect(field, &QLineEdit::textChanged, error, [field, error] {
            error->hide();
            field->setProperty("error", false);
            ui::repolish(field);
        });
        dialog->addConfirmActions(QStringLiteral("ذخیره"), [field, error] {
            if (!field->text().trimmed().isEmpty())
                return true;
            error->show();
            field->setProperty("error", true);
            ui::repolish(field);
            field->setFocus(Qt::OtherFocusReason);
            return false;
        });
        const int result = co_await awaitDialog(dialog);
        if (!self || !guard || result != QDialog::Accepted)
            co_return false;
        code = AppFormatters::toEnDigits(field->text()).trimmed();
        notify = notifySwitch && notifySwitch->isChecked();
    }
    if (code.isEmpty() || m_busy)
        co_return false;
    Json body = Json::object();
    body["tracking_code"] = code.toStdString();
    body["notify_customer"] = notify;
    setBusy(true);
    std::optional<Json> reply;
    try {
        reply = co_await m_session.api().post(path(QStringLiteral("/tracking")), body);
    } catch (const ApiException& e) {
        if (self)
            showSnack(e.message());
    }
    if (!self)
        co_return false;
    if (reply) {
        co_await applyReply(*reply);
        if (!self)
            co_return true;
        const QString message = json::text(*reply, "message");
        showSnack(message.isEmpty() ? QStringLiteral("ذخیره شد") : message);
    }
    setBusy(false);
    co_return reply.has_value();
}

QCoro::Task<> OrderDetailPage::editShippingAddress()
{
    if (m_busy || !m_order)
        co_return;
    const QPointer<OrderDetailPage> self(this);
    Json body;
    {
        auto* dialog = new AppDialog(this, QStringLiteral("addressDialog"), QStringLiteral("آدرس تحویل"));
        const ScopedDialog<QDialog> guard(dialog);
        dialog->body()->addWidget(ui::fieldLabel(QStringLiteral("آدرس"), dialog));
        auto* address = new QPlainTextEdit(dialog);
        address->setObjectName(QStringLiteral("addressField"));
        address->setTabChangesFocus(true);
        followTypedDirection(address);
        address->setPlainText(json::text(m_order->value("shipping_address", Json())));
        address->setFixedHeight(address->fontMetrics().lineSpacing() * 4 + 2 * AppTheme::fieldPadding + 4);
        dialog->body()->addWidget(address);
        dialog->body()->addWidget(ui::fieldLabel(QStringLiteral("کدپستی"), dialog));
        auto* postal = new QLineEdit(dialog);
        postal->setObjectName(QStringLiteral("postalField"));
        postal->setLayoutDirection(Qt::LeftToRight);
        postal->setInputMethodHints(Qt::ImhDigitsOnly);
        postal->setText(json::text(m_order->value("postal_code", Json())));
        dialog->body()->addWidget(postal);
        dialog->addConfirmActions(QStringLiteral("ذخیره"));
        const int result = co_await awaitDialog(dialog);
        if (!self || !guard || result != QDialog::Accepted)
            co_return;
        // Digits typed in Persian or Arabic are sent as ASCII.
        body = Json::object();
        body["shipping_address"] = address->toPlainText().trimmed().toStdString();
        body["postal_code"] = AppFormatters::toEnDigits(postal->text()).trimmed().toStdString();
    }
    co_await patchOrder(body, QStringLiteral("آدرس ذخیره شد"));
}

QCoro::Task<> OrderDetailPage::editAdminNotes()
{
    if (m_busy || !m_order)
        co_return;
    const QPointer<OrderDetailPage> self(this);
    Json body;
    {
        auto* dialog = new AppDialog(this, QStringLiteral("notesDialog"), QStringLiteral("یادداشت داخلی"));
        const ScopedDialog<QDialog> guard(dialog);
        auto* field = new QPlainTextEdit(dialog);
        field->setObjectName(QStringLiteral("notesField"));
        field->setTabChangesFocus(true);
        followTypedDirection(field);
        field->setPlaceholderText(QStringLiteral("یادداشت فقط برای تیم فروشگاه…"));
        field->setPlainText(json::text(m_order->value("admin_notes", Json())));
        field->setFixedHeight(field->fontMetrics().lineSpacing() * 6 + 2 * AppTheme::fieldPadding + 4);
        dialog->body()->addWidget(field);
        dialog->addConfirmActions(QStringLiteral("ذخیره"));
        const int result = co_await awaitDialog(dialog);
        if (!self || !guard || result != QDialog::Accepted)
            co_return;
        body = Json::object();
        body["admin_notes"] = field->toPlainText().trimmed().toStdString();
    }
    co_await patchOrder(body, QStringLiteral("یادداشت ذخیره شد"));
}

QCoro::Task<> OrderDetailPage::patchOrder(Json body, QString successText)
{
    if (m_busy)
        co_return;
    const QPointer<OrderDetailPage> self(this);
    setBusy(true);
    std::optional<Json> reply;
    try {
        reply = co_await m_session.api().patch(path(), body);
    } catch (const ApiException& e) {
        if (self)
            showSnack(e.message());
    }
    if (!self)
        co_return;
    if (reply) {
        co_await applyReply(*reply);
        if (!self)
            co_return;
        showSnack(successText);
    }
    setBusy(false);
}

QCoro::Task<> OrderDetailPage::sendOrderSms()
{
    if (m_busy || !m_order)
        co_return;
    const QPointer<OrderDetailPage> self(this);
    const Json sms = order_record::object(*m_order, "sms");
    if (sms.value("ready", Json()) != Json(true)) {
        const QString reason = order_record::text(sms, "reason");
        showSnack(reason.isEmpty() ? QStringLiteral("ارسال پیامک ممکن نیست.") : reason);
        co_return;
    }
    {
        auto* dialog = new AppDialog(this, QStringLiteral("smsDialog"), QStringLiteral("ارسال پیامک"));
        const ScopedDialog<QDialog> guard(dialog);
        const double price = std::trunc(order_record::amount(sms, "price"));
        dialog->addText(QStringLiteral("پیامک برای مشتری ارسال شود؟\nهزینه: ") + AppFormatters::money(price));
        dialog->addButton(QStringLiteral("ارسال"), ui::ButtonKind::filled, 1, QStringLiteral("confirmButton"));
        dialog->addButton(QStringLiteral("انصراف"), ui::ButtonKind::text, 0, QStringLiteral("cancelButton"));
        dialog->finishButtons();
        const int result = co_await awaitDialog(dialog);
        if (!self || result != 1 || m_busy)
            co_return;
    }
    setBusy(true);
    std::optional<Json> reply;
    try {
        reply = co_await m_session.api().post(path(QStringLiteral("/sms")));
    } catch (const ApiException& e) {
        if (self)
            showSnack(e.message());
    }
    if (!self)
        co_return;
    if (reply) {
        co_await applyReply(*reply);
        if (!self)
            co_return;
        const QString message = json::text(*reply, "message");
        showSnack(message.isEmpty() ? QStringLiteral("پیامک ارسال شد") : message);
    }
    setBusy(false);
}

QCoro::Task<> OrderDetailPage::sendCustomerMessage()
{
    if (m_busy || !m_order)
        co_return;
    const QPointer<OrderDetailPage> self(this);
    if (!order_record::canMessageCustomer(*m_order)) {
        showSnack(QStringLiteral("ارسال پیام فقط برای سفارش\u200Cهای تلگرام، بله و اینستاگرام ممکن است."));
        co_return;
    }
    const Json messaging = order_record::object(*m_order, "messaging");
    const QString reason = order_record::text(messaging, "reason");
    if (messaging.value("ready", Json()) != Json(true) && !reason.isEmpty()) {
        auto* dialog = new AppDialog(this, QStringLiteral("messageWarningDialog"), QStringLiteral("ارسال ممکن است ناموفق باشد"));
        const ScopedDialog<QDialog> guard(dialog);
        dialog->addText(reason + QStringLiteral("\n\nپیام در سفارش ثبت می\u200Cشود؛ در صورت امکان بعداً دوباره تلاش کنید."));
        dialog->addButton(QStringLiteral("ادامه"), ui::ButtonKind::filled, 1, QStringLiteral("continueButton"));
        dialog->addButton(QStringLiteral("انصراف"), ui::ButtonKind::text, 0, QStringLiteral("cancelButton"));
        dialog->finishButtons();
        const int result = co_await awaitDialog(dialog);
        if (!self || result != 1)
            co_return;
    }
    const std::optional<CustomerMessageDraft> draft = co_await showCustomerMessageDialog(this);
    if (!self || !draft || !draft->hasContent() || m_busy)
        co_return;
    Json body = Json::object();
    body["body"] = draft->body.toStdString();
    const QString photoName = draft->photoName.value_or(QStringLiteral("message.jpg"));
    co_await sendMessage(body, draft->photoBytes, photoName, draft->body);
}

QCoro::Task<> OrderDetailPage::sendMessage(Json body, std::optional<QByteArray> photo, QString photoName, QString bodyText)
{
    const QPointer<OrderDetailPage> self(this);
    setBusy(true);
    std::optional<Json> reply;
    try {
        if (photo) {
            MultipartOptions options;
            options.bytes = *photo;
            options.filename = photoName.isEmpty() ? QStringLiteral("message.jpg") : photoName;
            options.fields = {{QStringLiteral("body"), bodyText}};
            reply = co_await m_session.api().postMultipart(path(QStringLiteral("/message")), QStringLiteral("photo"), options);
        } else {
            reply = co_await m_session.api().post(path(QStringLiteral("/message")), body);
        }
    } catch (const ApiException& e) {
        if (self)
            showSnack(e.message());
    }
    if (!self)
        co_return;
    if (reply) {
        co_await applyReply(*reply);
        if (!self)
            co_return;
        const QString message = json::text(*reply, "message");
        const bool delivered = reply->is_object() && reply->value("delivered", Json()) == Json(true);
        showSnack(!message.isEmpty() ? message : delivered ? QStringLiteral("ارسال شد") : QStringLiteral("پیام ثبت شد ولی ارسال نشد"));
    }
    setBusy(false);
}

QCoro::Task<> OrderDetailPage::printInvoice()
{
    const OrderLinks hooks = OrderLinks::current();
    if (!m_order || !hooks.printInvoices)
        co_return;
    const QPointer<OrderDetailPage> self(this);
    const QList<qint64> ids{m_orderId};
    const Json shown = *m_order;
    co_await OrderLinks::print(RouteId::printInvoices, this, m_session, ids, shown);
    if (self)
        co_await self->load();
}

QCoro::Task<> OrderDetailPage::printShippingLabel()
{
    const OrderLinks hooks = OrderLinks::current();
    if (!m_order || !hooks.printLabels)
        co_return;
    const QPointer<OrderDetailPage> self(this);
    const QList<qint64> ids{m_orderId};
    const Json shown = *m_order;
    co_await OrderLinks::print(RouteId::printLabels, this, m_session, ids, shown);
    if (self)
        co_await self->load();
}

void OrderDetailPage::copy(const QString& value, const QString& label)
{
    QGuiApplication::clipboard()->setText(value);
    showSnack(label + QStringLiteral(" کپی شد"));
}

void OrderDetailPage::openReceipt(const QString& url)
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("receiptViewer"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("رسید واریزی"));
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* view = new ZoomView(dialog);
    auto* failed = new QLabel(QStringLiteral("نمایش تصویر ممکن نشد"), dialog);
    failed->setAlignment(Qt::AlignCenter);
    failed->hide();
    auto* loader = new AppCachedImage(resolveMediaUrl(url), {}, dialog);
    loader->hide();
    layout->addWidget(view, 1);
    layout->addWidget(failed, 1);
    connect(loader, &AppCachedImage::stateChanged, dialog, [view, failed, loader](AppCachedImage::State state) {
        if (state == AppCachedImage::State::Loaded) {
            view->setImage(loader->image());
        } else if (state == AppCachedImage::State::Failed || state == AppCachedImage::State::Empty) {
            view->hide();
            failed->show();
        }
    });
    if (loader->state() == AppCachedImage::State::Loaded)
        view->setImage(loader->image());
    else if (loader->state() != AppCachedImage::State::Loading) {
        view->hide();
        failed->show();
    }
    const QWidget* window = this->window();
    dialog->resize(qMax(320, window->width() - 64), qMax(240, window->height() - 64));
    dialog->open();
}

void OrderDetailPage::openCustomer(qint64 customerId)
{
    const OrderLinks hooks = OrderLinks::current();
    if (hooks.customerPage)
        OrderLinks::open(RouteId::customerDetail, this, m_session, customerId);
}

void OrderDetailPage::runMenu(const QString& value)
{
    const OrderLinks hooks = OrderLinks::current();
    if (value == QLatin1String("refresh"))
        load();
    else if (value == QLatin1String("label"))
        printShippingLabel();
    else if (value == QLatin1String("invoice"))
        printInvoice();
    else if (value == QLatin1String("message"))
        sendCustomerMessage();
    else if (value == QLatin1String("sms"))
        sendOrderSms();
    else if (value == QLatin1String("label_settings") && hooks.labelSettings)
        OrderLinks::open(RouteId::shippingLabelSettings, this, m_session);
    else if (value == QLatin1String("shipping_settings") && hooks.shippingSettings)
        OrderLinks::open(RouteId::shippingMethods, this, m_session);
    else if (value == QLatin1String("invoice_settings") && hooks.invoiceSettings)
        OrderLinks::open(RouteId::invoiceSettings, this, m_session);
}

} // namespace orvanta
