/*
 * Lets the user settle on one product variant and hands the finished order line back as the
 * sheet's result. A tap runs pickProduct, which takes a hold from m_actions, reads the product
 * with fetchProduct and narrows its variants to one; a scan runs scanBarcode, which gets product
 * and variant in a single hit. Both end in finish, and pick unwraps the value for its caller. The
 * rows are drawn from m_actions and m_pickingProductId together, and a change of the hold is what
 * redraws them, so the id has to be right before the hold changes.
 */
#include "features/orders/product_picker_sheet.h"

#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_labels.h"
#include "core/session/session_state.h"
#include "core/widgets/app_form_sheet.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/snack_bar_host.h"
#include "features/orders/order_barcode_entry.h"
#include "features/orders/order_form_tile.h"
#include "features/orders/variant_choice_dialog.h"

#include <QToolButton>
#include <QUrl>
#include <QVariant>

namespace orvanta::orders {

namespace {

std::optional<QString> imageUrlOf(const Json& product)
{
    // A missing image and a null one both fail the object check, and a blank URL counts as no
    // image too.
    const Json image = product.value("primary_image", Json());
    if (!image.is_object())
        return std::nullopt;
    const QString url = json::text(image, "url").trimmed();
    return url.isEmpty() ? std::nullopt : std::optional<QString>(url);
}

void showSnack(QWidget* widget, const QString& text)
{
    // Without a host the text is dropped and the caller carries on.
    if (SnackBarHost* host = SnackBarHost::of(widget))
        host->show(text);
}

} // namespace

ProductPickerSheet::ProductPickerSheet(SessionState& session, QWidget* parent)
    : OrderPickerSheet(session,
                       Config{.name = QStringLiteral("product"),
                              .title = QStringLiteral("افزودن محصول"),
                              .searchPlaceholder = QStringLiteral("جستجوی محصول"),
                              .path = QStringLiteral("/products"),
                              .query = {{QStringLiteral("per_page"), QStringLiteral("30")},
                                        {QStringLiteral("status"), QStringLiteral("active")}},
                              .emptyText = QStringLiteral("محصولی یافت نشد"),
                              .emptyIcon = QStringLiteral("inventory_2")},
                       parent)
    , m_actions(new PageActions(this))
{
    QToolButton* scan = iconButton(QStringLiteral("productScanButton"), QStringLiteral("qr_code_scanner"), QStringLiteral("اسکن بارکد"));
    connect(scan, &QToolButton::clicked, this, [this] { launch(this, scanBarcode(), {.context = QStringLiteral("scan a barcode")}); });
    addSearchRowButton(scan);
    m_actions->guard(scan);
    // The rows follow the hold: none reacts while a pick runs.
    connect(m_actions, &PageActions::busyChanged, this, [this] { refreshRows(); });
    // Comes last because buildRow reads m_actions through isBusy, so no row may be built before
    // that member is set.
    start();
}

bool ProductPickerSheet::isBusy() const
{
    return m_actions->isBusy();
}

OwnedTask<std::optional<OrderLineDraft>> ProductPickerSheet::pick(QWidget* context, SessionState& session)
{
    auto* sheet = new ProductPickerSheet(session);
    const QVariant result = co_await showAppFormSheet(context, sheet);
    // A result that holds no OrderLineDraft, such as an invalid QVariant, counts as nothing
    // picked.
    if (!result.canConvert<OrderLineDraft>())
        co_return std::nullopt;
    co_return result.value<OrderLineDraft>();
}

OwnedTask<std::optional<Json>> ProductPickerSheet::fetchProduct(qint64 id)
{
    try {
        const QString path = QStringLiteral("/products/") + QString::fromUtf8(QUrl::toPercentEncoding(QString::number(id)));
        const Json answer = co_await m_session.api().get(path);
        // A record without its variants offers none.
        const Json& detail = json::field(answer, "data");
        // An empty object is not the same as nothing: pickProduct goes on to count its variants,
        // while nothing tells it that the error was already shown here.
        co_return detail.is_object() ? detail : Json::object();
    } catch (const ApiException& e) {
        showSnack(this, e.message());
    }
    co_return std::nullopt;
}

// Takes the product by value, so the coroutine owns its copy across the waits below.
OwnedTask<> ProductPickerSheet::pickProduct(Json product)
{
    const std::optional<qint64> id = json::readId(json::field(product, "id"));
    // A second tap stops here, before it could overwrite m_pickingProductId and move the spinner
    // to another row.
    if (!id || isBusy())
        co_return;
    // Named before the hold, so the rows drawn for it show which one spins.
    m_pickingProductId = id;
    BusyScope busy = m_actions->hold();
    const std::optional<Json> detail = co_await fetchProduct(*id);
    const QList<Json> variants = detail ? OrderLineDraft::activeVariants(*detail) : QList<Json>{};
    // Skipped after a failed read: variants is empty then too, but fetchProduct has already shown
    // its own message.
    if (detail && variants.isEmpty())
        showSnack(this, QStringLiteral("این محصول تنوع فعالی ندارد"));
    // An index into variants. It stays empty when there is no active variant or the dialog is
    // cancelled, and the sheet then stays open for another pick.
    std::optional<int> chosen;
    if (variants.size() == 1) {
        chosen = 0;
    } else if (variants.size() > 1) {
        QStringList labels;
        for (const Json& variant : variants)
            labels << OrderLineDraft::variantLabel(*detail, variant);
        const QString name = json::text(*detail, "name").trimmed();
        chosen = co_await VariantChoiceDialog::choose(this, name.isEmpty() ? QStringLiteral("انتخاب تنوع") : name, labels);
    }
    // Cleared before the release, so that the rows redrawn when the hold ends show no spinner.
    m_pickingProductId.reset();
    busy.release();
    if (chosen && *chosen >= 0 && *chosen < variants.size())
        finish(OrderLineDraft::fromVariant(*detail, variants[*chosen]));
}

OwnedTask<> ProductPickerSheet::scanBarcode()
{
    // The scope lives until the coroutine ends, so the rows stay disabled for as long as the
    // barcode entry runs.
    const BusyScope busy = m_actions->hold();
    if (!busy)
        co_return;
    if (const std::optional<OrderBarcodeHit> hit = co_await OrderBarcodeEntry::scan(this, m_session))
        finish(OrderLineDraft::fromVariant(hit->product, hit->variant));
}

void ProductPickerSheet::finish(const OrderLineDraft& line)
{
    closeSheet(this, QVariant::fromValue(line));
}

QWidget* ProductPickerSheet::rowTrailing(const std::optional<qint64>& id) const
{
    const AppColors& colors = AppContext::of(this).colors();
    // The first test matters for rows without an id: two empty optionals compare equal, so such a
    // row would spin whenever nothing is being picked.
    if (m_pickingProductId && id == m_pickingProductId) {
        auto* ring = new ProgressRing(20, 2.5);
        ring->setColor(colors.primary);
        return ring;
    }
    // Forward: drawn pointing left on a right-to-left screen.
    return new AppIconView(QStringLiteral("chevron_right"), 20, colors.onSurfaceVariant);
}

QWidget* ProductPickerSheet::buildRow(const Json& product, QWidget* parent)
{
    const std::optional<qint64> id = json::readId(product.value("id", Json()));
    auto* row = new OrderFormTile(OrderLineDraft::productName(product), AppLabels::productType(product.value("type", Json())),
                                  OrderFormTile::thumbnail(imageUrlOf(product), QStringLiteral("inventory_2"), parent),
                                  rowTrailing(id), parent);
    if (id)
        row->setProperty("productId", *id);
    // One product's details at a time.
    row->setEnabled(!isBusy());
    connect(row, &OrderFormTile::clicked, this,
            [this, product] { launch(this, pickProduct(product), {.context = QStringLiteral("pick a product")}); });
    return row;
}

void ProductPickerSheet::refreshRows()
{
    // The rows change in place: built again, the one clicked would go, the
    // focus would run on down the list and the sheet scroll after it.
    for (QWidget* widget : rows()) {
        // The cast is unchecked and relies on rows() holding the tiles that buildRow returned.
        auto* row = static_cast<OrderFormTile*>(widget);
        // A row built without an id has no such property; the invalid QVariant becomes an empty
        // optional and the row keeps its chevron.
        const QVariant id = row->property("productId");
        row->setTrailing(rowTrailing(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt));
        row->setEnabled(!isBusy());
    }
}

} // namespace orvanta::orders
