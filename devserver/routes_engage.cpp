// What the shop's Instagram does by itself: the start menu synced to
// Instagram, showcase packs, story replies, lead forms and the answers
// customers gave them, and the smart assistant with its trial replies.
#include "inbox_data.h"
#include "seed_routes.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <set>

namespace orvanta::devserver {

namespace {

// Taken off the store's wallet for one preview and added to its cost_toman figure, so both use the
// same unit. A balance of exactly 350 still pays for one.
constexpr long long previewCost = 350;
// The limit is counted per store and per day. The 429 refusal in preview() spells the number out
// in its Persian text, so the two have to change together.
constexpr int previewsPerDay = 20;

// Reads a field as text without throwing. Strings come back as they are and integers as digits
// (401 gives "401"), while a missing key, null, boolean, fraction, array or a non-object parent
// all give an empty string. The checks below lean on this to treat "absent" and "wrong type"
// alike.
std::string textOf(const Json& object, const char* key)
{
    if (!object.is_object() || !object.contains(key))
        return {};
    // The const lookup needs a key that exists, which is why contains() is asked first.
    const Json& value = object[key];
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number_integer())
        return std::to_string(value.get<long long>());
    return {};
}

// Searching backwards from position 0 can only match at the very start, so the rest of a long text
// is never scanned.
bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The field ids here (name, phone, height, style) are the keys that sampleSubmissions() files its
// answers under, and "vit_best" is the pack seeded in engageOf(). Renaming one side breaks the
// link with the other.
Json sampleForms()
{
    return Json::parse(R"([
      {"id":"form_signup","name":"ثبت‌نام باشگاه","keywords":["ثبت‌نام","عضویت"],"intro_text":"برای عضویت چند سؤال کوتاه داریم.",
       "thank_you_text":"ممنون! عضو باشگاه شدید.","fields":[{"id":"name","label":"نام","type":"text","required":true},
       {"id":"phone","label":"موبایل","type":"phone","required":true}],"enabled":true,"post_action_type":"discount_code",
       "post_action_vitrine_id":null,"post_action_discount_code":"WELCOME10","notify_human":false},
      {"id":"form_size","name":"مشاوره سایز","keywords":["سایز"],"intro_text":null,"thank_you_text":"همکاران ما به‌زودی پیام می‌دهند.",
       "fields":[{"id":"name","label":"نام","type":"text","required":true},{"id":"height","label":"قد","type":"number","required":true},
       {"id":"style","label":"سبک","type":"choice","options":["رسمی","روزمره","اسپرت"],"required":false}],"enabled":true,
       "post_action_type":"vitrine","post_action_vitrine_id":"vit_best","post_action_discount_code":null,"notify_human":true}
    ])");
}

// About seventy answers, some typed with commas, quotes, line breaks, "=" and "+98".
Json sampleSubmissions()
{
    // Six names, four phones and three styles are picked by remainders of the index, so the rows
    // repeat in different combinations yet come out the same on every run, apart from the dates.
    static const char* const names[] = {"سارا احمدی", "Reza \"Rez\" K", "مریم, تهران", "=HYPERLINK(\"x\")", "علی رضایی", "Neda"};
    static const char* const phones[] = {"+989121234567", "09351112233", "+98 935 000 1122", "۰۹۱۲۳۴۵۶۷۸۹"};
    static const char* const styles[] = {"رسمی", "روزمره", "اسپرت"};
    Json list = Json::array();
    const long long now = inbox::millisOf(nowIso());
    for (int i = 0; i < 70; ++i) {
        // Every third row, starting with row 0, belongs to the size form: 24 of the 70, leaving 46
        // sign-ups. Row 2 is therefore a sign-up, which the long submission below needs.
        const bool signup = i % 3 != 0;
        Json answers = Json::object();
        const std::string name = names[i % 6];
        answers["name"] = Json{{"label", "نام"}, {"value", name}};
        if (signup) {
            answers["phone"] = Json{{"label", "موبایل"}, {"value", phones[i % 4]}};
            // One long submission: many answers, an address longer than a chip's line.
            if (i == 2) {
                answers["city"] = Json{{"label", "شهر"}, {"value", "اصفهان"}};
                answers["address"] = Json{{"label", "نشانی"},
                                          {"value", "خیابان چهارباغ بالا، کوچه ۱۲ (شهید رضایی)، پلاک ۴۵، طبقه دوم، واحد ۷، زنگ دوم از بالا"}};
                answers["postal_code"] = Json{{"label", "کد پستی"}, {"value", "8174673111"}};
                answers["call_time"] = Json{{"label", "ساعت تماس"}, {"value", "عصرها بعد از ۱۷"}};
                answers["instagram"] = Json{{"label", "اینستاگرام"}, {"value", "@maryam.style"}};
            }
        } else {
            answers["height"] = Json{{"label", "قد"}, {"value", std::to_string(150 + i % 40)}};
            // Rows 0, 21, 42 and 63 carry a style with both "\n" and "\r\n" inside, so readers of
            // this list meet both kinds of line break within one value.
            answers["style"] = Json{{"label", "سبک"}, {"value", i % 7 == 0 ? std::string("روزمره\nولی رسمی هم\r\nدوست دارم") : styles[i % 3]}};
        }
        // Ids fall from 5070 to 5001 while the dates step back five hours a row, the last one
        // being 345 hours old. The list is thus newest first, and the submissions route relies on
        // that when it cuts the list at its limit.
        list.push_back(Json{{"id", 5000 + 70 - i},
                            {"form_id", signup ? "form_signup" : "form_size"},
                            {"form_name", signup ? "ثبت‌نام باشگاه" : "مشاوره سایز"},
                            {"customer_name", name},
                            {"igsid", "17841" + std::to_string(400000 + i * 37)},
                            {"created_at", inbox::isoAt(now - (long long)i * 5 * 3600 * 1000)},
                            {"answers", answers}});
    }
    return list;
}

