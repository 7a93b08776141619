#pragma once

#include "features/orders/order_line_draft.h"
#include "features/orders/order_picker_sheet.h"

#include <optional>

namespace orvanta {
class PageActions;
} // namespace orvanta

namespace orvanta::orders {

// Searches the store's active products; tapping one loads its variants and
// closes with a line for its only active variant, or for the one chosen in
// a dialog when there are several. The scan button finds a variant by its
// barcode instead. One pick at a time: a tap or a scan holds the sheet.
class ProductPickerSheet final : public OrderPickerSheet
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductPickerSheet)

public:
    explicit ProductPickerSheet(SessionState& session, QWidget* parent = nullptr);

    // Completes with the line to add, or nothing.
    static OwnedTask<std::optional<OrderLineDraft>> pick(QWidget* context, SessionState& session);

    OwnedTask<> pickProduct(Json product);
    OwnedTask<> scanBarcode();

    // The product whose details the sheet is reading; its row spins.
    std::optional<qint64> pickingProductId() const { return m_pickingProductId; }
    bool isBusy() const;

protected:
    QWidget* buildRow(const Json& product, QWidget* parent) override;

private:
    // A spinner on the row of the product being read, a chevron on the others.
    QWidget* rowTrailing(const std::optional<qint64>& id) const;
    // Follows the hold: the rows' trailing marks and whether they react.
    void refreshRows();
    // The product's record with its variants; nothing when it could not be had.
    OwnedTask<std::optional<Json>> fetchProduct(qint64 id);
    void finish(const OrderLineDraft& line);

    PageActions* m_actions;
    std::optional<qint64> m_pickingProductId;
};

} // namespace orvanta::orders
