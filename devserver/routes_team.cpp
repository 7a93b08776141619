// The store's team: members with their responsibilities and Telegram link,
// invitations and their acceptance.
#include "seed_routes.h"

#include <algorithm>
#include <random>
#include <regex>

namespace orvanta::devserver {

namespace {

const char* const managersOnly = "فقط مالک یا ادمین فروشگاه می‌تواند اعضای تیم را مدیریت کند.";

// The gate for changing members and for everything about a store's invitations except accepting
// one. Listing the members and cutting one's own Telegram link don't need it.
bool manages(const Caller& caller)
{
    return caller.role == "owner" || caller.role == "admin";
}

// The way into the team data for all helpers and routes here. Each call makes sure the five lists
// exist as arrays, so callers can loop over them or append without checking. Lists that are
// already arrays are left alone, which keeps references into them valid across further calls. The
// caller must hold the server's mutex.
Json& team(DevServer& server)
{
    Json& t = server.data()["team"];
    if (!t.is_object())
        t = Json::object();
    for (const char* list : {"roles", "responsibilities", "memberships", "invitations", "telegram_links"}) {
        // For a missing key [] adds a null, which isn't an array either, so absent and malformed
        // lists are both replaced here.
        if (!t[list].is_array())
            t[list] = Json::array();
    }
    return t;
}

long long storeIdOf(const Json& store)
{
    return idOf(store.value("id", Json())).value_or(0);
}

// A membership's id as its paths carry it: stable for a store and a user.
long long membershipId(long long storeId, long long userId)
{
    // Store 2 and user 15 give 2015. memberById compares these ids within one store, where the
    // first term is fixed, so two users never share one there.
    return storeId * 1000 + userId;
}

// The extras of a membership (responsibilities, notifications, Telegram),
// made with defaults on first use.
Json& extrasOf(DevServer& server, long long storeId, long long userId)
{
    // The returned reference points into the memberships array, and adding an entry may move that
    // array. Finish with one reference before asking for the extras of another store or user.
    Json& memberships = team(server)["memberships"];
    for (Json& m : memberships) {
        // idOf gives an empty result for an id it can't read, and that never equals a number, so
        // such entries are passed over.
        if (idOf(m.value("store_id", Json())) == storeId && idOf(m.value("user_id", Json())) == userId)
            return m;
    }
    memberships.push_back(Json{{"store_id", storeId},
                               {"user_id", userId},
                               {"responsibilities", Json::array()},
                               {"notify_enabled", true},
                               {"telegram_linked", false}});
    return memberships.back();
}

// The owner's label is fixed here; the others come from the team's roles list. A role that isn't
// listed, or has no label, is shown by its raw value.
std::string roleLabel(DevServer& server, const std::string& role)
{
    if (role == "owner")
        return "مالک";
    for (const Json& r : team(server)["roles"]) {
        if (r.value("value", Json()) == role)
            return r.value("label", role);
    }
    return role;
}

// Tells whether a role may be given to someone: the result is its entry in the roles list, or null
// when the value is unknown or isn't text. The pointer leads into the stored list and isn't a
// copy.
const Json* metaRole(DevServer& server, const Json& value)
{
    for (const Json& r : team(server)["roles"]) {
        // Without the text test, a null value would match an entry that has no value key, since
        // the default there is null as well.
        if (value.is_string() && r.value("value", Json()) == value)
            return &r;
    }
    return nullptr;
}

// Each value must be text and appear in the team's list; one stranger refuses the whole set. An
// empty array passes, which is how a member's responsibilities are cleared.
bool knownResponsibilities(DevServer& server, const Json& values)
{
    if (!values.is_array())
        return false;
    const Json& known = team(server)["responsibilities"];
    return std::all_of(values.begin(), values.end(), [&](const Json& v) {
        return std::any_of(known.begin(), known.end(), [&](const Json& k) { return v.is_string() && k.value("value", Json()) == v; });
    });
}

// Joins three sources: the role from the store's member entry, the settings from the membership's
// extras, and the name and phone from the user record. Building a record can add missing extras,
// so even the list route may write and needs the lock.
Json memberRecord(DevServer& server, const Json& store, const Json& member)
{
    const long long storeId = storeIdOf(store);
    const long long userId = idOf(member.value("user_id", Json())).value_or(0);
    const std::string role = member.value("role", std::string("staff"));
    const Json& extras = extrasOf(server, storeId, userId);
    // The user may be missing; the member is then still listed, with null for name and phone.
    const Json* user = findUser(server, userId);
    Json userJson{{"id", userId},
                  {"name", user ? user->value("name", Json()) : Json()},
                  {"phone", user ? user->value("phone", Json()) : Json()},
                  {"email", extras.value("email", Json())}};
    return Json{{"id", membershipId(storeId, userId)},
                {"user_id", userId},
                {"user", std::move(userJson)},
                {"role", role},
                {"role_label", roleLabel(server, role)},
                {"responsibilities", extras.value("responsibilities", Json::array())},
                {"notify_enabled", extras.value("notify_enabled", true)},
                {"telegram_linked", extras.value("telegram_linked", false)}};
}

// The store's member entry for a membership id, or null.
Json* memberById(Json& store, long long id)
{
    // The pointer returned below leads into this array, so it is good only until a member is added
    // or removed.
    Json& members = store["members"];
    if (!members.is_array())
        return nullptr;
    for (Json& m : members) {
        if (membershipId(storeIdOf(store), idOf(m.value("user_id", Json())).value_or(0)) == id)
            return &m;
    }
    return nullptr;
}

// Gives text, not a number, so leading zeros stay and the length is exactly count. That also
// allows the 48 digits of an invitation token, far more than a long long holds.
std::string digits(int count)
{
    std::random_device entropy;
    std::uniform_int_distribution<int> digit(0, 9);
    std::string out;
    for (int i = 0; i < count; ++i)
        out.push_back(char('0' + digit(entropy)));
    return out;
}

Json invitationRecord(DevServer& server, const Json& invitation, const std::string& host)
{
    // Works on a copy: store_id is dropped from the reply but must stay in the stored invitation,
    // where the list, cancel and accept routes read it. The label and link are worked out for each
    // reply and never stored.
    Json record = invitation;
    record.erase("store_id");
    record["role_label"] = roleLabel(server, invitation.value("role", std::string()));
    record["invite_url"] = "http://" + host + "/invite/" + invitation.value("token", std::string());
    return record;
}

std::string hostOf(const RecordedRequest& request)
{
    return request.header("host").value_or("127.0.0.1");
}

long long userIdOf(const Caller& caller)
{
    return idOf(caller.user->value("id", Json())).value_or(0);
}

void registerMemberRoutes(DevServer& server)
{
    server.route("GET", "/stores/current/members", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        Json data = Json::array();
        for (const Json& member : (*caller.store)["members"])
            data.push_back(memberRecord(server, *caller.store, member));
        // The reply carries the same two lists that the PATCH below checks against, so a client
        // can offer just the accepted values.
        Json& t = team(server);
        return Reply::json(Json{{"data", data}, {"meta", Json{{"roles", t["roles"]}, {"responsibilities", t["responsibilities"]}}}});
    });

