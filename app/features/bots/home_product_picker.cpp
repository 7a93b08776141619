/*
 * Shows products in a bottom sheet and gives back the one tapped. pickProduct fills a
 * RecordListView whose rows ProductPickRowDelegate paints; a tap closes the sheet with the row's
 * number, and the waiting coroutine uses that number as an index into its own products. The
 * model's rows and that array must therefore stay in the same order while the sheet is open.
 */
#include "features/bots/home_product_picker.h"

#include "core/widgets/app_context.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/row_painter.h"
#include "core/widgets/ui.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orvanta::bots::home {

namespace {

constexpr int pickerPadding = 12;

QString productIdText(const Json& product)
{
    // An id that isn't an integer is shown as its text, so the row still has something to tell it
    // by.
    const std::optional<qint64> id = json::integer(json::field(product, "id"));
    return QStringLiteral("#") + (id ? QString::number(*id) : json::text(json::field(product, "id")));
}

QString productNameOf(const Json& product)
{
    const QString name = json::text(json::field(product, "name"));
    return name.isEmpty() ? productIdText(product) : name;
}

} // namespace

int ProductPickRowDelegate::rowHeight(const Json&, int) const
{
    const AppTextStyles& styles = row_paint::textStyles(this);
    // This has to add up to what paintRow lays out: with line heights of 24 and 16 it is 12 + 24 +
    // 2 + 16 + 12 = 66.
    return 2 * pickerPadding + row_paint::lineHeight(styles.bodyLarge.font) + 2 + row_paint::lineHeight(styles.bodySmall.font);
}

void ProductPickRowDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                                      const QWidget* view) const
{
    const AppColors& colors = AppContext::of(view).colors();
    const AppTextStyles& styles = row_paint::textStyles(this);
    if (state.hovered || state.pressed || state.focused)
        painter->fillRect(rect, colors.surfaceContainerHigh);
    const QRect inner = rect.adjusted(16, pickerPadding, -16, -pickerPadding);
    const int first = row_paint::lineHeight(styles.bodyLarge.font);
    row_paint::text(painter, QRect(inner.left(), inner.top(), inner.width(), first), productNameOf(record), styles.bodyLarge.font,
                    colors.onSurface);
    row_paint::text(painter, QRect(inner.left(), inner.top() + first + 2, inner.width(), row_paint::lineHeight(styles.bodySmall.font)),
                    productIdText(record), styles.bodySmall.font, colors.onSurfaceVariant);
    painter->setPen(colors.outlineVariant);
    // QRect's bottom is its last row of pixels, so the line stays inside this row and the next one
    // doesn't paint over it.
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
}

QString ProductPickRowDelegate::accessibleText(const Json& record) const
{
    return productNameOf(record);
}

std::optional<PickedProduct> pickedOf(const Json& product)
{
    // Without a readable id there is nothing to link a slide to, so the product gives none,
    // although its row is still painted.
    const std::optional<qint64> id = json::readId(json::field(product, "id"));
    if (!id)
        return std::nullopt;
    PickedProduct picked{*id, productNameOf(product), {}};
    // Only the first image is looked at; later ones aren't tried when it has no address.
    if (const Json& images = json::field(product, "images"); images.is_array() && !images.empty())
        picked.imageUrl = json::text(json::field(images.front(), "url"));
    return picked;
}

// The products are taken by value because the coroutine reads them again after the sheet closes,
// when the caller's own may be gone.
QCoro::Task<std::optional<PickedProduct>> pickProduct(QWidget* context, Json products)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("productPicker"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(8);
    QLabel* title = ui::label(QStringLiteral("انتخاب محصول"), ui::TextStyle::titleMedium, content);
    title->setContentsMargins(16, 0, 16, 0);
    column->addWidget(title);
    column->addWidget(ui::divider(content));
    auto* list = new RecordListView(content);
    list->setObjectName(QStringLiteral("productPickerList"));
    list->setRowDelegate(new ProductPickRowDelegate);
    list->records()->setRecords(products);
    column->addWidget(list, 1);
    QObject::connect(list, &RecordListView::rowActivated, list, [list](int row) { closeSheet(list, row); });

    const QVariant chosen = co_await showBottomSheet(context, content, BottomSheet::Options{.heightFactor = 0.7});
    bool ok = false;
    const int row = chosen.toInt(&ok);
    // An invalid QVariant converts to 0, so without these checks closing the sheet with no choice
    // would pick the first product.
    if (!chosen.isValid() || !ok || row < 0 || row >= int(products.size()))
        co_return std::nullopt;
    co_return pickedOf(products[size_t(row)]);
}

} // namespace orvanta::bots::home
