/*
 * Supplies the customer-specific parts of a picker sheet: the request path and texts go to
 * OrderPickerSheet through its Config, and buildRow() turns each record into a tile. A tapped tile
 * closes the sheet with the record wrapped in PickedCustomer, and pick() unwraps it for the
 * caller.
 */
#include "features/orders/customer_picker_sheet.h"

#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/widgets/app_form_sheet.h"
#include "core/widgets/close_sheet.h"
#include "features/orders/order_form_tile.h"
#include "features/orders/order_line_draft.h"

namespace orvanta::orders {

CustomerPickerSheet::CustomerPickerSheet(SessionState& session, QWidget* parent)
    : OrderPickerSheet(session,
                       Config{.name = QStringLiteral("customer"),
                              .title = QStringLiteral("انتخاب مشتری"),
                              .searchPlaceholder = QStringLiteral("جستجو"),
                              .path = QStringLiteral("/customers"),
                              .query = {{QStringLiteral("per_page"), QStringLiteral("30")}},
                              .emptyText = QStringLiteral("مشتری‌ای یافت نشد"),
                              .emptyIcon = QStringLiteral("person_search")},
                       parent)
{
    // Called from this constructor and not the base's, so a virtual call made from it already
    // reaches the buildRow() below.
    start();
}

OwnedTask<std::optional<Json>> CustomerPickerSheet::pick(QWidget* context, SessionState& session)
{
    auto* sheet = new CustomerPickerSheet(session);
    const QVariant result = co_await showAppFormSheet(context, sheet);
    // A sheet closed without a tap carries no PickedCustomer, which becomes an empty result.
    if (!result.canConvert<PickedCustomer>())
        co_return std::nullopt;
    co_return result.value<PickedCustomer>().record;
}

QWidget* CustomerPickerSheet::buildRow(const Json& customer, QWidget* parent)
{
    const QString name = json::text(customer, "name").trimmed();
    QString subtitle = AppLabels::orderChannel(customer.value("channel", Json()));
    const QString phone = json::text(customer, "phone").trimmed();
    if (!phone.isEmpty())
        subtitle = AppFormatters::joined({subtitle, AppFormatters::phoneDisplay(phone)});
    auto* row = new OrderFormTile(name.isEmpty() ? QStringLiteral("بدون نام") : name, subtitle, nullptr, nullptr, parent);
    // The record is captured by value, because the reference passed to buildRow() need not last
    // until the tap.
    connect(row, &OrderFormTile::clicked, this,
            [this, customer] { closeSheet(this, QVariant::fromValue(PickedCustomer{customer})); });
    return row;
}

} // namespace orvanta::orders