// Serves both as the seed for a new store and as the base that normaliseAssistant() fills in. The
// fallback values there (five days, 10:00 to 18:00, 50 percent, 3 suggestions, 30 minutes) repeat
// the ones written here, so keep them in step.
Json defaultAssistant()
{
    return Json::parse(R"({"enabled":false,"allow_audio_replies":true,"active_persona_id":"default",
      "personas":[{"id":"default","name":"پیش‌فرض","tone":"friendly","custom_instructions":"","forbidden_topics":[]}],
      "ab_test":{"enabled":false,"persona_a_id":"default","persona_b_id":"default","traffic_b_percent":50},
      "sales":{"allow_checkout_handoff":true,"max_product_suggestions":3},
      "hours":{"enabled":false,"timezone":"Asia/Tehran","windows":[{"days":[6,0,1,2,3],"start":"10:00","end":"18:00"}],"outside_message":""},
      "escalation_keywords":["شکایت","مرجوعی"],"human_approval":{"enabled":false,"keywords":[]},"human_idle_resume_minutes":30})");
}

// The store's records of this area, seeded on first use (store 2 sells on Instagram).
Json& engageOf(DevServer& server, long long storeId)
{
    // Looking the key up creates a null entry when it is absent, and the next check turns that
    // into an object. The returned reference points into the server's own data, so callers change
    // the store's record directly and must hold the server mutex while they use it. No lock is
    // taken here.
    Json& all = server.data()["instagram_engage"];
    if (!all.is_object())
        all = Json::object();
    // JSON object keys are strings, so store 2 is filed under "2".
    const std::string key = std::to_string(storeId);
    if (all.contains(key))
        return all[key];
    // Other stores get the same shape with empty lists and zero counters, so handlers can read
    // every section without asking whether it exists.
    const bool sample = storeId == 2;
    Json vitrines = Json::array();
    if (sample) {
        vitrines.push_back(Json{{"id", "vit_best"}, {"name", "پرفروش‌های هفته"}, {"keywords", Json::array()},
                                {"product_ids", Json::array({401, 405, 403})},
                                {"product_names", Json::array({"مانتو کتان بهاره", "کیف دوشی چرم طبیعی", "شال موهر زمستانی"})},
                                {"intro_text", "این‌ها پرفروش‌ترین‌های این هفته‌اند 👇"}, {"enabled", true}});
    }
    // The whole record is assigned at once. Later calls find the key and return early, so edits
    // made through the routes are not overwritten by the seed.
    all[key] = Json{{"profile",
                     Json{{"ice_breakers", Json{{"enabled", sample},
                                                {"questions", sample ? Json::array({Json{{"id", "ib_1"}, {"title", "قیمت‌ها چطوره؟"}, {"payload", "vitrine:send:vit_best"}}})
                                                                     : Json::array()}}},
                          {"persistent_menu", Json{{"enabled", false}, {"items", Json::array()}}},
                          {"last_sync_ok", true},
                          {"last_sync_error", nullptr}}},
                    {"vitrines", vitrines},
                    {"story", Json{{"enabled", false}, {"on_reply", Json{{"type", "none"}}}, {"on_mention", Json{{"type", "none"}}}}},
                    {"forms", sample ? sampleForms() : Json::array()},
                    {"submissions", sample ? sampleSubmissions() : Json::array()},
                    {"assistant", defaultAssistant()},
                    {"previews", Json{{"day", ""}, {"count", 0}}},
                    {"kpi", Json{{"replies", sample ? 46 : 0}, {"errors", sample ? 2 : 0}, {"cost_toman", sample ? 18400 : 0}}}};
    return all[key];
}

