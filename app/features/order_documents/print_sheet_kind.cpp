/*
 * Describes the invoice and label print sheets as data and turns their field texts into requests.
 * prefill() and partyDefaults() read the first texts from an order and from the settings answer;
 * singleBody() and batchBody() put the edited texts back under the field keys. Texts and fields
 * are matched by position throughout, so the order of the field lists is a contract between these
 * functions. The number of ids alone decides between the single and the batch form of path, file
 * name and title.
 */
#include "features/order_documents/print_sheet_kind.h"

#include "core/l10n/app_formatters.h"

namespace orvanta::order_documents {

namespace {

// Direction and digit conversion follow from the input kind: phone and number fields get both
// flags, the others neither. The default prefill does no harm on party fields, because prefill()
// walks only the recipient fields.
PrintField field(const char* key, const QString& label, PrintFieldInput input, PrintPrefill prefill = PrintPrefill::recipientName)
{
    PrintField f{key, label, input};
    f.prefill = prefill;
    f.leftToRight = input == PrintFieldInput::phone || input == PrintFieldInput::number;
    f.asciiDigits = f.leftToRight;
    return f;
}

// Goes through field() with the multiline input, so the text keeps its natural direction and its
// digits as typed.
PrintField multiline(const char* key, const QString& label, int lines, PrintPrefill prefill = PrintPrefill::recipientName)
{
    PrintField f = field(key, label, PrintFieldInput::multiline, prefill);
    f.lines = lines;
    return f;
}

// A missing or wrongly shaped value yields a shared empty object, so lookups can be chained
// without checks. The static keeps that fallback alive after the return; otherwise the result
// refers into the record, which must outlive it.
const Json& objectAt(const Json& record, const char* key)
{
    static const Json empty = Json::object();
    const Json& value = json::field(record, key);
    return value.is_object() ? value : empty;
}

// The receiver's value when payment_meta holds one that is not null (an
// empty text included), else the customer's.
QString receiver(const Json& order, const char* metaKey, const char* customerKey)
{
    const Json& meta = json::field(order, "payment_meta");
    // contains() is tested before the lookup, so a missing key is never indexed. A recipient_name
    // of "" gives "" and hides the customer's name, while null falls through to the customer.
    if (meta.is_object() && meta.contains(metaKey) && !meta[metaKey].is_null())
        return json::text(meta[metaKey]);
    return json::text(objectAt(order, "customer"), customerKey);
}

QString prefillOf(const Json& order, PrintPrefill source)
{
    switch (source) {
    case PrintPrefill::recipientName:
        return receiver(order, "recipient_name", "name");
    case PrintPrefill::recipientPhone:
        return receiver(order, "recipient_phone", "phone");
    case PrintPrefill::shippingAddress:
        return json::text(order, "shipping_address");
    case PrintPrefill::postalCode:
        return json::text(order, "postal_code");
    case PrintPrefill::trackingCode:
        return json::text(order, "tracking_code");
    }
    // Reached only by a value outside the enumerators. With no default case, compilers can warn
    // when a new PrintPrefill is left out of the switch.
    return {};
}

QString textAt(const QStringList& texts, qsizetype index)
{
    // A list shorter than the fields reads as empty texts instead of going out of bounds.
    return index < texts.size() ? texts.at(index) : QString();
}

void putTexts(Json& body, const QList<PrintField>& fields, const QStringList& texts)
{
    // Pairs field i with text i, so for the invoice recipient text 1 goes out under buyer_phone.
    // The loop runs over the fields: each key is written even when its text is missing, and
    // surplus texts are ignored.
    for (qsizetype i = 0; i < fields.size(); ++i)
        body[fields.at(i).key] = print_sheet::sentText(fields.at(i), textAt(texts, i)).toStdString();
}

PrintSheetKind makeInvoiceSheet()
{
    PrintSheetKind s;
    s.objectName = QStringLiteral("invoicePrintSheet");
    s.settingsPath = QStringLiteral("/order-invoice/settings");
    s.partyKey = "seller";
    s.singleTitle = QStringLiteral("فاکتور سفارش #");
    // The bracket stays open here; title() adds the count and closes it.
    s.batchTitle = QStringLiteral("چاپ فاکتور (");
    s.recipientHeading = QStringLiteral("خریدار");
    s.batchNote = QStringLiteral("برای چاپ دسته\u200Cای از اقلام و آدرس هر سفارش استفاده می\u200Cشود. "
                                 "فقط اطلاعات فروشنده قابل ویرایش یکجاست.");
    s.partyHeading = QStringLiteral("فروشنده");
    s.singlePathSuffix = QStringLiteral("/invoice.pdf");
    s.batchPath = QStringLiteral("/orders/invoices.pdf");
    s.singleFilePrefix = QStringLiteral("invoice-");
    s.batchFileName = QStringLiteral("invoices.pdf");
    s.recipientFields = {
        field("buyer_name", QStringLiteral("نام خریدار"), PrintFieldInput::text, PrintPrefill::recipientName),
        field("buyer_phone", QStringLiteral("تلفن"), PrintFieldInput::phone, PrintPrefill::recipientPhone),
        multiline("buyer_address", QStringLiteral("آدرس"), 3, PrintPrefill::shippingAddress),
        field("buyer_postal", QStringLiteral("کدپستی"), PrintFieldInput::number, PrintPrefill::postalCode),
    };
    // Must stay in the order name, phone, address, postal code, since partyDefaults() returns its
    // four texts in that order and they are matched by position.
    s.partyFields = {
        field("seller_name", QStringLiteral("نام فروشنده"), PrintFieldInput::text),
        field("seller_phone", QStringLiteral("تلفن فروشنده"), PrintFieldInput::phone),
        multiline("seller_address", QStringLiteral("آدرس فروشنده"), 2),
        field("seller_postal", QStringLiteral("کدپستی فروشنده"), PrintFieldInput::number),
    };
    return s;
}

PrintSheetKind makeLabelSheet()
{
    PrintSheetKind s;
    s.objectName = QStringLiteral("labelPrintSheet");
    s.settingsPath = QStringLiteral("/shipping-label/settings");
    s.partyKey = "sender";
    s.singleTitle = QStringLiteral("برچسب پستی سفارش #");
    s.batchTitle = QStringLiteral("چاپ برچسب (");
    s.recipientHeading = QStringLiteral("گیرنده");
    s.batchNote = QStringLiteral("برای چاپ دسته\u200Cای از آدرس ذخیره\u200Cشده هر سفارش استفاده می\u200Cشود. "
                                 "فقط اطلاعات فرستنده قابل ویرایش یکجاست.");
    s.partyHeading = QStringLiteral("فرستنده");
    s.singlePathSuffix = QStringLiteral("/shipping-label.pdf");
    s.batchPath = QStringLiteral("/orders/shipping-labels.pdf");
    s.singleFilePrefix = QStringLiteral("shipping-label-");
    s.batchFileName = QStringLiteral("shipping-labels.pdf");
    // A text input, because the code may hold letters, so field() leaves both flags off and they
    // are set by hand below.
    PrintField tracking = field("tracking_code", QStringLiteral("کد رهگیری (اختیاری)"), PrintFieldInput::text,
                                PrintPrefill::trackingCode);
    tracking.leftToRight = true;
    tracking.asciiDigits = true;
    s.recipientFields = {
        field("recipient_name", QStringLiteral("نام گیرنده"), PrintFieldInput::text, PrintPrefill::recipientName),
        field("recipient_phone", QStringLiteral("تلفن گیرنده"), PrintFieldInput::phone, PrintPrefill::recipientPhone),
        multiline("recipient_address", QStringLiteral("آدرس گیرنده"), 3, PrintPrefill::shippingAddress),
        field("recipient_postal", QStringLiteral("کدپستی ۱۰ رقمی"), PrintFieldInput::number, PrintPrefill::postalCode),
        tracking,
    };
    // Same order as the invoice's party fields, for the same reason: partyDefaults() serves both
    // kinds.
    s.partyFields = {
        field("sender_name", QStringLiteral("نام فرستنده"), PrintFieldInput::text),
        field("sender_phone", QStringLiteral("تلفن فرستنده"), PrintFieldInput::phone),
        multiline("sender_address", QStringLiteral("آدرس فرستنده"), 2),
        field("sender_postal", QStringLiteral("کدپستی فرستنده"), PrintFieldInput::number),
    };
    return s;
}

} // namespace

const PrintSheetKind& PrintSheetKind::invoice()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference,
    // even across a coroutine's suspension.
    static const PrintSheetKind kind = makeInvoiceSheet();
    return kind;
}

