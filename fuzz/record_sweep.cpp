/*
 * Walks a JSON document depth first, running each value it reaches through the number readers and
 * formatters, and each object through a group of readers for every area of the app, whatever kind
 * of record it is. sweep() sets the text mode and starts visit(), which calls readValue() and
 * readRecord(). Results are checked where a range or a plain spelling is expected; calls cast to
 * void are made just to run the code. Failed checks go to one handler shared by the process, so
 * setFailureHandler() has to come before sweep() when a trap is not wanted.
 */
#include "record_sweep.h"

#include "core/api/answer_reader.h"
#include "core/api/api_exception.h"
#include "core/catalog/product_import_draft_json.h"
#include "core/l10n/app_formatters.h"
#include "core/session/store_member.h"
#include "features/catalog/barcode_print_item.h"
#include "features/catalog/catalog_job.h"
#include "features/catalog/product_record.h"
#include "features/channels/channel_post_record.h"
#include "features/channels/sync_run.h"
#include "features/customers/customer_record.h"
#include "features/customers/loyalty_settings.h"
#include "features/dashboard/briefing_model.h"
#include "features/dashboard/dashboard_model.h"
#include "features/dashboard/instagram_home_model.h"
#include "features/discounts/discount_record.h"
#include "features/helpdesk/helpdesk_labels.h"
#include "features/inventory/inventory_records.h"
#include "features/order_documents/layout_settings_kind.h"
#include "features/order_documents/shipping_method_draft.h"
#include "features/order_documents/store_payment_record.h"
#include "features/orders/order_line_draft.h"
#include "features/orders/order_record.h"
#include "features/sms/sms_labels.h"
#include "features/store/store_info_record.h"
#include "features/support/platform_ticket_labels.h"
#include "features/team/team_records.h"
#include "features/todos/todo_records.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

using namespace orvanta::team;
using namespace orvanta::sms;
using namespace orvanta::inventory;
using namespace orvanta::helpdesk;
using namespace orvanta::discounts;
using namespace orvanta::dashboard;
using namespace orvanta::channels;
using namespace orvanta::catalog;
using namespace orvanta::todos;
using namespace orvanta::support;
using namespace orvanta::store;
using namespace orvanta::orders;
using namespace orvanta::order_documents;
using namespace orvanta::customers;