// ---- Refusals as the service words them.
std::optional<Reply> checkProfile(const Json& body, std::string* syncError)
{
    // There are two kinds of problem here. A malformed body returns a refusal and nothing is
    // saved, while a link that Instagram would not take only fills syncError, and the caller still
    // saves. The object test has to come first because value() throws on anything that is not an
    // object.
    if (!body.is_object() || !body.value("ice_breakers", Json()).is_object() || !body.value("persistent_menu", Json()).is_object())
        return Reply::validation("ice_breakers", "ساختار منوی شروع نامعتبر است.");
    // Binding the result of value() to a const reference keeps the temporary alive to the end of
    // the function. A missing list arrives as null and fails the array test below.
    const Json& questions = body["ice_breakers"].value("questions", Json());
    const Json& items = body["persistent_menu"].value("items", Json());
    if (!questions.is_array() || !items.is_array())
        return Reply::validation("ice_breakers", "ساختار منوی شروع نامعتبر است.");
    if (questions.size() > 4)
        return Reply::validation("ice_breakers.questions", "حداکثر ۴ سؤال شروع مجاز است.");
    if (items.size() > 5)
        return Reply::validation("persistent_menu.items", "حداکثر ۵ آیتم منو مجاز است.");
    for (const Json& q : questions) {
        if (trimmed(textOf(q, "title")).empty())
            return Reply::validation("ice_breakers.questions", "متن سؤال الزامی است.");
        // size() counts bytes, so the limit is 160 to leave room for 80 Persian letters of two
        // bytes each.
        if (textOf(q, "title").size() > 80 * 2)
            return Reply::validation("ice_breakers.questions", "متن سؤال حداکثر ۸۰ نویسه است.");
    }
    // An entry that is not an object reads as having an empty title, so it is refused before its
    // other fields matter.
    for (const Json& item : items) {
        if (trimmed(textOf(item, "title")).empty())
            return Reply::validation("persistent_menu.items", "عنوان آیتم منو الزامی است.");
        const std::string type = textOf(item, "type");
        if (type != "postback" && type != "web_url")
            return Reply::validation("persistent_menu.items", "نوع آیتم منو نامعتبر است.");
        if (type == "web_url") {
            const std::string url = trimmed(textOf(item, "url"));
            if (url.empty())
                return Reply::validation("persistent_menu.items", "آدرس لینک الزامی است.");
            if (!startsWith(url, "https://") && syncError->empty())
                *syncError = "(#100) Invalid URL for persistent menu item \"" + textOf(item, "title") + "\": only https links are allowed.";
        }
    }
    return std::nullopt;
}

std::optional<Reply> checkVitrines(const Json& body)
{
    if (!body.is_object() || !body.value("items", Json()).is_array())
        return Reply::validation("items", "فهرست ویترین‌ها نامعتبر است.");
    // Pack ids are compared as text, so 7 and "7" collide. A pack without an id counts as an empty
    // one, which means a second such pack is refused as a duplicate.
    std::set<std::string> ids;
    for (const Json& pack : body["items"]) {
        if (!pack.is_object() || trimmed(textOf(pack, "name")).empty())
            return Reply::validation("items", "نام بسته ویترین الزامی است.");
        if (!pack.value("product_ids", Json()).is_array())
            return Reply::validation("items", "محصولات بسته ویترین نامعتبر است.");
        // One bad product id refuses the whole list, so a save either replaces every pack or
        // changes nothing.
        for (const Json& id : pack["product_ids"])
            if (!idOf(id) || *idOf(id) <= 0)
                return Reply::validation("items", "شناسه محصول نامعتبر است.");
        // insert() reports false when the id was already there, which does the lookup and the
        // recording in one step.
        if (!ids.insert(textOf(pack, "id")).second)
            return Reply::validation("items", "شناسه بسته‌ها باید یکتا باشد.");
    }
    return std::nullopt;
}