    server.route("PATCH", R"(/stores/current/members/(\d+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        if (!manages(caller))
            return Reply::error(403, managersOnly);
        // The path holds a membership id, not a user id: in store 2, user 15 is reached as 2015.
        // An id made for another store's number finds no one unless it equals one of this store's
        // ids.
        Json* member = memberById(*caller.store, std::stoll(match[1].str()));
        if (!member)
            return Reply::error(404, "عضو پیدا نشد.");
        const Json body = request.json();
        if (!body.is_object())
            return Reply::error(422, "درخواست نامعتبر است.");
        const bool owner = member->value("role", std::string()) == "owner";
        if (body.contains("role")) {
            // Sending owner for the owner is accepted and changes nothing, so a client may send
            // the whole record back. Any other role is refused.
            if (owner && body["role"] != "owner")
                return Reply::validation("role", "نقش مالک فروشگاه تغییر نمی‌کند.");
            if (!owner && !metaRole(server, body["role"]))
                return Reply::validation("role", "نقش انتخاب‌شده معتبر نیست.");
        }
        if (body.contains("responsibilities") && !knownResponsibilities(server, body["responsibilities"]))
            return Reply::validation("responsibilities", "مسئولیت انتخاب‌شده معتبر نیست.");
        if (body.contains("notify_enabled") && !body["notify_enabled"].is_boolean())
            return Reply::validation("notify_enabled", "مقدار اعلان معتبر نیست.");
        const long long userId = idOf(member->value("user_id", Json())).value_or(0);
        // All checks come before this point, so a refused request changes neither the role nor the
        // extras.
        Json& extras = extrasOf(server, storeIdOf(*caller.store), userId);
        // The role lives in the store's member entry, while responsibilities and notifications
        // live in the extras; a change here has to reach the right one of the two.
        if (body.contains("role") && !owner)
            (*member)["role"] = body["role"];
        if (body.contains("responsibilities"))
            extras["responsibilities"] = body["responsibilities"];
        if (body.contains("notify_enabled"))
            extras["notify_enabled"] = body["notify_enabled"];
        // The user record is needed only for the log text, which falls back to a general word for
        // a member when there is none.
        const Json* user = findUser(server, userId);
        logActivity(server, storeIdOf(*caller.store), caller.user,
                    "نقش و مسئولیت‌های «" + (user ? user->value("name", std::string("عضو تیم")) : std::string("عضو تیم"))
                        + "» را به‌روز کرد");
        return Reply::json(Json{{"message", "عضو تیم به‌روز شد."}, {"data", memberRecord(server, *caller.store, *member)}});
    });

