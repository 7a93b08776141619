#pragma once

#include "core/json.h"
#include "core/widgets/record_row_delegate.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace orvanta::bots::home {

struct PickedProduct
{
    qint64 id = 0;
    QString name;     // "#" and the id when the product has none
    QString imageUrl; // the first image's, or empty
};

// A product row of the picker: its name (or "#" and its id) and "#" and its id under it.
class ProductPickRowDelegate final : public RecordRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductPickRowDelegate)

public:
    using RecordRowDelegate::RecordRowDelegate;

    int rowHeight(const Json& record, int width) const override;
    void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                  const QWidget* view) const override;
    QString accessibleText(const Json& record) const override;
};

// What a product of the list gives a new slide.
std::optional<PickedProduct> pickedOf(const Json& product);

// The sheet "انتخاب محصول" over 70 % of the window, one row per product;
// completes with the product tapped, or none when it is closed otherwise.
QCoro::Task<std::optional<PickedProduct>> pickProduct(QWidget* context, Json products);

} // namespace orvanta::bots::home