std::optional<Reply> checkForms(const Json& body)
{
    if (!body.is_object() || !body.value("forms", Json()).is_array())
        return Reply::validation("forms", "فهرست فرم‌ها نامعتبر است.");
    for (const Json& form : body["forms"]) {
        if (!form.is_object() || trimmed(textOf(form, "name")).empty())
            return Reply::validation("forms", "نام فرم الزامی است.");
        // From one to ten questions are accepted. A missing or non-array "fields" gets the same
        // refusal as an empty list.
        const Json& fields = form.value("fields", Json());
        if (!fields.is_array() || fields.empty())
            return Reply::validation("forms", "فرم «" + textOf(form, "name") + "» حداقل یک سؤال لازم دارد.");
        if (fields.size() > 10)
            return Reply::validation("forms", "هر فرم حداکثر ۱۰ سؤال دارد.");
        for (const Json& field : fields) {
            // The label test also filters out entries that are not objects, since their label
            // reads as empty. The value() call on the next check would throw on them, so this
            // order matters.
            if (trimmed(textOf(field, "label")).empty())
                return Reply::validation("forms", "برچسب سؤال الزامی است.");
            // The options are only looked at for choice questions; a text or phone question may
            // leave them out.
            if (textOf(field, "type") == "choice" && (!field.value("options", Json()).is_array() || field["options"].empty()))
                return Reply::validation("forms", "سؤال انتخابی گزینه لازم دارد.");
        }
        // Of the post actions, only "vitrine" has a requirement of its own: it must name a pack.
        // Other values pass through unchecked.
        const std::string post = textOf(form, "post_action_type");
        if (post == "vitrine" && textOf(form, "post_action_vitrine_id").empty())
            return Reply::validation("forms", "برای ارسال ویترین، بسته را انتخاب کنید.");
    }
    return std::nullopt;
}

// Both actions must be present as objects. The PUT handler depends on this, because it reads them
// from a const body where a missing key is not allowed.
std::optional<Reply> checkStory(const Json& body)
{
    if (!body.is_object())
        return Reply::validation("enabled", "تنظیمات استوری نامعتبر است.");
    // The key of the failing action is passed on as the refusal's field name, so the caller can
    // tell which of the two was wrong.
    for (const char* key : {"on_reply", "on_mention"}) {
        const Json& action = body.value(key, Json());
        if (!action.is_object())
            return Reply::validation(key, "تنظیمات استوری نامعتبر است.");
        const std::string type = textOf(action, "type");
        if (type != "none" && type != "text" && type != "vitrine" && type != "form")
            return Reply::validation(key, "نوع پاسخ استوری نامعتبر است.");
        // Leaving keywords out is fine, but a key that is present must hold an array; an explicit
        // null is refused.
        if (action.contains("keywords") && !action["keywords"].is_array())
            return Reply::validation(key, "کلیدواژه‌ها نامعتبر است.");
    }
    return std::nullopt;
}

// Cleans a keyword list while keeping its order: entries are trimmed, blanks and repeats dropped,
// and at most 30 kept. [" a ", "a", "", 12] becomes ["a", "12"]. Anything but an array gives an
// empty list, not a refusal.
Json keywordsOf(const Json& list)
{
    Json out = Json::array();
    std::set<std::string> seen;
    if (!list.is_array())
        return out;
    for (const Json& item : list) {
        // textOf() reads fields of objects, so the bare item is wrapped in one to get the same
        // handling of strings and integers.
        const std::string word = trimmed(textOf(Json{{"w", item}}, "w"));
        // The order of the tests counts: a blank word stops before insert(), so it never enters
        // the set of seen words.
        if (!word.empty() && seen.insert(word).second && out.size() < 30)
            out.push_back(word);
    }
    return out;
}

// A number sent as a string, such as "50", is not converted and yields the fallback.
double numberIn(const Json& object, const char* key, double fallback)
{
    const Json& value = object.is_object() ? object.value(key, Json()) : Json();
    return value.is_number() ? value.get<double>() : fallback;
}