    server.route("DELETE", R"(/stores/current/members/(\d+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        if (!manages(caller))
            return Reply::error(403, managersOnly);
        const long long id = std::stoll(match[1].str());
        Json* member = memberById(*caller.store, id);
        if (!member)
            return Reply::error(404, "عضو پیدا نشد.");
        // An entry with the owner role can't be removed, whoever asks, not even by the owner.
        if (member->value("role", std::string()) == "owner")
            return Reply::error(422, "مالک فروشگاه را نمی‌توان حذف کرد.");
        Json& members = (*caller.store)["members"];
        // The elements of a Json array lie side by side, so the distance from the first one is the
        // index: for the third member it is 2. After the erase, member no longer points to the
        // removed entry and must not be used.
        members.erase(members.begin() + (member - &members[0]));
        logActivity(server, storeIdOf(*caller.store), caller.user, "یکی از اعضا را از تیم حذف کرد");
        return Reply::json(Json{{"message", "عضو از تیم حذف شد."}});
    });

    server.route("DELETE", R"(/stores/current/members/(\d+)/telegram-link)", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        Json* member = memberById(*caller.store, std::stoll(match[1].str()));
        if (!member)
            return Reply::error(404, "عضو پیدا نشد.");
        const long long userId = idOf(member->value("user_id", Json())).value_or(0);
        // Members may cut their own link without being managers. The comparison needs the member's
        // user id, so the lookup and its 404 come before this 403.
        if (!manages(caller) && userId != userIdOf(caller))
            return Reply::error(403, managersOnly);
        extrasOf(server, storeIdOf(*caller.store), userId)["telegram_linked"] = false;
        return Reply::json(Json{{"message", "اتصال تلگرام قطع شد."}});
    });
}

void registerTelegramLinkRoutes(DevServer& server)
{
    server.route("POST", "/stores/current/telegram-link", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const std::string token = "TL" + digits(10);
        // This only notes that a connection was started; telegram_linked stays as it is until
        // completeTelegramLink is given the token. New entries must go to the end, because that
        // function takes the last one as the newest.
        team(server)["telegram_links"].push_back(
            Json{{"token", token}, {"store_id", storeIdOf(*caller.store)}, {"user_id", userIdOf(caller)}, {"created_at", nowIso()}});
        // Telegram hands the start value of such a link to the bot, which is how the token travels
        // with the user.
        return Reply::json(Json{{"data", Json{{"deep_link", "tg://resolve?domain=OrvantaBot&start=" + token}, {"token", token}}}});
    });

    server.route("DELETE", "/stores/current/telegram-link", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        // Acts on the caller alone, so no role check is needed. Extras are created if there were
        // none, and the call succeeds even if nothing was linked.
        extrasOf(server, storeIdOf(*caller.store), userIdOf(caller))["telegram_linked"] = false;
        return Reply::json(Json{{"message", "اتصال تلگرام شما قطع شد."}});
    });
}

