// Instagram keyword automation as the real service serves it: the DM and
// comment rule sets with their statistics, keyword suggestions, the reply
// simulator, the account's recent posts, each post's comments with their
// replies, and answering a comment publicly or in private.
#include "catalog_data.h"
#include "inbox_data.h"
#include "instagram_keyword.h"
#include "seed_routes.h"

#include <algorithm>

namespace orvanta::devserver {

namespace {

// Posts are numbered from 1 to this count, while cursors count from 0.
constexpr int postCount = 42;
// The post whose comments run into the thousands.
constexpr int busyPost = 3;
// Replaces the small count that generatedCount would otherwise give post 3, which is 3 + 3 % 7 =
// 6, so that paging through a long list can be tried.
constexpr int busyPostComments = 4200;

// Reads one field as text whatever its JSON type: a string comes back as it is and a number as its
// digits, so an id of 12 and one of "12" compare equal. A missing key, null, a boolean, a list or
// a non-object gives an empty string, which callers treat as "not given".
std::string keywordText(const Json& object, const char* key)
{
    // Json::value throws on anything but an object, so the type is tested first.
    const Json& value = object.is_object() ? object.value(key, Json()) : Json();
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number())
        return value.dump();
    return {};
}

// Works byte by byte. The lambda takes an unsigned char because std::tolower is undefined for
// negative values, which the bytes of UTF-8 Persian text would be where char is signed.
std::string lowerAscii(std::string text)
{
    // ASCII only: Persian letters have no case.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The first Instagram channel found for the store decides the answer. A store with no such channel
// counts as not connected, the same as one whose channel is inactive.
bool instagramConnected(DevServer& server, long long storeId)
{
    for (const Json& channel : listOf(server, "channels")) {
        if (ofStore(channel, storeId) && keywordText(channel, "type") == "instagram")
            return channel.value("is_active", false) == true;
    }
    return false;
}

// The caller's store when it has Instagram connected; otherwise the refusal.
Caller instagramCaller(DevServer& server, const RecordedRequest& request)
{
    Caller caller = inStore(server, request);
    // A refusal from inStore is passed on as it is; the channel is looked up only when there is a
    // caller to take the store id from.
    if (caller && !instagramConnected(server, storeIdOf(caller)))
        caller.denied = Reply::error(400, "اینستاگرام به این فروشگاه متصل نیست.");
    return caller;
}

// Returns a reference into the server's own data, so what callers change through it stays for
// later requests. The state is made on first use, which means that even a GET can write here.
Json& storeState(DevServer& server, long long storeId)
{
    Json& all = server.data()["instagram_keyword"];
    if (!all.is_object())
        all = Json::object();
    Json& state = all[std::to_string(storeId)];
    // The defaults go in as a whole and only when the store has no object yet. Other functions
    // read "replies", "added_comments", "dm" and "comment" without checking for them, so a new key
    // they depend on must be added to this seed too.
    if (!state.is_object()) {
        state = Json{
            {"dm", Json{{"enabled", true},
                        {"cooldown_enabled", true},
                        {"cooldown_seconds", 300},
                        {"rules", Json::array({Json{{"id", "kw_1700000000000"},
                                                    {"keyword", "قیمت"},
                                                    {"product_id", nullptr},
                                                    {"vitrine_id", nullptr},
                                                    {"custom_text", "قیمت‌ها در هایلایت «قیمت» هست؛ برای خرید «سفارش» را بفرستید."},
                                                    {"enabled", true},
                                                    {"require_follow", false},
                                                    {"follow_required_text", nullptr},
                                                    {"quick_replies", Json::array({Json{{"label", "سفارش"}, {"payload", "سفارش"}}})}}})}}},
            {"comment", Json{{"enabled", false},
                             {"public_reply_enabled", true},
                             {"human_delay_enabled", true},
                             {"public_reply_texts", Json::array({"ارسال شد", "دایرکت شد ✅", "تو دایرکت فرستادم"})},
                             {"public_reply_text", "ارسال شد"},
                             {"rules", Json::array()}}},
            {"paused", false},
            {"used_this_hour", 37},
            {"replies", Json::object()},
            {"added_comments", Json::object()},
            {"next_conversation", 9000}};
    }
    return state;
}

// The id is text because a number of this size is beyond 2^53 and would lose digits in a client
// that keeps numbers as doubles. Post 1 is "17900000000000001".
std::string igPostId(int index)
{
    return std::to_string(17900000000000000LL + index);
}

// Finds the number by building each id and comparing the text, so only an exact id matches; a
// leading zero or trailing characters give nullopt.
std::optional<int> postIndex(const std::string& id)
{
    for (int i = 1; i <= postCount; ++i) {
        if (igPostId(i) == id)
            return i;
    }
    return std::nullopt;
}

// Builds the post from its number alone, so the same number gives the same post on every request
// and nothing has to be stored. The number starts at 1.
Json postOf(int index)
{
    static const char* const captions[] = {"شال نخی تابستانه با ۱۰٪ تخفیف", "کیف دستی چرم طبیعی، سفارش در دایرکت",
                                           "", "کت پاییزه؛ قیمت را کامنت کنید", "New in: linen scarf",
                                           "گلدان سرامیکی دست‌ساز"};
    static const char* const arts[] = {"scarf", "bag", "vase", "coat", "scarf", "vase"};
    // The two spellings of video are both in use: posts 3 and 6 of each run of six get a
    // thumbnail, because the test below lowers the case first.
    static const char* const types[] = {"IMAGE", "CAROUSEL_ALBUM", "VIDEO", "IMAGE", "IMAGE", "video"};
    // Captions, pictures and types are read with the same k, so the three arrays must keep equal
    // length. Posts 1 and 7 both get k = 0.
    const int k = (index - 1) % 6;
    const std::string art = std::string("/storage/products/") + arts[k] + "-" + std::to_string(300 + index) + ".png";
    char timestamp[32];
    // Dates fall as the number rises, so serving posts in number order gives newest first. Post 1
    // lands on day 27 of month 12, post 27 on day 1, and post 28 on day 28 of month 11. Days stay
    // within 1 to 28, which every month has.
    std::snprintf(timestamp, sizeof timestamp, "2026-%02d-%02dT10:%02d:00+0000", 12 - (index / 28), 28 - (index % 28), index % 60);
    Json post{{"id", igPostId(index)},
              {"caption", std::string(captions[k])},
              {"media_type", types[k]},
              {"timestamp", timestamp},
              {"media_url", art}};
    // Videos carry a separate thumbnail, as Instagram gives them.
    if (lowerAscii(types[k]) == "video")
        post["thumbnail_url"] = art;
    return post;
}

// The generated comments of a post, newest first (the comment at place n).
int generatedCount(int index)
{
    // The busy post is tested first, then every fifth post gets no comments, and the others get 3
    // to 9: post 1 has 3 + 1 = 4, post 6 has 9.
    return index == busyPost ? busyPostComments : (index % 5 == 0 ? 0 : 3 + index % 7);
}

// Depends only on the post number and the place, so findComment can rebuild a comment from its id.
// The caller must keep n below generatedCount, as no check is made here.
Json generatedComment(int index, int n)
{
    static const char* const texts[] = {"قیمت؟", "موجوده؟", "price please", "سایز L دارید؟", "ارسال به شیراز دارید؟",
                                        "خیلی قشنگه 😍"};
    static const char* const users[] = {"sara.shop", "mina_m", "", "reza.k", "nazanin", "ali.rz"};
    // Text and user share this index. For post 1, place 1 gives k = 2, the entry with the empty
    // user name.
    const int k = (index + n) % 6;
    const std::string id = "c" + std::to_string(index) + "_" + std::to_string(n);
    // An empty name makes the whole "from" null, so clients meet comments without a sender object.
    Json from = users[k][0] ? Json{{"id", std::to_string(5000 + (index * 31 + n) % 900)}, {"username", users[k]}} : Json();
    Json comment{{"id", id},
                 {"text", texts[k]},
                 {"timestamp", "2026-12-15T0" + std::to_string(n % 10) + ":15:00+0000"},
                 {"like_count", n % 4},
                 {"from", from}};
    // Without a sender the name sits on the comment itself, such as "guest_1" for place 1.
    if (!users[k][0])
        comment["username"] = "guest_" + std::to_string(n);
    return comment;
}

// Takes the comment by value, so the replies are joined to the served copy and a stored comment
// never carries them. They are kept apart under the comment's id, which lets generated comments
// have replies as well.
Json withReplies(Json comment, const Json& state)
{
    const std::string id = keywordText(comment, "id");
    // The state is const here, and operator[] on a const Json requires the key to exist; the seed
    // in storeState provides it. The same rule is why the next line asks contains first.
    const Json& replies = state["replies"];
    comment["replies"] = replies.contains(id) ? replies[id] : Json::array();
    return comment;
}

// A cursor is the place of the next comment or post, as text.
int cursorOf(const RecordedRequest& request)
{
    // A missing, empty, unreadable, zero or negative cursor starts from the first entry instead of
    // failing.
    const auto after = request.queryValue("after");
    if (!after || after->empty())
        return 0;
    const auto place = idOf(Json(*after));
    return place && *place > 0 ? int(*place) : 0;
}

// Unreadable, zero or negative limits give the fallback, and large ones are cut to 100: a limit of
// 500 serves 100 entries.
int limitOf(const RecordedRequest& request, int fallback)
{
    const auto limit = idOf(Json(request.queryValue("limit").value_or("")));
    // The cut to 100 is made in long long, before the cast, so a huge limit cannot wrap around in
    // int.
    return limit && *limit > 0 ? int(std::min<long long>(*limit, 100)) : fallback;
}

// Here next is the first place not yet served. With 42 posts and a limit of 20 the cursors run
// "20", "40", and then null after the last two posts. A next at or past the total also ends the
// list.
Json pageMeta(int next, int total)
{
    return next < total ? Json{{"after", std::to_string(next)}, {"has_more", true}} : Json{{"after", nullptr}, {"has_more", false}};
}

Reply recentMedia(const RecordedRequest& request)
{
    const int from = cursorOf(request);
    const int limit = limitOf(request, 20);
    Json list = Json::array();
    // Declared outside the loop because its final value becomes the next cursor. A start beyond
    // the last post leaves the list empty and reports no more pages.
    int i = from;
    for (; i < postCount && int(list.size()) < limit; ++i)
        list.push_back(postOf(i + 1));
    return Reply::json(Json{{"data", list}, {"meta", pageMeta(i, postCount)}});
}

// Serves two sources as one sequence: the added comments come first, then the generated ones. With
// 2 added to the 4 of post 1 the total is 6, and place 2 is generated comment 0. Each new addition
// moves the later places on by one, while the ids of the generated comments stay the same.
Reply commentsOf(DevServer& server, const Caller& caller, const RecordedRequest& request, const std::string& mediaId)
{
    const auto index = postIndex(mediaId);
    if (!index)
        return Reply::error(404, "پست پیدا نشد.");
    Json& state = storeState(server, storeIdOf(caller));
    // A post that has had no comment added has no entry, so the empty array stands in and the
    // lookup does not create one.
    const Json added = state["added_comments"].value(mediaId, Json::array());
    const int total = int(added.size()) + generatedCount(*index);
    const int from = cursorOf(request);
    const int limit = limitOf(request, 25);
    Json list = Json::array();
    int i = from;
    for (; i < total && int(list.size()) < limit; ++i) {
        // Generated comments count from 0 on their own, so the number of added ones is taken off
        // the place.
        const Json comment = i < int(added.size()) ? added[size_t(i)] : generatedComment(*index, i - int(added.size()));
        list.push_back(withReplies(comment, state));
    }
    return Reply::json(Json{{"data", list}, {"meta", pageMeta(i, total)}});
}

// Any comment of the store's posts, added or generated, by id.
std::optional<Json> findComment(const Json& state, const std::string& id)
{
    // An added id does not say which post it belongs to, so the lists of all posts are searched.
    for (const auto& [media, list] : state["added_comments"].items()) {
        for (const Json& comment : list) {
            if (keywordText(comment, "id") == id)
                return comment;
        }
    }
    int index = 0;
    int n = 0;
    // sscanf alone would accept "c3_7abc" or "c03_7", so the id is rebuilt from the two numbers
    // and must match exactly. The post range is tested before generatedCount is asked, and "c5_0"
    // is refused because post 5 has no comments.
    if (std::sscanf(id.c_str(), "c%d_%d", &index, &n) == 2 && index >= 1 && index <= postCount && n >= 0
        && n < generatedCount(index) && id == "c" + std::to_string(index) + "_" + std::to_string(n))
        return generatedComment(index, n);
    return std::nullopt;
}

// The store's Instagram chat with the commenter, opened by the private reply
// when there is none yet; the reply is its newest message.
long long privateReplyChat(DevServer& server, long long storeId, const Json& body, const std::string& message)
{
    // The commenter is taken from the request body, not from the comment itself. Only the username
    // is used to find a chat; from_id is merely kept as external_id on a new customer.
    const std::string username = trimmed(keywordText(body, "username"));
    const std::string fromId = trimmed(keywordText(body, "from_id"));
    Json* chat = nullptr;
    for (Json& conversation : inbox::conversations(server)) {
        if (!ofStore(conversation, storeId) || keywordText(conversation, "channel") != "instagram")
            continue;
        const Json& customer = conversation.value("customer", Json::object());
        // An empty username matches nothing, so nameless commenters are never joined into one
        // chat; a reply to one opens a new chat.
        if (!username.empty() && trimmed(keywordText(customer, "username")) == username) {
            chat = &conversation;
            break;
        }
    }
    if (!chat) {
        Json& customers = listOf(server, "customers");
        // Customers made here get an id of at least 3000, and conversations below at least 1000.
        const long long customerId = std::max<long long>(3000, nextId(customers));
        // An unknown name is stored as null rather than as empty text, both in the customer and in
        // the copy inside the conversation.
        const Json name = username.empty() ? Json() : Json(username);
        customers.push_back(Json{{"id", customerId}, {"store_id", storeId}, {"name", nullptr}, {"phone", nullptr},
                                 {"channel", "instagram"}, {"external_id", fromId.empty() ? Json() : Json(fromId)},
                                 {"username", name}, {"email", nullptr}, {"orders_count", 0}, {"total_spent", 0},
                                 {"created_at", nowIso()}, {"updated_at", nowIso()}, {"wallet_balance", 0},
                                 {"meta", Json::object()}, {"admin_notes", nullptr}, {"wallet_transactions", Json::array()},
                                 {"wallet_topups", Json::array()}, {"person_id", nullptr}});
        Json& list = inbox::conversations(server);
        // The conversation holds its own short copy of the customer, tied to the full record by
        // the same id.
        list.push_back(Json{{"id", std::max<long long>(1000, nextId(list))},
                            {"store_id", storeId},
                            {"channel", "instagram"},
                            {"customer", Json{{"id", customerId}, {"name", nullptr}, {"username", name}, {"profile_pic", nullptr}, {"phone", nullptr}}},
                            {"unread_count", 0},
                            {"automation_paused", false},
                            {"self_serve_checkout", nullptr},
                            {"messages", Json::array()},
                            {"pending_replies", Json::array()}});
        // The address is taken only after the push, since growing the array may move its elements.
        chat = &list.back();
    }
    inbox::append(server, *chat, "outbound", "text", message, Json{{"private_reply", true}});
    return chat->value("id", 0LL);
}

// All refusals come before the first write: unknown comment, empty message, unknown mode, then the
// pause. A "both" request refused by the pause therefore leaves no public reply behind.
Reply replyToComment(DevServer& server, const Caller& caller, const RecordedRequest& request, const std::string& commentId)
{
    Json& state = storeState(server, storeIdOf(caller));
    if (!findComment(state, commentId))
        return Reply::error(404, "کامنت پیدا نشد.");
    const Json body = request.json();
    const std::string message = trimmed(keywordText(body, "message"));
    const std::string mode = keywordText(body, "mode");
    if (message.empty())
        return Reply::validation("message", "متن پاسخ الزامی است.");
    if (mode != "public" && mode != "private" && mode != "both")
        return Reply::validation("mode", "نوع پاسخ معتبر نیست.");
    // The pause holds back private replies only; a purely public answer still goes through.
    if (mode != "public" && state.value("paused", false))
        return Reply::error(429, "سقف ساعتی Private Reply پر شده است؛ ساعت بعد دوباره تلاش کنید.");
    Json data = Json::object();
    if (mode != "private") {
        // For the first reply operator[] creates a null entry, which the next lines turn into an
        // array.
        Json& replies = state["replies"][commentId];
        if (!replies.is_array())
            replies = Json::array();
        // The number comes from the count before the push, so the first reply to c1_0 is c1_0_r1
        // and the second c1_0_r2.
        const Json reply{{"id", commentId + "_r" + std::to_string(replies.size() + 1)},
                         {"text", message},
                         {"timestamp", nowIso()},
                         {"username", "termeh.wear"}};
        replies.push_back(reply);
        data["public"] = reply;
    }
    if (mode != "public") {
        const long long conversation = privateReplyChat(server, storeIdOf(caller), body, message);
        // Public replies do not count towards the hourly number; "both" adds one, the same as
        // "private".
        state["used_this_hour"] = state.value("used_this_hour", 0LL) + 1;
        data["private"] = Json{{"conversation_id", conversation}, {"recipient", keywordText(body, "username")}};
    }
    const char* said = mode == "public" ? "پاسخ عمومی ثبت شد." : (mode == "private" ? "دایرکت ارسال شد." : "پاسخ عمومی و دایرکت ارسال شد.");
    return Reply::json(Json{{"message", said}, {"data", data}});
}

// The percentage is worked out from the live count: 37 of 750 gives about 4.9. The paused flag is
// read from the state and not derived from the count, and paused_until appears only while it is
// set.
Json rateLimitOf(const Json& state)
{
    const long long used = state.value("used_this_hour", 0LL);
    Json limit{{"used_this_hour", used}, {"limit", 750}, {"percent", double(used) * 100.0 / 750.0}, {"is_paused", state.value("paused", false)}};
    if (state.value("paused", false))
        limit["paused_until"] = "۱۴:۰۰";
    return limit;
}

// The totals and recipients are fixed samples and do not move with replies sent here. Only the
// hourly count and the rate limit, added for comments, follow the state. The second recipient has
// an empty username, a case the client has to show.
Json statsOf(const Json& state, bool comment)
{
    Json recipients = Json::array({Json{{"username", "sara.shop"}, {"igsid", "5101"}, {"keyword", "قیمت"}, {"sent_at", "2026-12-15T09:12:00+0000"}},
                                   Json{{"username", ""}, {"igsid", "5102"}, {"keyword", "موجودی"}, {"sent_at", "2026-12-15T11:40:00+0000"}}});
    Json stats{{"total_sent", comment ? 128 : 342}, {"sent_today", comment ? 9 : 21}, {"unique_users", comment ? 77 : 190}, {"recipients", recipients}};
    if (comment) {
        stats["sent_this_hour"] = state.value("used_this_hour", 0LL);
        stats["rate_limit"] = rateLimitOf(state);
    }
    return stats;
}

// Validates and stores a rule set; the body's keys the settings keep.
std::optional<Reply> storeSettings(Json& settings, const Json& body, bool comment)
{
    if (!body.is_object())
        return Reply::validation("rules", "بدنه درخواست معتبر نیست.");
    const Json& rules = body.value("rules", Json());
    if (!rules.is_array())
        return Reply::validation("rules", "فهرست قوانین الزامی است.");
    // One rule with a blank keyword refuses the whole set.
    for (const Json& rule : rules) {
        if (!rule.is_object() || trimmed(keywordText(rule, "keyword")).empty())
            return Reply::validation("rules", "هر قانون کلیدواژه لازم دارد.");
    }
    // Changes are made on a copy and stored only at the end, because the cooldown check can still
    // refuse after other fields have been set. Keys that the body does not touch keep their stored
    // value.
    Json next = settings;
    next["rules"] = rules;
    // A missing "enabled" turns the automation off, whereas the other switches below default to
    // on.
    next["enabled"] = body.value("enabled", false) == true;
    if (comment) {
        next["public_reply_enabled"] = body.value("public_reply_enabled", true) != false;
        next["human_delay_enabled"] = body.value("human_delay_enabled", true) != false;
        // The list is replaced only by another array; when it is absent or of another type the
        // stored texts stay.
        if (body.contains("public_reply_texts") && body["public_reply_texts"].is_array())
            next["public_reply_texts"] = body["public_reply_texts"];
        if (body.contains("public_reply_text"))
            next["public_reply_text"] = body["public_reply_text"];
    } else {
        next["cooldown_enabled"] = body.value("cooldown_enabled", true) != false;
        const Json& seconds = body.value("cooldown_seconds", Json());
        // The integer test must come first, as get would fail on null. A DM body without the field
        // is refused, and both ends, 60 and 86400, are accepted.
        if (!seconds.is_number_integer() || seconds.get<long long>() < 60 || seconds.get<long long>() > 86400)
            return Reply::validation("cooldown_seconds", "فاصله باید بین ۶۰ ثانیه و ۲۴ ساعت باشد.");
        next["cooldown_seconds"] = seconds;
    }
    settings = next;
    return std::nullopt;
}

// Works out which rule would answer a sample text, without sending or storing anything. The
// longest keyword contained in the text wins, and the notes explain what would keep a real answer
// from going out.
Json simulateReply(DevServer& server, long long storeId, const Json& state, const Json& body)
{
    // Any channel other than "comment" is treated as a DM.
    const std::string channel = keywordText(body, "channel") == "comment" ? "comment" : "dm";
    const std::string text = lowerAscii(trimmed(keywordText(body, "text")));
    const std::string mediaId = trimmed(keywordText(body, "media_id"));
    Json notes = Json::array();
    const Json& settings = state[channel];
    // A switched-off automation only adds a note; matching goes on, so rules can be tried before
    // they are enabled.
    if (!settings.value("enabled", false))
        notes.push_back(channel == "dm" ? "پاسخ کلیدواژه خاموش است؛ در دایرکت واقعی پاسخی نمی‌رود." : "پاسخ کامنت خاموش است؛ روی پست واقعی پاسخی نمی‌رود.");
    // Kept alive past the loop: the best match points into it.
    const Json rules = settings.value("rules", Json::array());
    const Json* best = nullptr;
    size_t bestLength = 0;
    bool scopedOut = false;
    for (const Json& rule : rules) {
        const std::string keyword = lowerAscii(trimmed(keywordText(rule, "keyword")));
        // The keyword may stand anywhere in the text, even inside a word. A blank one must be
        // skipped because an empty string is found in every text.
        if (keyword.empty() || rule.value("enabled", true) == false || text.find(keyword) == std::string::npos)
            continue;
        const Json& scope = rule.value("media_ids", Json());
        // Only comment rules are tied to posts, and a missing or empty media_ids means every post.
        if (channel == "comment" && scope.is_array() && !scope.empty()
            && std::find(scope.begin(), scope.end(), Json(mediaId)) == scope.end()) {
            scopedOut = true;
            continue;
        }
        // Strictly longer, so the earlier rule wins a tie. Length is in bytes, and Persian letters
        // take two each in UTF-8: the four letters of "قیمت" count 8 and beat "price" with 5.
        if (keyword.size() > bestLength) {
            best = &rule;
            bestLength = keyword.size();
        }
    }
    if (scopedOut)
        notes.push_back("قانونی فقط برای پست‌های دیگر تعریف شده است.");
    // The notes are copied into data here, so anything noted later has to be added to
    // data["notes"].
    Json data{{"matched", nullptr}, {"notes", notes}};
    if (best) {
        Json matched{{"keyword", keywordText(*best, "keyword")}};
        if (!keywordText(*best, "vitrine_id").empty())
            matched["vitrine_id"] = keywordText(*best, "vitrine_id");
        const auto product = idOf(best->value("product_id", Json()));
        if (product) {
            const Json* found = catalog::findProduct(server, storeId, *product);
            const std::string name = found ? keywordText(*found, "name") : std::string();
            // A product that is gone or has no name is still shown by its number, so the match
            // does not look as if it had no product.
            matched["product_name"] = name.empty() ? "محصول #" + std::to_string(*product) : name;
        }
        if (best->value("require_follow", false) == true)
            data["notes"].push_back("این قانون اول فالو را می‌خواهد.");
        data["matched"] = matched;
    }
    return data;
}

// The rules as the service serves them: each with the names of its products,
// which the client shows and never sends back.
Json withProductNames(DevServer& server, long long storeId, Json settings)
{
    // The settings came in by value, so the names are put on the served copy and do not enter the
    // stored rules.
    Json& rules = settings["rules"];
    if (!rules.is_array())
        return settings;
    for (Json& rule : rules) {
        if (!rule.is_object())
            continue;
        Json ids = rule.value("product_ids", Json::array());
        // A filled product_ids list takes precedence; otherwise a single product_id is treated as
        // a list of one, and null as none.
        if (!ids.is_array() || ids.empty())
            ids = rule.value("product_id", Json()).is_null() ? Json::array() : Json::array({rule["product_id"]});
        Json names = Json::array();
        for (const Json& id : ids) {
            const auto product = idOf(id);
            const Json* found = product ? catalog::findProduct(server, storeId, *product) : nullptr;
            // An id that finds no product still adds an empty name, which keeps names and ids at
            // matching positions.
            names.push_back(found ? keywordText(*found, "name") : std::string());
        }
        // Names that a client sent along may have been stored with the rule; they are dropped here
        // and replaced by current ones.
        rule.erase("product_name");
        if (names.empty())
            rule.erase("product_names");
        else
            rule["product_names"] = names;
    }
    return settings;
}

// The common frame of every route here: it takes the lock, settles the caller, and runs the work
// with the store's state. The work is not called when the caller is refused.
template<typename Work>
Reply withInstagram(DevServer& server, const RecordedRequest& request, Work work)
{
    // Held until the work has returned, since the state passed to it is a reference into data
    // shared between requests.
    std::lock_guard lock(server.mutex());
    const Caller caller = instagramCaller(server, request);
    if (!caller)
        return *caller.denied;
    return work(caller, storeState(server, storeIdOf(caller)));
}

} // namespace

void registerInstagramKeywordRoutes(DevServer& server)
{
    // Both rule sets get the same three routes; they differ in path, state key and the rate limit
    // added for comments.
    for (const bool comment : {false, true}) {
        const std::string base = comment ? "/channels/instagram/comment-automations" : "/channels/instagram/dm-automations";
        const char* key = comment ? "comment" : "dm";
        // The key and the flag are captured by value because they end with each turn of the loop,
        // while the handler runs much later. The server is captured by reference and must outlive
        // its routes.
        server.route("GET", base, [&server, key, comment](const RecordedRequest& r, const std::smatch&) {
            return withInstagram(server, r, [&](const Caller& caller, Json& state) {
                Json data = withProductNames(server, storeIdOf(caller), state[key]);
                if (comment)
                    data["rate_limit"] = rateLimitOf(state);
                return Reply::json(Json{{"data", data}});
            });
        });
        server.route("PUT", base, [&server, key, comment](const RecordedRequest& r, const std::smatch&) {
            return withInstagram(server, r, [&](const Caller& caller, Json& state) {
                // state[key] refers to the stored settings, so a successful call has already saved
                // them when the reply is built.
                if (auto refused = storeSettings(state[key], r.json(), comment))
                    return *refused;
                Json data = withProductNames(server, storeIdOf(caller), state[key]);
                if (comment)
                    data["rate_limit"] = rateLimitOf(state);
                return Reply::json(Json{{"message", "ذخیره شد."}, {"data", data}});
            });
        });
        server.route("GET", base + "/stats", [&server, comment](const RecordedRequest& r, const std::smatch&) {
            return withInstagram(server, r, [&](const Caller&, Json& state) { return Reply::json(Json{{"data", statsOf(state, comment)}}); });
        });
    }
    server.route("GET", "/channels/instagram/keyword-suggestions", [&server](const RecordedRequest& r, const std::smatch&) {
        return withInstagram(server, r, [&](const Caller& caller, Json&) {
            const int limit = limitOf(r, 12);
            // The fixed first entry counts towards the limit, so a limit of 1 returns it alone.
            Json list = Json::array({Json{{"keyword", "قیمت"}, {"product_id", nullptr}}});
            for (const Json& product : listOf(server, "products")) {
                if (int(list.size()) >= limit)
                    break;
                if (!ofStore(product, caller))
                    continue;
                const std::string name = keywordText(product, "name");
                // The suggestion is the first word of the product's name: "Linen scarf" gives
                // "Linen". Without a space find returns npos and substr takes the whole name.
                const std::string first = name.substr(0, name.find(' '));
                // One suggestion a word, as the service gives them.
                if (std::any_of(list.begin(), list.end(), [&](const Json& s) { return s.value("keyword", "") == first; }))
                    continue;
                list.push_back(Json{{"keyword", first}, {"product_id", product.value("id", Json())}, {"product_name", name}});
            }
            return Reply::json(Json{{"data", list}});
        });
    });
    server.route("POST", "/channels/instagram/automations/simulate", [&server](const RecordedRequest& r, const std::smatch&) {
        return withInstagram(server, r, [&](const Caller& caller, Json& state) {
            if (trimmed(keywordText(r.json(), "text")).empty())
                return Reply::validation("text", "متن نمونه الزامی است.");
            return Reply::json(Json{{"data", simulateReply(server, storeIdOf(caller), state, r.json())}});
        });
    });
    // The posts come from their numbers alone, so every connected store sees the same ones.
    server.route("GET", "/channels/instagram/recent-media", [&server](const RecordedRequest& r, const std::smatch&) {
        return withInstagram(server, r, [&](const Caller&, Json&) { return recentMedia(r); });
    });
    server.route("GET", R"(/channels/instagram/media/([^/]+)/comments)", [&server](const RecordedRequest& r, const std::smatch& m) {
        const std::string mediaId = m[1].str();
        return withInstagram(server, r, [&](const Caller& caller, Json&) { return commentsOf(server, caller, r, mediaId); });
    });
    server.route("POST", R"(/channels/instagram/comments/([^/]+)/reply)", [&server](const RecordedRequest& r, const std::smatch& m) {
        const std::string commentId = m[1].str();
        return withInstagram(server, r, [&](const Caller& caller, Json&) { return replyToComment(server, caller, r, commentId); });
    });
}

// Puts a new customer comment on post 1 and returns that post's id, so the caller knows where it
// appeared.
std::string addInstagramComment(DevServer& server, long long storeId)
{
    std::lock_guard lock(server.mutex());
    Json& state = storeState(server, storeId);
    const std::string media = igPostId(1);
    Json& list = state["added_comments"][media];
    if (!list.is_array())
        list = Json::array();
    // The "n" keeps added ids apart from the generated ones, which begin with "c".
    const std::string id = "n" + std::to_string(list.size() + 1);
    // Goes in at the front because commentsOf serves the list in stored order, newest first. The
    // sender id is built before the insert: the first comment is n1 from 7100, the second n2 from
    // 7101.
    list.insert(list.begin(), Json{{"id", id},
                                   {"text", "قیمت این مدل چنده؟"},
                                   {"timestamp", nowIso()},
                                   {"like_count", 0},
                                   {"from", Json{{"id", "7" + std::to_string(100 + list.size())}, {"username", "new.customer"}}}});
    return media;
}

bool toggleInstagramRatePause(DevServer& server, long long storeId)
{
    std::lock_guard lock(server.mutex());
    Json& state = storeState(server, storeId);
    const bool paused = !state.value("paused", false);
    state["paused"] = paused;
    // The count moves with the flag so that the two agree: 750 shows as 100 percent while paused,
    // and lifting the pause returns to the seeded 37, whatever the count was before.
    state["used_this_hour"] = paused ? 750 : 37;
    return paused;
}

// Gives a summary of both automations, creating the default state if the store has none yet.
Json instagramKeywordFeatures(DevServer& server, long long storeId)
{
    Json& state = storeState(server, storeId);
    const auto feature = [&state](const char* key) {
        const Json part = state.value(key, Json::object());
        const Json rules = part.value("rules", Json::array());
        const size_t count = rules.is_array() ? rules.size() : 0;
        // Only a real true counts as enabled; a missing or null value reads as off. The count
        // includes rules that are switched off, and is given under both key names.
        return Json{{"enabled", part.value("enabled", Json()) == Json(true)}, {"rule_count", count}, {"rules_count", count}};
    };
    return Json{{"dm_automation", feature("dm")}, {"comment_automation", feature("comment")}};
}

} // namespace orvanta::devserver