// The stored form of a settings body, or the refusal.
std::optional<Reply> normaliseAssistant(const Json& body, Json* stored)
{
    // Refusals are kept for a wrong body, a missing or oversized persona list and overlong
    // instructions. Most other odd values are corrected quietly. The result is built in a local
    // and moved out at the end, so a refusal leaves *stored untouched.
    if (!body.is_object())
        return Reply::validation("enabled", "تنظیمات دستیار نامعتبر است.");
    const Json personas = body.value("personas", Json::array());
    if (!personas.is_array() || personas.empty())
        return Reply::validation("personas", "حداقل یک شخصیت لازم است.");
    if (personas.size() > 3)
        return Reply::validation("personas", "حداکثر ۳ شخصیت مجاز است.");
    Json out = defaultAssistant();
    // Comparing with Json(true) accepts only a real boolean, so 1 or "true" leaves the assistant
    // off. Audio replies work the other way round: they stay on unless the body says false.
    out["enabled"] = body.value("enabled", Json()) == Json(true);
    out["allow_audio_replies"] = body.value("allow_audio_replies", Json()) != Json(false);
    Json stored_personas = Json::array();
    std::set<std::string> ids;
    for (const Json& p : personas) {
        const std::string instructions = trimmed(textOf(p, "custom_instructions"));
        // Characters, not bytes: Persian letters take two bytes each.
        if (QString::fromStdString(instructions).size() > 2000)
            return Reply::validation("personas", "دستورالعمل هر شخصیت حداکثر ۲۰۰۰ نویسه است.");
        // A persona without an id takes "default". When two share an id the first one is kept and
        // the later one skipped, though its instructions have already been through the length
        // check.
        const std::string id = textOf(p, "id").empty() ? "default" : textOf(p, "id");
        if (!ids.insert(id).second)
            continue;
        std::string tone = textOf(p, "tone");
        stored_personas.push_back(Json{{"id", id},
                                       {"name", trimmed(textOf(p, "name")).empty() ? id : trimmed(textOf(p, "name"))},
                                       {"tone", tone.empty() ? "friendly" : tone},
                                       {"custom_instructions", instructions},
                                       {"forbidden_topics", keywordsOf(p.value("forbidden_topics", Json()))}});
    }
    out["personas"] = stored_personas;
    // Keeps references between settings valid: an id that matches no kept persona is replaced by
    // the first one's. front() always has an element, because the list was checked to be non-empty
    // and its first persona can never be a duplicate.
    auto knownId = [&](const std::string& id) { return ids.count(id) ? id : stored_personas.front()["id"].get<std::string>(); };
    out["active_persona_id"] = knownId(textOf(body, "active_persona_id"));
    // The share is rounded and then held within 0 to 100, so 49.6 is stored as 50 and 120 as 100.
    const Json ab = body.value("ab_test", Json::object());
    out["ab_test"] = Json{{"enabled", ab.value("enabled", Json()) == Json(true)},
                          {"persona_a_id", knownId(textOf(ab, "persona_a_id"))},
                          {"persona_b_id", knownId(textOf(ab, "persona_b_id"))},
                          {"traffic_b_percent", std::clamp(std::lround(numberIn(ab, "traffic_b_percent", 50)), 0L, 100L)}};
    const Json sales = body.value("sales", Json::object());
    // The cast cuts the fraction before the clamp: 2.9 becomes 2, while 0 is raised to 1 and 10
    // lowered to 3.
    out["sales"] = Json{{"allow_checkout_handoff", sales.value("allow_checkout_handoff", Json()) != Json(false)},
                        {"max_product_suggestions", std::clamp<long>(long(numberIn(sales, "max_product_suggestions", 3)), 1, 3)}};
    const Json hours = body.value("hours", Json::object());
    // Only the first window is kept; any further ones in the body are dropped.
    Json window = hours.value("windows", Json::array()).is_array() && !hours["windows"].empty() ? hours["windows"][0] : Json::object();
    Json days = Json::array();
    // Days are kept in the order sent if they are whole numbers from 0 to 6, each one once. [6, 6,
    // 9, "1"] comes out as [6].
    std::set<long long> seenDays;
    for (const Json& d : window.value("days", Json::array()))
        if (d.is_number_integer() && d.get<long long>() >= 0 && d.get<long long>() <= 6 && seenDays.insert(d.get<long long>()).second)
            days.push_back(d);
    // With no usable day left the default five are used, so a stored window always covers at least
    // one day.
    if (days.empty())
        days = Json::array({6, 0, 1, 2, 3});
    // The timezone is fixed whatever the body asks for. Start and end are taken as written, with
    // the defaults standing in only for empty ones.
    out["hours"] = Json{{"enabled", hours.value("enabled", Json()) == Json(true)},
                        {"timezone", "Asia/Tehran"},
                        {"windows", Json::array({Json{{"days", days},
                                                      {"start", textOf(window, "start").empty() ? "10:00" : textOf(window, "start")},
                                                      {"end", textOf(window, "end").empty() ? "18:00" : textOf(window, "end")}}})},
                        {"outside_message", trimmed(textOf(hours, "outside_message"))}};
    out["escalation_keywords"] = keywordsOf(body.value("escalation_keywords", Json()));
    const Json approval = body.value("human_approval", Json::object());
    out["human_approval"] = Json{{"enabled", approval.value("enabled", Json()) == Json(true)}, {"keywords", keywordsOf(approval.value("keywords", Json()))}};
    // Zero is allowed, and the upper bound of 1440 minutes is one day.
    out["human_idle_resume_minutes"] = std::clamp<long>(long(numberIn(body, "human_idle_resume_minutes", 30)), 0, 1440);
    *stored = std::move(out);
    return std::nullopt;
}

// A balance that is missing or not a number counts as 0, so preview() refuses such a wallet for
// lack of funds.
long long walletBalance(DevServer& server, long long storeId)
{
    const Json& wallet = smsWalletOf(server, storeId);
    const Json& balance = wallet.value("balance", Json());
    return balance.is_number() ? balance.get<long long>() : 0;
}

// Adds up the drafts that queueApprovalReply() has left on this store's conversations.
// Conversations that never had one lack the array and are passed over.
long long pendingCount(DevServer& server, long long storeId)
{
    long long count = 0;
    for (const Json& conversation : inbox::conversations(server))
        if (ofStore(conversation, storeId) && conversation.value("pending_replies", Json()).is_array())
            count += (long long)conversation["pending_replies"].size();
    return count;
}