// The page an invitation link opens in a browser: the link is for the app.
void registerInvitationPage(DevServer& server)
{
    // Reads no server data, so it captures nothing and takes no lock. The page opens for a token
    // that doesn't exist too; that is found out only on acceptance.
    server.route("GET", R"(/invite/([^/?]+))", [](const RecordedRequest&, const std::smatch& match) {
        Reply reply;
        reply.contentType = "text/html; charset=utf-8";
        reply.body = "<!doctype html><html lang=\"fa\" dir=\"rtl\"><head><meta charset=\"utf-8\"><title>دعوت به تیم فروشگاه</title></head>"
                     "<body style=\"font-family: sans-serif; max-width: 36em; margin: 3em auto\"><h1>دعوت به تیم فروشگاه</h1>"
                     "<p>این دعوت را در اپ اروانتا بپذیرید: تیم ← پذیرش دعوتنامه، سپس همین لینک یا توکن زیر را وارد کنید.</p>"
                     "<p dir=\"ltr\" style=\"font-family: monospace; font-size: 1.2em\">"
            + match[1].str() + "</p></body></html>";
        return reply;
    });
}

// An invitation is created by a manager, can be listed or cancelled by the managers of its store,
// and is used up by the first successful acceptance. The invitations of all stores share one list,
// so each route here must compare store_id or the token.
void registerInvitationRoutes(DevServer& server)
{
    server.route("GET", "/stores/current/invitations", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        if (!manages(caller))
            return Reply::error(403, managersOnly);
        Json data = Json::array();
        for (const Json& invitation : team(server)["invitations"]) {
            if (idOf(invitation.value("store_id", Json())) == storeIdOf(*caller.store))
                data.push_back(invitationRecord(server, invitation, hostOf(request)));
        }
        return Reply::json(Json{{"data", data}});
    });

    server.route("POST", "/stores/current/invitations", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        if (!manages(caller))
            return Reply::error(403, managersOnly);
        Json body = request.json();
        if (!body.is_object())
            body = Json::object();
        // Eleven ASCII digits starting with 09; spaces around them are trimmed first, but a number
        // with a country code doesn't match.
        static const std::regex mobile(R"(^09\d{9}$)");
        const std::string phone = body.value("phone", Json()).is_string() ? trimmed(body["phone"].get<std::string>()) : std::string();
        if (!std::regex_match(phone, mobile))
            return Reply::validation("phone", "شماره موبایل معتبر نیست.");
        // Passing this also proves that the role key exists, so it can be copied from the body
        // below.
        if (!metaRole(server, body.value("role", Json())))
            return Reply::validation("role", "نقش انتخاب‌شده معتبر نیست.");
        // Leaving the key out means no responsibilities; an explicit null isn't an array and is
        // refused.
        const Json responsibilities = body.value("responsibilities", Json::array());
        if (!knownResponsibilities(server, responsibilities))
            return Reply::validation("responsibilities", "مسئولیت انتخاب‌شده معتبر نیست.");
        // Only a number that belongs to a known user can already be on the team. Any other number
        // may be invited before its holder has an account.
        if (const Json* user = findUserByPhone(server, phone)) {
            if (memberRole(*caller.store, idOf(user->value("id", Json())).value_or(0)))
                return Reply::validation("phone", "این شماره از قبل عضو تیم است.");
        }
        Json& invitations = team(server)["invitations"];
        // The id has to be drawn from the list before the invitation is added to it.
        Json invitation{{"id", nextId(invitations)},
                        {"store_id", storeIdOf(*caller.store)},
                        {"phone", phone},
                        {"email", nullptr},
                        {"role", body["role"]},
                        {"responsibilities", responsibilities},
                        {"token", digits(48)},
                        {"created_at", nowIso()}};
        invitations.push_back(invitation);
        logActivity(server, storeIdOf(*caller.store), caller.user, "برای شماره " + phone + " دعوت‌نامه فرستاد");
        return Reply::json(Json{{"message", "دعوت‌نامه ساخته شد."}, {"data", invitationRecord(server, invitation, hostOf(request))}}, 201);
    });

    server.route("DELETE", R"(/stores/current/invitations/(\d+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        if (!manages(caller))
            return Reply::error(403, managersOnly);
        Json& invitations = team(server)["invitations"];
        const long long id = std::stoll(match[1].str());
        for (auto it = invitations.begin(); it != invitations.end(); ++it) {
            // Both must match, so an invitation of another store gets the same 404 as one that
            // doesn't exist.
            if (idOf(it->value("id", Json())) == id && idOf(it->value("store_id", Json())) == storeIdOf(*caller.store)) {
                // Erasing makes the iterator invalid, so the loop has to be left right after it.
                invitations.erase(it);
                return Reply::json(Json{{"message", "دعوت‌نامه لغو شد."}});
            }
        }
        return Reply::error(404, "دعوت‌نامه پیدا نشد.");
    });

    // Any signed-in user; the store header, if sent, plays no part.
    server.route("POST", R"(/invitations/(.+)/accept)", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = signedIn(server, request);
        if (!caller)
            return *caller.denied;
        Json& invitations = team(server)["invitations"];
        const std::string token = match[1].str();
        for (auto it = invitations.begin(); it != invitations.end(); ++it) {
            if (it->value("token", Json()) != token)
                continue;
            const long long storeId = idOf(it->value("store_id", Json())).value_or(0);
            Json* store = findStore(server, storeId);
            // When the store no longer exists, the break leads to the same 404 as an unknown
            // token.
            if (!store)
                break;
            const long long userId = userIdOf(caller);
            // Someone who is already a member is turned away before anything changes, so the
            // invitation stays open.
            if (memberRole(*store, userId))
                return Reply::error(422, "شما از قبل عضو این فروشگاه هستید.");
            (*store)["members"].push_back(Json{{"user_id", userId}, {"role", it->value("role", std::string("staff"))}});
            // The role went into the store's member entry, the responsibilities go into the
            // extras. Extras left from an earlier membership are reused, with their notification
            // and Telegram settings as they were.
            extrasOf(server, storeId, userId)["responsibilities"] = it->value("responsibilities", Json::array());
            // Everything needed from the invitation must be read before this, since the iterator
            // is invalid afterwards. Erasing it makes the token work only once.
            invitations.erase(it);
            logActivity(server, storeId, caller.user, "با دعوت‌نامه به تیم پیوست");
            return Reply::json(Json{{"message", "به فروشگاه «" + store->value("name", std::string()) + "» پیوستید."}});
        }
        return Reply::error(404, "دعوت‌نامه پیدا نشد یا منقضی شده است.");
    });
}

} // namespace