namespace orvanta::record_sweep {

namespace {

// Returned by reference so setFailureHandler() can assign to it. Until then a failed check traps,
// which stops the process on the spot.
Failure& handler()
{
    static Failure current = [](const char*) { __builtin_trap(); };
    return current;
}

// Returns normally when the handler does, so with a recording handler one sweep goes on and can
// report several failures.
void check(bool holds, const char* what)
{
    if (!holds)
        handler()(what);
}

// The condition's own text becomes the message: a report names the expression that failed, not the
// value that made it fail.
#define SWEEP_CHECK(condition) check((condition), #condition)

// Derived from the JSON layer's own limit, so a change there moves these checks along.
constexpr qint64 kMaxWhole = qint64(json::kMaxMagnitude);

bool withinWhole(qint64 n)
{
    return n >= -kMaxWhole && n <= kMaxWhole;
}

// The mode sits in one static because the record readers share the signature void(const Json&),
// which has no room for it, and plain() is called inside them.
bool& textNumbers()
{
    static bool on = false;
    return on;
}

// A number written for a person: digits, never "1e+300".
bool plain(const QString& text)
{
    // Needs a digit right before the e and a digit after it, with an optional sign between:
    // "1e+300" matches, "5 euro" and "12e" do not.
    static const QRegularExpression exponent(QStringLiteral("\\d[eE][+-]?\\d"));
    return textNumbers() || !exponent.match(text).hasMatch();
}

// Lets readDashboard() repeat its readers with these areas granted, whatever capabilities the
// record itself carries.
const Json& allCapabilities()
{
    static const Json caps = [] {
        Json all = Json::object();
        for (const char* name : {"orders", "finance", "support", "inbox", "inventory", "customers", "todos", "catalog",
                                 "wallet", "channels", "marketing", "team"})
            all[name] = true;
        return all;
    }();
    return caps;
}

// One value through the number readers and the formatters.
void readValue(const Json& value)
{
    // The readers in this first part return optionals: an empty one means the value was refused
    // and passes, while a value handed out must lie in range. An id of 0 fails here, though 0 is
    // fine for the count below.
    if (const auto id = json::readId(value))
        SWEEP_CHECK(*id > 0 && *id <= kMaxWhole);
    if (const auto n = json::count(value))
        SWEEP_CHECK(*n >= 0 && *n <= kMaxWhole);
    if (const auto whole = json::integer(value))
        SWEEP_CHECK(withinWhole(*whole));
    if (const auto whole = json::wholePart(value))
        SWEEP_CHECK(withinWhole(*whole));
    // A real that number() accepts must also be truncatable to a whole number, and its three
    // spellings must be free of exponents.
    if (const auto d = json::number(value)) {
        SWEEP_CHECK(std::isfinite(*d) && std::fabs(*d) <= json::kMaxMagnitude);
        SWEEP_CHECK(json::truncated(*d).has_value());
        SWEEP_CHECK(plain(json::decimalText(*d)));
        SWEEP_CHECK(plain(AppFormatters::money(*d)));
        SWEEP_CHECK(plain(AppFormatters::integer(*d)));
    }
    // Clamping is tried with a range across zero and then with 1 to 168, the range
    // reservationHours() is held to in readCommerce().
    if (const auto d = json::clamped(value, -100, 100))
        SWEEP_CHECK(*d >= -100 && *d <= 100);
    if (const auto n = json::clampedInteger(value, 1, 168))
        SWEEP_CHECK(*n >= 1 && *n <= 168);
    const bool number = value.is_number();
    const QString text = json::text(value);
    // Real JSON numbers only: a string such as "1e3" may be shown just as it was written. These
    // formatters take the JSON value itself, not the double read from it.
    if (number) {
        SWEEP_CHECK(plain(text));
        SWEEP_CHECK(plain(shipping::numText(value)));
        SWEEP_CHECK(plain(shipping::thresholdText(value)));
        SWEEP_CHECK(plain(loyalty::numberText(value)));
        SWEEP_CHECK(plain(discounts::optionalNumberText(value)));
        SWEEP_CHECK(plain(ticketNumberText(value)));
        SWEEP_CHECK(plain(briefing::formatNumber(value)));
    }
    // From here the readers return bare values and have no empty result to refuse with, so null,
    // strings, arrays and objects must also give a finite or in-range number.
    SWEEP_CHECK(std::isfinite(order_record::amount(value)));
    SWEEP_CHECK(withinWhole(order_record::quantity(value)));
    SWEEP_CHECK(std::isfinite(customer_record::number(value)));
    SWEEP_CHECK(withinWhole(customer_record::count(value)));
    SWEEP_CHECK(withinWhole(sms::wholeNumber(value)));
    SWEEP_CHECK(std::isfinite(asNumber(value)));
    // Both settings of the flag are tried, and the resulting double feeds the dashboard formatters
    // even when the value was not a number.
    for (const bool asText : {false, true}) {
        const double d = dashboard::numberOf(value, asText);
        SWEEP_CHECK(std::isfinite(d));
        SWEEP_CHECK(plain(dashboard::signedPercent(d)));
        SWEEP_CHECK(plain(dashboard::shortMoney(d)));
        // The value takes each of the two places in turn with 1 in the other, zero and negatives
        // included.
        SWEEP_CHECK(plain(dashboard::pieLabel(d, 1)));
        SWEEP_CHECK(plain(dashboard::pieLabel(1, d)));
    }
    (void)AppFormatters::tryParseDate(value);
    (void)AppFormatters::jalaliFromIso(value, true);
    (void)AppFormatters::phoneDisplay(value);
}

// Objects of any kind land here, so keys may be absent or hold another type than an order would.
void readOrder(const Json& record)
{
    for (const char* key : {"customer", "payment_meta", "sms", "messaging", "shipping_address"})
        (void)order_record::text(order_record::object(record, key), "name");
    // lineTotal() is run on all three lists, so it also meets entries that are not order lines.
    for (const char* key : {"items", "reservations", "staff_messages"}) {
        for (const Json& line : order_record::list(record, key))
            SWEEP_CHECK(std::isfinite(order_record::lineTotal(line)));
    }
    if (const auto id = order_record::id(record))
        SWEEP_CHECK(*id > 0);
    (void)order_record::displayId(record);
    SWEEP_CHECK(std::isfinite(order_record::lineTotal(record)));
    (void)order_record::status(record);
    (void)order_record::channel(record);
    (void)order_record::paymentMethod(record);
    (void)order_record::canMessageCustomer(record);
    (void)order_record::isCashOnDelivery(record);
    (void)order_record::receiptUrl(record);
    (void)order_record::wooCommerceNumber(record);
    (void)order_record::recipientPhone(record);
    (void)order_record::messageKind(record);
}

// Treats the object in turn as a product, a barcode source, an import draft, an order line source
// and a catalog job. An ApiException part-way ends this group for the record, since readRecord()
// catches it outside.
void readCatalog(const Json& record)
{
    if (const auto id = product_record::idOf(record))
        SWEEP_CHECK(*id > 0 && *id <= kMaxWhole);
    SWEEP_CHECK(product_record::variantCount(record) >= 0);
    (void)product_record::name(record);
    (void)product_record::stockLabel(record);
    SWEEP_CHECK(plain(product_record::priceLine(record)));
    (void)product_record::thumbUrl(record);
    (void)product_record::isFromWordpress(record);
    (void)product_record::categoryName(json::field(record, "categories"), json::wholePart(json::field(record, "category_id")));
    // Zero or negative copies count as a failure, while stock may be negative as long as its size
    // is in range.
    for (const BarcodePrintItem& item : barcodeItemsFromProduct(record))
        SWEEP_CHECK(std::isfinite(item.price) && withinWhole(item.stock) && item.copies >= 1);
    (void)barcodeItemsFromJson(json::field(record, "items"));
    // The draft is written back to JSON after parsing, so whatever the parser let through also
    // meets the writer. A missing price is allowed, a non-finite one is not.
    const ProductImportDraft draft = productImportDraftFromJson(record);
    if (draft.price)
        SWEEP_CHECK(std::isfinite(*draft.price));
    (void)productImportDraftToJson(draft);
    for (const Json& variant : OrderLineDraft::activeVariants(record)) {
        const OrderLineDraft line = OrderLineDraft::fromVariant(record, variant);
        (void)line;
        (void)OrderLineDraft::variantLabel(record, variant);
        (void)OrderLineDraft::stockLabel(variant);
    }
    (void)OrderLineDraft::productName(record);
    (void)catalog_job::failed(record);
    (void)catalog_job::errorMessage(record, QStringLiteral("x"));
    SWEEP_CHECK(plain(catalog_job::priceChangeReport(record)));
    (void)catalog_job::importReport(record);
}

// Nearly all calls here just have to return or throw ApiException; the one value checked is the
// user id, for its size and not its sign.
void readPeople(const Json& record)
{
    (void)customer_record::channels(record);
    (void)customer_record::displayName(record);
    (void)customer_record::textList(record, "tags");
    (void)loyalty::read(record);
    (void)loyalty::read(json::field(record, "data"));
    (void)StoreMember::displayName(record);
    if (const auto user = StoreMember::userId(record))
        SWEEP_CHECK(withinWhole(*user));
    (void)team::isOwner(record);
    (void)team::telegramLinked(record);
    (void)team::notifyEnabled(record);
    (void)team::roleLabel(record);
    (void)team::responsibilityLabels(record, json::field(record, "responsibilities"));
    (void)team::memberLine(record, Json::array());
    (void)team::invitationRecipient(record);
    (void)team::memberPath(record);
    (void)team::invitationPath(record);
    (void)todoStatusBadge(json::field(record, "status"));
    (void)todoPriorityBadge(json::field(record, "priority"));
    (void)TaskDraft::from(record, std::nullopt);
}

void readCommerce(const Json& record)
{
    (void)discounts::summary(record);
    (void)discounts::rowTitle(record);
    SWEEP_CHECK(plain(discounts::usage(record)));
    // Counts written as text are shown as written; numbers are written out.
    const auto figures = discounts::reportFigures(record);
    // Matched by position: figureKeys[i] names the field that figures[i] is taken to come from, so
    // this order must follow reportFigures(). A mismatch would test the wrong field for being a
    // number.
    const char* const figureKeys[] = {"codes_total", "codes_active", "total_discount_given", "orders_with_discount"};
    // Stops at the shorter of the two lists; 4 is the number of keys above and has to grow with
    // them.
    for (qsizetype i = 0; i < figures.size() && i < 4; ++i) {
        if (json::field(record, figureKeys[i]).is_number())
            SWEEP_CHECK(plain(figures[i].second));
    }
    (void)discounts::formValues(record);
    (void)discounts::listStatusLabel(json::field(record, "status"));
    const inventory::StockCard card = inventory::stockCard(record);
    SWEEP_CHECK(withinWhole(card.onHand) && withinWhole(card.reserved) && withinWhole(card.available));
    (void)inventory::stockTitle(record);
    // A bare int comes back, so a record with no usable setting must still give 1 to 168 hours.
    const int hours = inventory::reservationHours(record);
    SWEEP_CHECK(hours >= 1 && hours <= 168);
    (void)inventory::adjustInputOfStock(record);
    (void)inventory::adjustInputOfLowStock(record);
    (void)inventory::warehouseSubtitle(record);
    SWEEP_CHECK(plain(inventory::movementQuantityText(record)));
    (void)inventory::movementQuantityNegative(record);
    (void)inventory::movementTitle(record);
    SWEEP_CHECK(std::isfinite(inventory::revenueOf(record)));
    // A price written as text stays as it was written; a number is formatted.
    const ShippingMethodDraft method = ShippingMethodDraft::fromMap(record);
    if (json::field(record, "price").is_number())
        SWEEP_CHECK(plain(method.price));
    (void)store_payment::read(record);
    (void)StoreInfoRecord::fromJson(record);
    (void)channel_post::statusOf(record);
    (void)channel_post::dateLine(record);
    (void)channel_post::title(record);
    (void)channel_post::path(record);
    (void)sync_run::inProgress(record);
    // Progress is a fraction: 0 and 1 pass, 1.5 would fail, and an empty result is accepted.
    if (const auto progress = sync_run::progress(record))
        SWEEP_CHECK(*progress >= 0 && *progress <= 1);
    SWEEP_CHECK(plain(sync_run::caption(record)));
    SWEEP_CHECK(plain(sync_run::finishedMessage(record)));
    (void)sync_run::startedAt(record);
}

void readLayout(const Json& record)
{
    for (const LayoutSettingsKind* kind : {&LayoutSettingsKind::invoice(), &LayoutSettingsKind::label()}) {
        // The record as the settings and as the answer that holds the presets beside them.
        const LayoutSettings settings = layout_settings::read(*kind, record, record);
        (void)layout_settings::fontScaleText(settings.fontScale);
        (void)layout_settings::sliderPosition(settings.fontScale);
    }
}

// One object stands in for a ticket, a message and an SMS record, and messageCaption() gets it for
// both arguments.
void readSupport(const Json& record)
{
    SWEEP_CHECK(plain(helpdesk::numberText(record)));
    (void)helpdesk::detailStatus(record);
    (void)helpdesk::customerLine(record);
    (void)helpdesk::ticketTime(record);
    (void)helpdesk::messageKind(record);
    (void)helpdesk::messageCaption(record, record);
    (void)ticketStatusLabel(json::field(record, "status"));
    (void)sms::kindLabel(json::field(record, "kind"));
    (void)sms::transactionTitle(record);
    (void)sms::transactionSign(record);
    (void)sms::campaignTitle(record);
    (void)sms::tierChoices(json::field(record, "tiers"));
    (void)sms::paymentLink(record);
}

void readDashboard(const Json& record)
{
    const Json caps = dashboard::capabilitiesInForce(record, record);
    // First the capabilities worked out from the record, then the full set, so cards that the
    // record's own capabilities leave out are tried too.
    for (const Json* granted : {&caps, &allCapabilities()}) {
        for (const dashboard::KpiFigure& card : dashboard::summaryCards(record, *granted)) {
            SWEEP_CHECK(plain(card.value));
            SWEEP_CHECK(plain(card.subtitle));
        }
        for (const dashboard::KpiFigure& card : dashboard::actionQueueCards(record, *granted))
            SWEEP_CHECK(plain(card.value) && plain(card.subtitle));
        if (const auto work = dashboard::workToday(record, *granted))
            SWEEP_CHECK(withinWhole(work->unpaid) && withinWhole(work->unanswered));
        (void)dashboard::reportFlags(record, *granted);
    }
    (void)dashboard::statusChartInput(json::field(record, "orders"));
    for (const bool fa : {true, false}) {
        if (const auto banner = dashboard::healthBanner(json::field(record, "channel_health"), fa))
            SWEEP_CHECK(plain(banner->title) && plain(banner->body));
    }
    (void)dashboard::channelTitle(record);
    SWEEP_CHECK(withinWhole(dashboard::walletBalance(record)));
    (void)dashboard::walletIsLow(record);
    (void)instagram_home::instagramChannel(json::field(record, "data"));
    const Json features = instagram_home::featuresOf(record);
    for (const bool fa : {true, false}) {
        for (const instagram_home::FeatureRow& row : instagram_home::automationRows(record, fa))
            SWEEP_CHECK(!row.detail || plain(*row.detail));
        (void)instagram_home::engageDetail(fa, features);
    }
    (void)instagram_home::automationWarnings(record);
    // Title, chip and date are read just when record() yields a briefing; the metrics and actions
    // below are read from the object in any case.
    if (const auto briefing = briefing::record(record)) {
        (void)briefing::title(*briefing);
        (void)briefing::chipText(*briefing);
        (void)briefing::createdAtText(*briefing);
    }
    for (const briefing::Metric& metric : briefing::metrics(json::field(record, "metrics")))
        SWEEP_CHECK(plain(metric.value));
    (void)briefing::actions(json::field(record, "suggested_actions"));
}

void readRecord(const Json& record)
{
    // A reader may refuse an answer of another shape: it says so with an
    // ApiException, and the next reader goes on.
    const auto read = [&record](void (*reader)(const Json&)) {
        // Wraps one reader at a time, so a refusal skips the rest of that reader only. Another
        // exception type is not caught here and leaves the sweep.
        try {
            reader(record);
        } catch (const ApiException&) {
        }
    };
    // The lambdas drop the return value, which gives these two calls the void signature that
    // read() takes.
    read([](const Json& r) { (void)answer::listPage(r); });
    read([](const Json& r) { (void)storeInfoData(r); });
    for (const auto reader : {readOrder, readCatalog, readPeople, readCommerce, readLayout, readSupport, readDashboard})
        read(reader);
}

// The budget is passed by reference, so the whole walk shares it. With a budget of 3, the array
// [1, 2, 3] uses one for itself and one each for 1 and 2; at 3 the count falls to -1 and the call
// returns.
void visit(const Json& value, int& budget)
{
    if (--budget < 0)
        return;
    readValue(value);
    if (value.is_object())
        readRecord(value);
    if (value.is_structured()) {
        for (const Json& child : value)
            visit(child, budget);
    }
}

// Works in place and keeps keys and nesting. With 1e19, {"id": 7, "items": [{"price": 2.5}]}
// becomes {"id": 1e19, "items": [{"price": 1e19}]}.
void replaceNumbers(Json& value, const Json& number)
{
    if (value.is_number()) {
        value = number;
        return;
    }
    if (value.is_structured()) {
        for (Json& child : value)
            replaceNumbers(child, number);
    }
}

} // namespace

// Holds for the whole process until the next call. The argument must be callable: invoking an
// empty std::function throws std::bad_function_call.
void setFailureHandler(Failure failure)
{
    handler() = std::move(failure);
}

// Mixes reals, signed and unsigned whole numbers and strings, so the different JSON kinds are all
// tried. 9007199254740993 is the first whole number past 2^53 that a double cannot hold.
const std::vector<Json>& hostileNumbers()
{
    static const std::vector<Json> numbers = {
        Json(1e19),
        Json(-1e19),
        Json(-9.3e18),
        Json(1e20),
        Json(1e300),
        Json(-1e300),
        Json(9223372036854775808.0),                       // 2^63 as a real
        Json(std::numeric_limits<std::uint64_t>::max()),   // 2^64 - 1 as a whole number
        Json(std::numeric_limits<std::int64_t>::min()),    // -2^63
        Json(9007199254740993LL),                          // 2^53 + 1
        Json(-0.0),
        Json(4.9e-324),
        Json(0.1),
        Json(-2.5),
        Json("1e3"),
        Json("1e300"),
        Json("-9223372036854775809"),
        Json("۱۲۳"),
    };
    return numbers;
}

// Works on a copy, so one document can be reused for each hostile number. A string as the number
// leaves text where numbers were, which calls for the text mode of sweep().
Json withEveryNumber(const Json& document, const Json& number)
{
    Json copy = document;
    replaceNumbers(copy, number);
    return copy;
}

void sweep(const Json& document, int budget, bool withTextNumbers)
{
    // Set before the walk because plain() reads it during the checks, and cleared afterwards so
    // the mode does not carry over.
    textNumbers() = withTextNumbers;
    visit(document, budget);
    textNumbers() = false;
}

} // namespace orvanta::record_sweep