Json overviewOf(DevServer& server, long long storeId)
{
    Json& engage = engageOf(server, storeId);
    // One active Instagram channel of this store is enough. Inactive ones do not count.
    bool connected = false;
    for (const Json& channel : listOf(server, "channels"))
        if (ofStore(channel, storeId) && textOf(channel, "type") == "instagram" && channel.value("is_active", Json()) == Json(true))
            connected = true;
    bool checkout = false;
    // Checkout counts as ready only when this store has a self-serve record whose "enabled" is
    // true; no record means not ready.
    const Json& selfServe = server.data()["instagram_self_serve"];
    if (selfServe.is_object() && selfServe.contains(std::to_string(storeId)))
        checkout = selfServe[std::to_string(storeId)].value("enabled", Json()) == Json(true);
    // The test split is derived from the total rather than stored. Integer division gives B a
    // third and A the remainder, so 46 replies show as 31 and 15 and the two still add up.
    const long long replies = engage["kpi"].value("replies", 0LL);
    return Json{{"settings", engage["assistant"]},
                {"status", Json{{"platform_enabled", true},
                                {"instagram_connected", connected},
                                {"checkout_ready", checkout},
                                {"wallet_balance_toman", walletBalance(server, storeId)},
                                {"pending_approvals", pendingCount(server, storeId)}}},
                {"kpi_7d", engage["kpi"]},
                {"ab_test_7d", Json{{"a", Json{{"replies", replies - replies / 3}}}, {"b", Json{{"replies", replies / 3}}}}}};
}

// The date is the first ten characters of the ISO time, as in "2000-01-31". It is compared as text
// to notice that a new day has begun.
std::string today()
{
    return nowIso().substr(0, 10);
}

// The refusals all come before the first charge, so a blank question, a used-up day or a short
// balance costs nothing and does not use up a try. The mutex must be held throughout, since the
// balance is read and written in separate steps.
Reply preview(DevServer& server, long long storeId, const Json& body)
{
    const std::string text = trimmed(textOf(body, "text"));
    if (text.empty())
        return Reply::validation("text", "متن سؤال الزامی است.");
    Json& engage = engageOf(server, storeId);
    Json& previews = engage["previews"];
    // The counter is reset lazily, by the first request of a new day, so no timer is needed.
    if (textOf(previews, "day") != today())
        previews = Json{{"day", today()}, {"count", 0}};
    const long long used = previews.value("count", 0LL);
    if (used >= previewsPerDay)
        return Reply::error(429, "سقف ۲۰ آزمایش امروز پر شده است؛ فردا دوباره امتحان کنید.");
    Json& wallet = smsWalletOf(server, storeId);
    // Read once and used for the check, the new balance and the ledger line, which keeps the three
    // consistent: 1000 becomes 650, and balance_after says 650 too.
    const long long balance = walletBalance(server, storeId);
    if (balance < previewCost)
        return Reply::error(402, "موجودی کیف پول برای پاسخ دستیار کافی نیست؛ کیف پول را شارژ کنید.");
    wallet["balance"] = balance - previewCost;
    Json& transactions = wallet["transactions"];
    if (!transactions.is_array())
        transactions = Json::array();
    // The new id is worked out from the list before the entry is added to it.
    transactions.push_back(Json{{"id", nextId(transactions)}, {"type", "debit"}, {"kind", "ai_preview"}, {"amount", previewCost},
                                {"balance_after", balance - previewCost}, {"phone", nullptr}, {"note", "آزمایش پاسخ دستیار"}, {"created_at", nowIso()}});
    previews["count"] = used + 1;
    Json& kpi = engage["kpi"];
    kpi["cost_toman"] = kpi.value("cost_toman", 0LL) + previewCost;
    // A plain substring match that minds upper and lower case: "buy" matches also inside a longer
    // word, while "Buy" does not.
    const bool handoff = text.find("خرید") != std::string::npos || text.find("سفارش") != std::string::npos
        || text.find("buy") != std::string::npos;
    // Echoed back as sent, empty if absent. The sample answer depends only on the question's text,
    // not on the persona.
    std::string persona = textOf(body, "persona_id");
    std::string reply = "سلام! ممنون از پیامتون 🌸 ";
    if (handoff)
        reply += "برای ثبت سفارش کافیه «سفارش» رو بفرستید تا مراحل خرید رو با هم جلو ببریم.";
    else
        reply += "درباره «" + text + "»: این مورد موجوده و ارسال به همه شهرها داریم. اگه سایز یا رنگ خاصی مدنظرتونه بگید.";
    // This try is already counted, hence the extra one taken off: the first of the day reports 19
    // left and the twentieth 0.
    return Reply::json(Json{{"data", Json{{"reply", reply}, {"handoff", handoff}, {"persona_id", persona},
                                          {"previews_remaining_today", previewsPerDay - used - 1}}}});
}