std::optional<std::string> completeTelegramLink(DevServer& server, const std::string& token)
{
    // Locks for itself, unlike the helpers above, which count on their caller's lock. An empty
    // result means success, a text says what went wrong.
    std::lock_guard lock(server.mutex());
    Json& links = team(server)["telegram_links"];
    if (!links.is_array() || links.empty())
        return std::string("no Telegram connection was started");
    // The given token, else the newest one started.
    Json* chosen = nullptr;
    // There is no break on purpose: with an empty token every link matches, so the last one stays
    // chosen. With A, B and C started in that order, an empty token picks C, while the token of B
    // picks B.
    for (Json& link : links) {
        if (token.empty() || link.value("token", std::string()) == token)
            chosen = &link;
    }
    if (!chosen)
        return "no Telegram connection has the token " + token;
    const long long storeId = chosen->value("store_id", 0LL);
    const long long userId = chosen->value("user_id", 0LL);
    // This may add to the memberships list, but links is a separate one, so chosen still points to
    // its entry for the erase below.
    extrasOf(server, storeId, userId)["telegram_linked"] = true;
    // The index is again the distance from the first element. Removing the entry means a token
    // can't be completed twice, and that the next call with an empty token takes the newest of
    // those left.
    links.erase(links.begin() + (chosen - &links[0]));
    return std::nullopt;
}

void registerTeamRoutes(DevServer& server)
{
    registerMemberRoutes(server);
    registerTelegramLinkRoutes(server);
    registerInvitationRoutes(server);
    registerInvitationPage(server);
}

} // namespace orvanta::devserver