const PrintSheetKind& PrintSheetKind::label()
{
    static const PrintSheetKind kind = makeLabelSheet();
    return kind;
}

namespace print_sheet {

QStringList prefill(const PrintSheetKind& kind, const Json& order)
{
    QStringList texts;
    // Gives exactly one text per recipient field, in field order, which is the shape singleBody()
    // expects back.
    for (const PrintField& f : kind.recipientFields)
        texts.append(prefillOf(order, f.prefill));
    return texts;
}

QStringList partyDefaults(const PrintSheetKind& kind, const Json& answer)
{
    // Reads data, then seller or sender, from the answer. If either level is missing or not an
    // object, the lookups below run on the empty object.
    const Json& party = objectAt(objectAt(answer, "data"), kind.partyKey);
    return {json::text(party, "name"), json::text(party, "phone"), json::text(party, "address"),
            json::text(party, "postal_code")};
}

QString sentText(const PrintField& field, const QString& typed)
{
    // A phone typed as " ۰۹۱۲ " goes out as "0912"; a name or an address is only trimmed and keeps
    // its Persian digits.
    const QString text = typed.trimmed();
    return field.asciiDigits ? AppFormatters::toEnDigits(text) : text;
}

Json singleBody(const PrintSheetKind& kind, const QStringList& recipient, bool saveToOrder, const QStringList& party)
{
    Json body = Json::object();
    // Recipient and party keys share one flat object, so a key used in both lists would be
    // overwritten by the party's text.
    putTexts(body, kind.recipientFields, recipient);
    body["save_to_order"] = saveToOrder;
    putTexts(body, kind.partyFields, party);
    return body;
}

Json batchBody(const PrintSheetKind& kind, const QList<qint64>& ids, const QStringList& party)
{
    Json orderIds = Json::array();
    // Ids go out in the order given, duplicates included.
    for (const qint64 id : ids)
        orderIds.push_back(id);
    // Here the party texts sit in their own object, unlike the flat single body. No recipient
    // texts are sent, as one set could not fit several orders.
    Json overrides = Json::object();
    putTexts(overrides, kind.partyFields, party);
    Json body = Json::object();
    body["order_ids"] = std::move(orderIds);
    body["overrides"] = std::move(overrides);
    return body;
}

QString requestPath(const PrintSheetKind& kind, const QList<qint64>& ids)
{
    // Anything but exactly one id takes the batch path, an empty list too, so first() below always
    // has an element. For the invoice, {42} gives /orders/42/invoice.pdf and {42, 43} gives
    // /orders/invoices.pdf.
    if (ids.size() != 1)
        return kind.batchPath;
    return QStringLiteral("/orders/") + QString::number(ids.first()) + kind.singlePathSuffix;
}

QString fileName(const PrintSheetKind& kind, const QList<qint64>& ids)
{
    // Uses the same test as requestPath(), so name and path agree: {42} gives invoice-42.pdf.
    if (ids.size() != 1)
        return kind.batchFileName;
    return kind.singleFilePrefix + QString::number(ids.first()) + QStringLiteral(".pdf");
}

QString title(const PrintSheetKind& kind, const QList<qint64>& ids)
{
    // The order's number and the batch's count as in its file name: ASCII digits.
    if (ids.size() == 1)
        return kind.singleTitle + QString::number(ids.first());
    return kind.batchTitle + QString::number(ids.size()) + QStringLiteral(" سفارش)");
}

} // namespace print_sheet

} // namespace orvanta::order_documents
