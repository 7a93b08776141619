// The order documents: the invoice and label layouts of the store, and the
// invoices and labels as PDFs (one order or a batch, with overrides).
#include "document_pdf.h"
#include "seed_routes.h"

#include <algorithm>
#include <regex>

namespace orvanta::devserver {

namespace {

// The refusal text of the batch route spells this number out, so the two have to change together.
constexpr size_t kMaxBatch = 200;

// What sets invoices and labels apart, so that one set of functions serves both. The route
// handlers hold references to these objects, which must therefore live as long as the server.
struct LayoutKind
{
    DocumentKind document;
    const char* key;   // in the store's entry of "document_layouts"
    const char* party; // "seller" or "sender"
    const char* prefix; // of the override keys: "buyer" or "recipient"
    // Largest accepted paper size in millimetres. The lower bound of 40 is shared by both kinds
    // and sits in refuseLayout.
    int maxWidth;
    int maxHeight;
    // Besides filling gaps in a stored layout, this decides which keys PATCH keeps and, through
    // its boolean values, which settings are checked as switches.
    Json defaults;
    // Presets and theme labels are sent along by the settings GET for the client to offer; they
    // are not part of a stored layout.
    Json presets;
    Json themeLabels;
};

// The sender's block before the store has filled it in. Blank texts here mean the page gets a
// blank sender line unless one is typed for the print.
Json party()
{
    return Json{{"name", ""}, {"phone", ""}, {"address", ""}, {"postal_code", ""}};
}

const LayoutKind& invoiceKind()
{
    // A function-local static is built once, on first use, and its address stays the same, which
    // the handlers capturing it by reference depend on.
    static const LayoutKind kind{
        DocumentKind::invoice, "invoice", "seller", "buyer", 210, 297,
        Json{{"theme", "classic"}, {"width_mm", 210}, {"height_mm", 297}, {"font_scale", 1.0}, {"accent_color", "#0B5C3B"},
             {"show_payment_method", true}, {"show_customer_note", true}, {"show_order_status", true}, {"seller", party()}},
        Json::array({Json{{"label", "A4"}, {"width_mm", 210}, {"height_mm", 297}},
                     Json{{"label", "A5"}, {"width_mm", 148}, {"height_mm", 210}},
                     Json{{"label", "A6"}, {"width_mm", 105}, {"height_mm", 148}}}),
        Json{{"classic", "کلاسیک رسمی"}, {"modern", "مدرن"}, {"compact", "فشرده"}, {"boutique", "بوتیک / فروشگاهی"},
             {"branded", "برند با لوگو"}, {"logo_banner", "بنر لوگو"}, {"logo_sidebar", "نوار لوگو"}, {"minimal", "مینیمال"}}};
    return kind;
}

const LayoutKind& labelKind()
{
    // Labels may be at most 210 mm in both directions, while an invoice may be 297 mm high.
    static const LayoutKind kind{
        DocumentKind::label, "label", "sender", "recipient", 210, 210,
        Json{{"theme", "iran_post"}, {"width_mm", 90}, {"height_mm", 145}, {"font_scale", 1.0}, {"accent_color", "#0B5C3B"},
             {"show_order_id", true}, {"show_tracking", true}, {"show_barcode", true}, {"sender", party()}},
        Json::array({Json{{"label", "۱۰۰×۱۵۰ پستی"}, {"width_mm", 100}, {"height_mm", 150}},
                     Json{{"label", "۹۰×۱۴۵"}, {"width_mm", 90}, {"height_mm", 145}},
                     Json{{"label", "۱۰۰×۱۰۰"}, {"width_mm", 100}, {"height_mm", 100}},
                     Json{{"label", "A6"}, {"width_mm", 105}, {"height_mm", 148}}}),
        Json{{"iran_post", "ایران\u200cپست (رسمی)"}, {"classic", "کلاسیک دو قاب"}, {"express", "پیک / اکسپرس"},
             {"card", "کارت کدپستی"}, {"split", "نوار کناری"}, {"minimal", "مینیمال شیک"}, {"boutique", "بوتیک / فروشگاهی"},
             {"branded", "برند با لوگو"}, {"logo_banner", "بنر لوگو"}, {"logo_seal", "مهر لوگو"}}};
    return kind;
}

// The store's stored layout over the defaults.
Json layoutOf(DevServer& server, long long storeId, const LayoutKind& kind)
{
    // Starting from a copy of the defaults means a store without a layout gets a complete one, and
    // a setting added to the defaults later also shows up for stores saved before it.
    Json layout = kind.defaults;
    for (const Json& entry : server.data()["document_layouts"]) {
        if (!entry.is_object() || idOf(entry.value("store_id", Json())) != storeId || !entry.contains(kind.key))
            continue;
        // The merge goes one level deep: a stored "seller" or "sender" object replaces the default
        // block as a whole, not field by field.
        for (const auto& [key, value] : entry[kind.key].items())
            layout[key] = value;
    }
    return layout;
}

// A store has one entry that holds its invoice and label layouts side by side. Assigning just this
// kind's key leaves the other layout as it was.
void storeLayout(DevServer& server, long long storeId, const LayoutKind& kind, const Json& layout)
{
    Json& list = server.data()["document_layouts"];
    if (!list.is_array())
        list = Json::array();
    for (Json& entry : list) {
        if (entry.is_object() && idOf(entry.value("store_id", Json())) == storeId) {
            entry[kind.key] = layout;
            return;
        }
    }
    // The store's first saved layout. The other kind's key stays absent, and layoutOf skips the
    // entry for that kind.
    list.push_back(Json{{"store_id", storeId}, {kind.key, layout}});
}

// The limit counts bytes, not letters: a Persian letter takes two in UTF-8, so 500 bytes hold
// about 250 of them.
bool isText(const Json& value, size_t maxLength)
{
    return value.is_string() && value.get_ref<const std::string&>().size() <= maxLength;
}

// True for an empty text as well, so a caller that needs digits to be there has to check the
// length itself.
bool allDigits(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// What the service refuses, as it words it.
std::optional<Reply> refuseLayout(const Json& body, const LayoutKind& kind)
{
    if (!body.is_object())
        return Reply::error(422, "بدنه درخواست نامعتبر است.");
    // Throughout these checks, contains() separates a missing field, which is left alone, from one
    // sent as null, which is refused.
    const Json theme = body.value("theme", Json());
    if (body.contains("theme") && !(isText(theme, 40) && !theme.get<std::string>().empty()))
        return Reply::validation("theme", "قالب انتخاب\u200cشده معتبر نیست.");
    const std::pair<const char*, int> sizes[] = {{"width_mm", kind.maxWidth}, {"height_mm", kind.maxHeight}};
    for (const auto& [key, maximum] : sizes) {
        const Json value = body.value(key, Json());
        // The value has to be a JSON integer, so 90 passes and 90.5 does not. The bounds are
        // inclusive: 40 to 210 for a label's width.
        if (body.contains(key) && !(value.is_number_integer() && value.get<long long>() >= 40 && value.get<long long>() <= maximum))
            return Reply::validation(key, std::string(key == std::string("width_mm") ? "عرض" : "ارتفاع") + " باید بین ۴۰ و "
                                              + std::to_string(maximum) + " میلی\u200cمتر باشد.");
    }
    const Json scale = body.value("font_scale", Json());
    if (body.contains("font_scale") && !(scale.is_number() && scale.get<double>() >= 0.5 && scale.get<double>() <= 2.0))
        return Reply::validation("font_scale", "مقیاس فونت باید بین ۰٫۵ و ۲ باشد.");
    // Compiled once and shared by later calls. regex_match has to cover the whole text, so
    // "#0B5C3B" passes while a longer or shorter code fails.
    static const std::regex colour("#[0-9A-Fa-f]{6}");
    const Json accent = body.value("accent_color", Json());
    if (body.contains("accent_color") && !(accent.is_string() && std::regex_match(accent.get<std::string>(), colour)))
        return Reply::validation("accent_color", "رنگ تأکید باید کد رنگ شش\u200cرقمی مثل #0B5C3B باشد.");
    // The switches are found by their type in the defaults, so a new boolean setting is checked
    // without a change here.
    for (const auto& [key, value] : kind.defaults.items()) {
        if (value.is_boolean() && body.contains(key) && !body[key].is_boolean())
            return Reply::validation(key, "مقدار " + key + " باید درست یا نادرست باشد.");
    }
    if (body.contains(kind.party)) {
        const Json& p = body[kind.party];
        if (!p.is_object())
            return Reply::validation(kind.party, "اطلاعات فرستنده نامعتبر است.");
        // The type check must come before the postal code is read below: value() with a text
        // default throws when the stored value has another type.
        for (const char* key : {"name", "phone", "address", "postal_code"}) {
            if (p.contains(key) && !isText(p[key], 500))
                return Reply::validation(std::string(kind.party) + "." + key, "این مقدار باید متن باشد.");
        }
        const std::string postal = p.value("postal_code", std::string());
        // A blank code is allowed, as it clears the field. The length is in bytes and the digits
        // are ASCII, so ten Persian digits are refused.
        if (!postal.empty() && !(postal.size() == 10 && allDigits(postal)))
            return Reply::validation(std::string(kind.party) + ".postal_code", "کد پستی باید ۱۰ رقم باشد.");
    }
    return std::nullopt;
}

// The GET and PATCH handlers share the path and the kind. Both keep a reference to kind after this
// function returns, so a temporary must not be passed.
void registerLayout(DevServer& server, const char* path, const LayoutKind& kind)
{
    server.route("GET", path, [&server, &kind](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        return Reply::json(Json{{"data", layoutOf(server, storeIdOf(caller), kind)},
                                {"presets", kind.presets},
                                {"theme_labels", kind.themeLabels}});
    });
    server.route("PATCH", path, [&server, &kind](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const Json body = request.json();
        // The whole body is checked before anything is stored, so a refused request leaves the
        // layout untouched.
        if (const auto refused = refuseLayout(body, kind))
            return *refused;
        // What gets saved is the full result, defaults under the stored values under the body, and
        // not just the fields sent. Keys unknown to the defaults are dropped.
        Json layout = layoutOf(server, storeIdOf(caller), kind);
        for (const auto& [key, value] : body.items()) {
            if (kind.defaults.contains(key))
                layout[key] = value;
        }
        storeLayout(server, storeIdOf(caller), kind, layout);
        return Reply::json(Json{{"data", layout}, {"message", "تنظیمات ذخیره شد."}});
    });
}

// Returns a pointer into the live order list, good while the lock is held and the list does not
// grow. An order of another store is treated as not found.
Json* findOrder(DevServer& server, long long storeId, long long id)
{
    for (Json& order : server.data()["orders"]) {
        if (order.is_object() && idOf(order.value("id", Json())) == id && idOf(order.value("store_id", Json())) == storeId)
            return &order;
    }
    return nullptr;
}

// A missing key, a value that is not text and a container that is not an object all come back as
// an empty text, so callers test for emptiness alone.
std::string textIn(const Json& object, const std::string& key)
{
    return object.is_object() && object.contains(key) && object[key].is_string() ? trimmed(object[key].get<std::string>()) : std::string();
}

// Gathers what one page prints. The recipient's details come from body and the sender's from
// overrides, with the store's layout behind the latter; the single route passes its body for both.
DocumentPage pageFor(const Json& order, const Json& store, const Json& layout, const LayoutKind& kind, const Json& body,
                     const Json& overrides)
{
    DocumentPage page;
    // A copy, which lets the page be rendered after the lock is released.
    page.order = order;
    page.storeName = store.value("name", std::string());
    // The prefix builds the field names read from the request: "buyer_name" for an invoice,
    // "recipient_name" for a label.
    const std::string p = kind.prefix;
    page.name = textIn(body, p + "_name");
    page.phone = textIn(body, p + "_phone");
    page.address = textIn(body, p + "_address");
    page.postal = textIn(body, p + "_postal");
    page.tracking = textIn(body, "tracking_code");
    const Json defaults = layout.value(kind.party, Json::object());
    const std::string party = kind.party;
    // A typed text wins and a blank one falls back to the layout. The two names are passed
    // separately because they differ for the postal code: "seller_postal" in the request,
    // "postal_code" in the layout.
    auto partyText = [&](const char* override, const char* stored) {
        const std::string typed = textIn(overrides, party + "_" + override);
        return typed.empty() ? textIn(defaults, stored) : typed;
    };
    page.partyName = partyText("name", "name");
    page.partyPhone = partyText("phone", "phone");
    page.partyAddress = partyText("address", "address");
    page.partyPostal = partyText("postal", "postal_code");
    return page;
}

// The typed details written back to the order.
void saveToOrder(Json& order, const DocumentPage& page, const LayoutKind& kind)
{
    // The recipient's name and phone go inside payment_meta, so a missing or null value has to
    // become an object before it is indexed.
    if (!order["payment_meta"].is_object())
        order["payment_meta"] = Json::object();
    // A blank field means nothing was typed, so the order keeps what it had.
    if (!page.name.empty())
        order["payment_meta"]["recipient_name"] = page.name;
    if (!page.phone.empty())
        order["payment_meta"]["recipient_phone"] = page.phone;
    if (!page.address.empty())
        order["shipping_address"] = page.address;
    if (!page.postal.empty())
        order["postal_code"] = page.postal;
    // The tracking code is the exception to that rule: saving a label with a blank code clears the
    // order's code to null. Saving an invoice does not touch it.
    if (kind.document == DocumentKind::label)
        order["tracking_code"] = page.tracking.empty() ? Json() : Json(page.tracking);
    order["updated_at"] = nowIso();
}

// No bytes means the PDF could not be made, which is answered with 503. Otherwise the bytes are
// moved into the reply, sparing a copy of the document.
Reply pdfReply(std::optional<std::string> bytes)
{
    if (!bytes)
        return Reply::error(503, "سرویس ساخت PDF در دسترس نیست.");
    Reply reply;
    reply.body = std::move(*bytes);
    reply.contentType = "application/pdf";
    return reply;
}

void registerDocuments(DevServer& server, const LayoutKind& kind, const char* single, const char* batch)
{
    server.route("POST", single, [&server, &kind](const RecordedRequest& request, const std::smatch& match) {
        // A unique_lock, because it is released by hand before the rendering.
        std::unique_lock lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const Json body = request.json();
        if (!body.is_object())
            return Reply::error(422, "بدنه درخواست نامعتبر است.");
        Json* order = findOrder(server, storeIdOf(caller), idOf(Json(match[1].str())).value_or(0));
        if (!order)
            return Reply::error(404, "سفارش پیدا نشد.");
        const Json layout = layoutOf(server, storeIdOf(caller), kind);
        // The page copies the order before the save below, so its order record is the one from
        // before the request, with the typed details beside it.
        const DocumentPage page = pageFor(*order, *caller.store, layout, kind, body, body);
        // The comparison accepts the boolean true and nothing else; the text "true" does not save.
        if (body.value("save_to_order", Json(false)) == true)
            saveToOrder(*order, page, kind);
        // From here on the order pointer must not be used. Rendering works on the copied layout
        // and page, so other requests need not wait for it.
        lock.unlock();
        return pdfReply(renderDocument(kind.document, layout, {page}));
    });
    server.route("POST", batch, [&server, &kind](const RecordedRequest& request, const std::smatch&) {
        std::unique_lock lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const Json body = request.json();
        // A body that is not an object yields null ids and is refused just below, so reading the
        // overrides afterwards is sure to have an object.
        const Json ids = body.is_object() ? body.value("order_ids", Json()) : Json();
        // The emptiness test is needed on its own, as all_of is true for an empty list.
        if (!ids.is_array() || ids.empty() || ids.size() > kMaxBatch
            || !std::all_of(ids.begin(), ids.end(), [](const Json& id) { return id.is_number_integer(); }))
            return Reply::validation("order_ids", "فهرست سفارش\u200cها باید ۱ تا ۲۰۰ شناسه سفارش باشد.");
        const Json overrides = body.value("overrides", Json::object());
        const Json layout = layoutOf(server, storeIdOf(caller), kind);
        std::vector<DocumentPage> pages;
        // Pages follow the order of the ids, and an id sent twice prints twice. One missing order
        // refuses the whole batch, before any rendering starts.
        for (const Json& id : ids) {
            const Json* order = findOrder(server, storeIdOf(caller), id.get<long long>());
            if (!order)
                return Reply::error(404, "سفارش #" + std::to_string(id.get<long long>()) + " پیدا نشد.");
            // A batch prints each order's own recipient.
            pages.push_back(pageFor(*order, *caller.store, layout, kind, Json::object(), overrides));
        }
        lock.unlock();
        return pdfReply(renderDocument(kind.document, layout, pages));
    });
}

} // namespace

void registerOrderDocumentRoutes(DevServer& server)
{
    registerLayout(server, "/order-invoice/settings", invoiceKind());
    registerLayout(server, "/shipping-label/settings", labelKind());
    // Document paths are regular expressions, hence the escaped dots. The captured digits are the
    // order id that the single handler reads from its match.
    registerDocuments(server, invoiceKind(), R"(/orders/(\d+)/invoice\.pdf)", "/orders/invoices\\.pdf");
    registerDocuments(server, labelKind(), R"(/orders/(\d+)/shipping-label\.pdf)", "/orders/shipping-labels\\.pdf");
}

} // namespace orvanta::devserver
