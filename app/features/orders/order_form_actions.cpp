// What the manual order form does: its pickers, its line edits and the order it sends.
#include "features/orders/order_form_page.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "features/orders/customer_picker_sheet.h"
#include "features/orders/order_barcode_entry.h"
#include "features/orders/order_form_fields.h"
#include "features/orders/order_form_price_dialog.h"
#include "features/orders/order_lookup.h"
#include "features/orders/order_record.h"
#include "features/orders/product_picker_sheet.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <memory>
#include <optional>
#include <utility>

namespace orvanta::orders {

namespace {

QString trimmedText(const QLineEdit* edit)
{
    return edit->text().trimmed();
}

// Trims the two ends; line breaks inside the text are kept.
QString trimmedText(const QPlainTextEdit* edit)
{
    return edit->toPlainText().trimmed();
}

} // namespace

// Turning this off forgets the chosen customer, so turning it on again starts without one, and
// save refuses until a customer is picked.
void OrderFormPage::setUseExistingCustomer(bool existing)
{
    m_useExistingCustomer = existing;
    if (!existing)
        m_selectedCustomer.reset();
    refreshCustomer();
    m_edits->noteEdited(QStringLiteral("customer"));
}

// Choosing a method may replace the typed shipping cost. If methodById finds nothing, the cost
// stays as typed, and both refreshes still run.
void OrderFormPage::selectShippingMethod(const std::optional<QString>& id)
{
    m_shippingMethodId = id;
    if (const std::optional<Json> method = methodById(id)) {
        const Json& costType = json::field(*method, "cost_type");
        // A method without a cost type is treated as fixed, so its price, when present, is still
        // applied.
        const QString type = costType.is_null() ? QStringLiteral("fixed") : json::text(costType);
        const Json& price = json::field(*method, "price");
        // Both types charge nothing on this order, so any price in the method is ignored: "cod"
        // with a price of 50000 still fills in 0.
        if (type == QLatin1String("cod") || type == QLatin1String("free"))
            m_shippingCost->setText(order_form::screenDigits(QStringLiteral("0")));
        else if (!price.is_null())
            m_shippingCost->setText(order_form::screenDigits(OrderFormTotals::amountText(asNumber(price))));
        // A fixed method without a price leaves the typed cost alone.
    }
    refreshShipping();
    refreshTotals();
}

void OrderFormPage::addLineDraft(const OrderLineDraft& line)
{
    // Lines from the picker and the scanner both pass through mergeInto, because the other methods
    // find a line by its variant id and not by position.
    OrderLineDraft::mergeInto(m_lines, line);
    refreshLines();
    refreshTotals();
    m_edits->noteEdited(QStringLiteral("lines"));
}

void OrderFormPage::changeQuantity(qint64 variantId, qint64 quantity)
{
    for (OrderLineDraft& line : m_lines) {
        // The quantity never drops below 1: 0 or -2 is stored as 1. Taking a product off the order
        // is left to removeLine.
        if (line.variantId == variantId)
            line.quantity = std::max<qint64>(1, quantity);
    }
    refreshLines();
    refreshTotals();
    m_edits->noteEdited(QStringLiteral("lines"));
}

void OrderFormPage::removeLine(qint64 variantId)
{
    m_lines.removeIf([variantId](const OrderLineDraft& line) { return line.variantId == variantId; });
    refreshLines();
    refreshTotals();
    m_edits->noteEdited(QStringLiteral("lines"));
}

OwnedTask<> OrderFormPage::addLine()
{
    // A picker closed without a choice gives no line, and the form is not marked as edited.
    if (const std::optional<OrderLineDraft> line = co_await ProductPickerSheet::pick(this, m_session))
        addLineDraft(*line);
}

OwnedTask<> OrderFormPage::pickCustomer()
{
    const std::optional<Json> customer = co_await CustomerPickerSheet::pick(this, m_session);
    // Cancelling leaves the earlier customer and mode as they were, which is why neither is
    // touched before this check.
    if (!customer)
        co_return;
    m_useExistingCustomer = true;
    m_selectedCustomer = *customer;
    fillFromCustomer(*customer);
    refreshCustomer();
    m_edits->noteEdited(QStringLiteral("customer"));
}

OwnedTask<> OrderFormPage::scanBarcodeAndAdd()
{
    const std::optional<OrderBarcodeHit> hit =
        co_await OrderBarcodeEntry::scan(this, m_session, QStringLiteral("اسکن بارکد و افزودن به فاکتور"));
    // A variant without a readable id is dropped quietly: the line could be neither edited nor
    // sent, as both go by that id.
    if (!hit || !json::readId(json::field(hit->variant, "id")))
        co_return;
    const OrderLineDraft line = OrderLineDraft::fromScan(hit->product, hit->variant);
    addLineDraft(line);
    showSnack(QStringLiteral("«") + line.name + QStringLiteral("» به اقلام فاکتور اضافه شد."), 2000);
}

OwnedTask<> OrderFormPage::editLinePrice(int index)
{
    // Checked before the index is used. After the dialog the index is not used again, since rows
    // may have moved; the variant id saved below takes its place.
    if (index < 0 || index >= m_lines.size())
        co_return;
    const qint64 variantId = m_lines[index].variantId;
    const std::optional<double> price = co_await OrderFormPriceDialog::ask(this, m_lines[index].unitPrice);
    if (!price)
        co_return;
    // The line is found again by its variant: the list may have changed meanwhile.
    for (OrderLineDraft& line : m_lines) {
        if (line.variantId == variantId)
            line.unitPrice = *price;
    }
    refreshLines();
    refreshTotals();
    m_edits->noteEdited(QStringLiteral("lines"));
}

// Builds the request from the form's present state. Optional values are left out when empty, so
// the server receives no blank strings for them.
Json OrderFormPage::buildBody() const
{
    // Computed once, so the shipping and discount sent belong to the same calculation.
    const OrderFormTotals sums = totals();
    Json body = Json::object();
    Json lines = Json::array();
    for (const OrderLineDraft& line : m_lines)
        lines.push_back(Json{{"variant_id", line.variantId}, {"quantity", std::max<qint64>(1, line.quantity)}, {"unit_price", line.unitPrice}});
    body["lines"] = lines;
    body["status"] = m_status.toStdString();
    body["payment_method"] = m_paymentMethod.toStdString();
    body["shipping_amount"] = sums.shipping;
    body["discount_amount"] = sums.discount;
    if (m_warehouseId)
        body["warehouse_id"] = *m_warehouseId;
    if (m_shippingMethodId) {
        body["shipping_method_id"] = m_shippingMethodId->toStdString();
        // The name goes along only while the method can still be found and has one; the id is sent
        // regardless.
        if (const std::optional<Json> method = methodById(m_shippingMethodId); method && !json::text(*method, "name").isEmpty())
            body["shipping_method_name"] = json::text(*method, "name").toStdString();
    }
    // Texts typed go trimmed, and only when there is something; digits in ASCII.
    const auto put = [&body](const char* key, const QString& text) {
        if (!text.isEmpty())
            body[key] = text.toStdString();
    };
    put("shipping_address", trimmedText(m_address));
    // Digits typed as "۱۲۳" are sent as "123". The phone below is treated the same way.
    put("postal_code", AppFormatters::toEnDigits(trimmedText(m_postalCode)));
    put("notes", trimmedText(m_internalNote));
    put("customer_note", trimmedText(m_customerNote));

    const QString name = trimmedText(m_name);
    const QString phone = AppFormatters::toEnDigits(trimmedText(m_phone));
    if (m_useExistingCustomer && m_selectedCustomer) {
        // An existing customer is sent by id, with a typed phone added beside it. A typed name is
        // not sent in this case.
        body["customer_id"] = json::field(*m_selectedCustomer, "id");
        if (!phone.isEmpty())
            body["customer"] = Json{{"phone", phone.toStdString()}};
    } else if (!m_useExistingCustomer && (!name.isEmpty() || !phone.isEmpty())) {
        // A new customer needs a name or a phone. With a phone alone the object holds just that,
        // and with both blank the body has no customer at all.
        Json customer = Json::object();
        if (!name.isEmpty())
            customer["name"] = name.toStdString();
        if (!phone.isEmpty())
            customer["phone"] = phone.toStdString();
        body["customer"] = customer;
    }
    return body;
}

// Checks the form, sends the order through the edit session and closes the page with the new
// order's id. On failure the page stays open with its contents.
OwnedTask<> OrderFormPage::save()
{
    // Stops a second press while the first request is still running, which would otherwise record
    // the order twice.
    if (isSubmitting())
        co_return;
    if (m_lines.isEmpty()) {
        showSnack(QStringLiteral("حداقل یک محصول اضافه کنید"));
        co_return;
    }
    if (m_useExistingCustomer && !m_selectedCustomer) {
        showSnack(QStringLiteral("یک مشتری انتخاب کنید"));
        co_return;
    }
    m_saveError->hide();
    ApiClient* api = &m_session.api();
    const Json body = buildBody();
    // What an order whose answer was lost is recognised by.
    order_lookup::SentOrder sent{body, {}, QDateTime::currentDateTimeUtc()};
    // The SKUs must be complete before the lookup below copies `sent`. std::as_const keeps the
    // loop from detaching the shared list.
    for (const OrderLineDraft& line : std::as_const(m_lines))
        sent.skus.append(line.sku);
    // The answer, for the new order's id.
    auto answer = std::make_shared<Json>();
    EditSession::Save saving;
    // Posts the body captured above and ignores the argument, so edits made while the request runs
    // cannot alter what is sent.
    saving.request = [api, body](const Json&) { return api->post(QStringLiteral("/orders"), body); };
    // The reply is kept through a shared pointer because this lambda is moved into the session,
    // while the id is read from the reply after the wait.
    saving.stored = [answer](const Json& reply) {
        *answer = reply;
        return Json::object();
    };
    saving.successText = QStringLiteral("سفارش دستی ثبت شد");
    saving.preferAnswerMessage = false;
    // Everything typed stays; the reason stays on the form too.
    saving.onFailure = [this](const ApiException& failure) {
        m_saveError->setText(failure.message());
        // A failure without a message leaves the label hidden instead of showing an empty line.
        m_saveError->setVisible(!failure.message().isEmpty());
    };
    // An order whose answer was lost is looked for, never sent twice.
    saving.lookup = [api, sent] { return order_lookup::find(*api, sent); };
    // The order sent before the user changed the form is recorded: the list
    // is told when the form closes; what changed since stays on the form.
    saving.onEarlier = [this](const Json& reply) {
        // Kept for popResult, which hands it over when the user closes the form.
        const std::optional<qint64> orderId = order_record::id(json::field(reply, "data"));
        m_recorded = orderId ? QVariant::fromValue<qint64>(*orderId) : QVariant(true);
    };
    if (!co_await m_edits->save(std::move(saving)))
        co_return;
    // Saved either way: an answer without the id still tells the list to reload.
    const std::optional<qint64> orderId = order_record::id(json::field(*answer, "data"));
    const QVariant result = orderId ? QVariant::fromValue<qint64>(*orderId) : QVariant(true);
    // Without a navigator the order is still saved, and the page simply stays.
    if (Navigator* navigator = AppContext::of(this).navigator())
        navigator->popPage(this, result);
}

// Gives the result for a form closed without a finished save: the recorded order first, as it may
// carry an id, then true for an unknown outcome, and otherwise an invalid QVariant, meaning
// nothing to reload.
QVariant OrderFormPage::popResult() const
{
    // An order recorded before the form was changed, or one whose outcome is
    // not known, may be new to the list: it reads again.
    if (m_recorded.isValid())
        return m_recorded;
    return m_edits->isUnsettled() ? QVariant(true) : QVariant();
}

} // namespace orvanta::orders
