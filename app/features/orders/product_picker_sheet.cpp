#include "features/orders/product_picker_sheet.h"

#include "core/api/api_exception.h"
#include "core/extensions/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/app_form_sheet.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/snack_bar_host.h"
#include "features/orders/customer_picker_sheet.h"
#include "features/orders/order_barcode_entry.h"
#include "features/orders/order_form_tile.h"
#include "features/orders/variant_choice_dialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvanta {

namespace {

QToolButton* iconButton(const QString& objectName, const QString& icon, const QString& tooltip)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setIcon(AppAssets::icon(icon));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tooltip);
    return button;
}

std::optional<QString> imageUrlOf(const Json& product)
{
    const Json image = product.value("primary_image", Json());
    if (!image.is_object())
        return std::nullopt;
    const QString url = json::text(image, "url").trimmed();
    return url.isEmpty() ? std::nullopt : std::optional<QString>(url);
}

void showSnack(QWidget* widget, const QString& text)
{
    if (SnackBarHost* host = SnackBarHost::of(widget))
        host->show(text);
}

} // namespace

ProductPickerSheet::ProductPickerSheet(SessionState& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_search(new QLineEdit)
    , m_results(new QWidget)
    , m_resultsLayout(new QVBoxLayout(m_results))
{
    setObjectName(QStringLiteral("productPickerSheet"));
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(12);

    m_search->setObjectName(QStringLiteral("productSearchField"));
    m_search->setPlaceholderText(QStringLiteral("جستجوی محصول"));
    connect(m_search, &QLineEdit::returnPressed, this, [this] { load(); });
    QToolButton* scan = iconButton(QStringLiteral("productScanButton"), QStringLiteral("qr_code_scanner"), QStringLiteral("اسکن بارکد"));
    connect(scan, &QToolButton::clicked, this, [this] { scanBarcode(); });
    QToolButton* search = iconButton(QStringLiteral("productSearchButton"), QStringLiteral("search"), QStringLiteral("جستجو"));
    connect(search, &QToolButton::clicked, this, [this] { load(); });
    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(4);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(scan);
    searchRow->addWidget(search);
    layout->addLayout(searchRow);

    m_resultsLayout->setContentsMargins(0, 0, 0, 0);
    m_resultsLayout->setSpacing(2);
    layout->addWidget(m_results, 1);

    auto* sheet = new AppFormSheet(QStringLiteral("افزودن محصول"), body, nullptr, {}, false, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(sheet);

    refresh();
    load();
    QTimer::singleShot(0, m_search, [field = m_search] { field->setFocus(Qt::OtherFocusReason); });
}

QCoro::Task<std::optional<OrderLineDraft>> ProductPickerSheet::pick(QWidget* context, SessionState& session)
{
    auto* sheet = new ProductPickerSheet(session);
    const QVariant result = co_await showAppFormSheet(context, sheet);
    if (!result.canConvert<OrderLineDraft>())
        co_return std::nullopt;
    co_return result.value<OrderLineDraft>();
}

QList<QWidget*> ProductPickerSheet::rows() const
{
    return m_results->findChildren<QWidget*>(QStringLiteral("productRow"));
}

QCoro::Task<> ProductPickerSheet::load()
{
    const quint64 generation = ++m_generation;
    const QPointer<ProductPickerSheet> self(this);
    m_loading = true;
    m_error.clear();
    refresh();

    Query query{{QStringLiteral("per_page"), QStringLiteral("30")}, {QStringLiteral("status"), QStringLiteral("active")}};
    // Typed digits go out in ASCII, as everywhere.
    const QString q = AppFormatters::toEnDigits(m_search->text()).trimmed();
    if (!q.isEmpty())
        query.append({QStringLiteral("q"), q});
    GetOptions options; // a local: g++ 12 destroys temporaries of an awaited call twice
    options.query = query;
    try {
        const Json answer = co_await m_session.api().get(QStringLiteral("/products"), options);
        if (!self || generation != m_generation)
            co_return;
        m_items = pickerListOf(answer);
    } catch (const ApiException& e) {
        if (!self || generation != m_generation)
            co_return;
        m_error = e.message();
    }
    m_loading = false;
    refresh();
}

QCoro::Task<> ProductPickerSheet::pickProduct(Json product)
{
    if (m_pickingProductId)
        co_return;
    const std::optional<qint64> id = json::readId(product.value("id", Json()));
    if (!id)
        co_return;
    const QPointer<ProductPickerSheet> self(this);
    m_pickingProductId = id;
    refresh();

    Json detail;
    try {
        const QString path = QStringLiteral("/products/") + QString::fromUtf8(QUrl::toPercentEncoding(QString::number(*id)));
        const Json answer = co_await m_session.api().get(path);
        if (!self)
            co_return;
        if (answer.is_object() && answer.contains("data") && answer["data"].is_object())
            detail = answer["data"];
        else
            detail = Json::object();
    } catch (const ApiException& e) {
        if (!self)
            co_return;
        m_pickingProductId.reset();
        refresh();
        showSnack(this, e.message());
        co_return;
    }

    const QList<Json> variants = OrderLineDraft::activeVariants(detail);
    if (variants.isEmpty()) {
        m_pickingProductId.reset();
        refresh();
        showSnack(this, QStringLiteral("این محصول تنوع فعالی ندارد"));
        co_return;
    }
    if (variants.size() == 1) {
        m_pickingProductId.reset();
        finish(OrderLineDraft::fromVariant(detail, variants.front()));
        co_return;
    }

    QStringList labels;
    for (const Json& variant : variants)
        labels << OrderLineDraft::variantLabel(detail, variant);
    QString title = json::text(detail, "name").trimmed();
    if (title.isEmpty())
        title = QStringLiteral("انتخاب تنوع");
    const std::optional<int> chosen = co_await VariantChoiceDialog::choose(this, title, labels);
    if (!self)
        co_return;
    m_pickingProductId.reset();
    refresh();
    if (chosen && *chosen >= 0 && *chosen < variants.size())
        finish(OrderLineDraft::fromVariant(detail, variants[*chosen]));
}

QCoro::Task<> ProductPickerSheet::scanBarcode()
{
    const QPointer<ProductPickerSheet> self(this);
    const std::optional<OrderBarcodeHit> hit = co_await OrderBarcodeEntry::show(this, m_session);
    if (!self || !hit)
        co_return;
    finish(OrderLineDraft::fromVariant(hit->product, hit->variant));
}

void ProductPickerSheet::finish(const OrderLineDraft& line)
{
    closeSheet(this, QVariant::fromValue(line));
}

void ProductPickerSheet::refresh()
{
    OrderFormTile::clearLayout(m_resultsLayout);
    if (m_loading) {
        auto* ring = new ProgressRing(36, 4, m_results);
        ring->setColor(AppContext::of(this).colors().primary);
        m_resultsLayout->addSpacing(32);
        m_resultsLayout->addWidget(ring, 0, Qt::AlignHCenter);
        return;
    }
    if (!m_error.isEmpty()) {
        m_resultsLayout->addWidget(new AppErrorState(m_error, [this] { load(); }, m_results));
        return;
    }
    if (m_items.isEmpty()) {
        m_resultsLayout->addWidget(new AppEmptyState(QStringLiteral("محصولی یافت نشد"), QStringLiteral("inventory_2"), {}, {},
                                                     m_results));
        return;
    }
    const AppColors& colors = AppContext::of(this).colors();
    const bool rtl = AppContext::of(this).isFa();
    for (const Json& product : m_items) {
        const std::optional<qint64> id = json::readId(product.value("id", Json()));
        QWidget* trailing = nullptr;
        if (m_pickingProductId && id == m_pickingProductId) {
            auto* ring = new ProgressRing(20, 2.5);
            ring->setColor(colors.primary);
            trailing = ring;
        } else {
            trailing = new AppIconView(rtl ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"), 20,
                                       colors.onSurfaceVariant);
        }
        auto* row = new OrderFormTile(OrderLineDraft::productName(product), AppLabels::productType(product.value("type", Json())),
                                      OrderFormTile::thumbnail(imageUrlOf(product), QStringLiteral("inventory_2"), m_results),
                                      trailing, m_results);
        row->setObjectName(QStringLiteral("productRow"));
        // One product's details at a time.
        row->setEnabled(!m_pickingProductId);
        connect(row, &OrderFormTile::clicked, this, [this, product] { pickProduct(product); });
        m_resultsLayout->addWidget(row);
    }
}

} // namespace orvanta