// Wraps a handler that needs only its store's record. It takes the lock, checks the caller, then
// passes the record, the request and the store id. The lock is held until the reply is built,
// which keeps the record reference valid and makes each change whole.
template<typename Body>
void storeRoute(DevServer& server, const char* method, const char* path, Body body)
{
    // The handler is copied into the route, but the server is captured by reference and so has to
    // outlive its routes.
    server.route(method, path, [&server, body](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        // The record is fetched only after this test, so a refused caller never causes a store to
        // be seeded.
        if (!caller)
            return *caller.denied;
        return body(engageOf(server, storeIdOf(caller)), request, storeIdOf(caller));
    });
}

} // namespace

// Each PUT follows one pattern: check the body, return the refusal if there is one, and only then
// write. A failed save therefore leaves the former settings in place.
void registerEngageRoutes(DevServer& server)
{
    storeRoute(server, "GET", "/channels/instagram/messenger-profile",
               [](Json& engage, const RecordedRequest&, long long) { return Reply::json(Json{{"data", engage["profile"]}}); });
    storeRoute(server, "PUT", "/channels/instagram/messenger-profile", [](Json& engage, const RecordedRequest& request, long long) {
        const Json body = request.json();
        std::string syncError;
        if (auto refused = checkProfile(body, &syncError))
            return *refused;
        Json& profile = engage["profile"];
        // checkProfile() has made sure both keys exist, which this lookup in a const body
        // requires. The settings are saved even when the sync failed; the outcome is kept beside
        // them, so a later GET of the profile still shows the error.
        profile["ice_breakers"] = body["ice_breakers"];
        profile["persistent_menu"] = body["persistent_menu"];
        profile["last_sync_ok"] = syncError.empty();
        profile["last_sync_error"] = syncError.empty() ? Json(nullptr) : Json(syncError);
        const std::string message = syncError.empty() ? "ذخیره و با اینستاگرام همگام شد." : "ذخیره شد، اما همگام‌سازی با اینستاگرام ناموفق بود.";
        return Reply::json(Json{{"message", message},
                                {"data", Json{{"last_sync_ok", profile["last_sync_ok"]}, {"last_sync_error", profile["last_sync_error"]}}}});
    });
    storeRoute(server, "GET", "/channels/instagram/vitrines",
               [](Json& engage, const RecordedRequest&, long long) { return Reply::json(Json{{"data", Json{{"items", engage["vitrines"]}}}}); });
    storeRoute(server, "PUT", "/channels/instagram/vitrines", [](Json& engage, const RecordedRequest& request, long long) {
        const Json body = request.json();
        if (auto refused = checkVitrines(body))
            return *refused;
        // The list replaces the old one entirely, so a pack left out of the body is gone.
        engage["vitrines"] = body["items"];
        return Reply::json(Json{{"message", "ذخیره شد."}, {"data", Json{{"items", engage["vitrines"]}}}});
    });
    storeRoute(server, "GET", "/channels/instagram/story-automation",
               [](Json& engage, const RecordedRequest&, long long) { return Reply::json(Json{{"data", engage["story"]}}); });
    storeRoute(server, "PUT", "/channels/instagram/story-automation", [](Json& engage, const RecordedRequest& request, long long) {
        const Json body = request.json();
        if (auto refused = checkStory(body))
            return *refused;
        // The section is rebuilt from three known keys, which drops any others in the body. The
        // two actions themselves are stored as sent.
        engage["story"] = Json{{"enabled", body.value("enabled", Json()) == Json(true)}, {"on_reply", body["on_reply"]}, {"on_mention", body["on_mention"]}};
        return Reply::json(Json{{"message", "ذخیره شد."}, {"data", engage["story"]}});
    });
    storeRoute(server, "GET", "/channels/instagram/forms",
               [](Json& engage, const RecordedRequest&, long long) { return Reply::json(Json{{"data", Json{{"forms", engage["forms"]}}}}); });
    storeRoute(server, "PUT", "/channels/instagram/forms", [](Json& engage, const RecordedRequest& request, long long) {
        const Json body = request.json();
        if (auto refused = checkForms(body))
            return *refused;
        engage["forms"] = body["forms"];
        return Reply::json(Json{{"message", "ذخیره شد."}, {"data", Json{{"forms", engage["forms"]}}}});
    });
    storeRoute(server, "GET", "/channels/instagram/form-submissions", [](Json& engage, const RecordedRequest& request, long long) {
        // Without a usable "limit" 50 rows are returned, and a number outside 1 to 200 is pulled
        // to the nearer end, so 500 gives 200. With the seeded data the default answer runs from
        // id 5070 down to 5021.
        long long limit = 50;
        if (const auto asked = request.queryValue("limit"); asked && idOf(Json(*asked)))
            limit = std::clamp<long long>(*idOf(Json(*asked)), 1, 200);
        Json list = Json::array();
        for (const Json& s : engage["submissions"]) {
            if ((long long)list.size() >= limit)
                break;
            list.push_back(s);
        }
        return Reply::json(Json{{"data", list}});
    });
    // Registered directly because it needs the server itself for channels, wallet and
    // conversations, which storeRoute() does not hand on. The lock and the caller check are
    // therefore repeated here in the same order.
    server.route("GET", "/channels/instagram/smart-assistant/overview", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        return Reply::json(Json{{"data", overviewOf(server, storeIdOf(caller))}});
    });
    storeRoute(server, "PUT", "/channels/instagram/smart-assistant", [](Json& engage, const RecordedRequest& request, long long) {
        Json stored;
        if (auto refused = normaliseAssistant(request.json(), &stored))
            return *refused;
        // The normalised form is both stored and returned, so the client sees what its values were
        // corrected to.
        engage["assistant"] = stored;
        return Reply::json(Json{{"message", "ذخیره شد."}, {"data", stored}});
    });
    // Also outside storeRoute(), as the charge goes to the wallet, which lives apart from the
    // store's record here.
    server.route("POST", "/channels/instagram/smart-assistant/preview", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        return preview(server, storeIdOf(caller), request.json());
    });
}

