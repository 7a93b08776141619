#pragma once

#include "features/orders/order_picker_sheet.h"

#include <optional>

namespace orvanta::orders {

// Searches the store's customers and closes with the one tapped.
class CustomerPickerSheet final : public OrderPickerSheet
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerPickerSheet)

public:
    explicit CustomerPickerSheet(SessionState& session, QWidget* parent = nullptr);

    // Completes with the chosen customer as received, or nothing.
    static OwnedTask<std::optional<Json>> pick(QWidget* context, SessionState& session);

protected:
    QWidget* buildRow(const Json& customer, QWidget* parent) override;
};

} // namespace orvanta::orders