// Condenses the store's settings into on/off flags. Calling it for a store not seen before seeds
// that store, and it takes no lock of its own. Freshly seeded, store 2 reports two active forms,
// with story replies and the assistant off.
Json instagramEngageFeatures(DevServer& server, long long storeId)
{
    Json& engage = engageOf(server, storeId);
    long long activeForms = 0;
    for (const Json& form : engage.value("forms", Json::array()))
        if (form.is_object() && form.value("enabled", Json()) == Json(true))
            ++activeForms;
    // One stored switch feeds both story_automation and story_reply, so the two flags never
    // differ.
    const bool story = engage.value("story", Json::object()).value("enabled", Json()) == Json(true);
    const bool assistant = engage.value("assistant", Json::object()).value("enabled", Json()) == Json(true);
    return Json{{"story_automation", Json{{"enabled", story}}},
                {"story_reply", Json{{"enabled", story}}},
                {"lead_form", Json{{"enabled", activeForms > 0}}},
                {"forms", Json{{"active_count", activeForms}}},
                {"smart_assistant", Json{{"enabled", assistant}}}};
}

// Leaves a draft on the conversation for a person to approve, but only if the assistant is on,
// approval is on and the text contains one of the approval keywords. Otherwise the conversation is
// not touched. The caller is expected to hold the server mutex, since the shared data is changed
// without locking.
void queueApprovalReply(DevServer& server, Json& conversation, const std::string& text)
{
    // A conversation without a store id falls to store 0, whose seeded assistant is off, so
    // nothing is queued for it.
    const long long storeId = idOf(conversation.value("store_id", Json())).value_or(0);
    const Json& assistant = engageOf(server, storeId)["assistant"];
    const Json& approval = assistant.value("human_approval", Json::object());
    if (assistant.value("enabled", Json()) != Json(true) || approval.value("enabled", Json()) != Json(true))
        return;
    const Json& keywords = approval.value("keywords", Json::array());
    // Empty keywords are skipped because an empty string is found in every text and would send
    // each message to approval. With no keywords at all the result is false.
    const bool sensitive = std::any_of(keywords.begin(), keywords.end(), [&](const Json& k) {
        return k.is_string() && !k.get<std::string>().empty() && text.find(k.get<std::string>()) != std::string::npos;
    });
    if (!sensitive)
        return;
    // Looked up only after all the tests, as the lookup itself adds the key to the conversation.
    Json& replies = conversation["pending_replies"];
    if (!replies.is_array())
        replies = Json::array();
    // One counter serves all stores and conversations, starting at 1, so a draft's id is unique
    // across the server and is not handed out again when drafts are removed.
    Json& seq = server.data()["inbox_pending_seq"];
    const long long id = (seq.is_number_integer() ? seq.get<long long>() : 0) + 1;
    seq = id;
    replies.push_back(Json{{"id", id},
                           {"draft_text", "سلام! سؤال خوبی پرسیدید؛ همکارمان بررسی می‌کند و همین‌جا پاسخ می‌دهیم 🌷"},
                           {"inbound_text", text},
                           {"persona_id", textOf(assistant, "active_persona_id")},
                           {"created_at", nowIso()}});
}

} // namespace orvanta::devserver
