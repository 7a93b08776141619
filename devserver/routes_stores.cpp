// The user's stores: list, creation, the current store and its workspace mode.
#include "seed_routes.h"
#include "web_store_data.h"

namespace orvanta::devserver {

namespace {

// Comparing a Json of another type with text is simply false, so null, numbers and objects are
// refused without a type check.
bool validMode(const Json& mode)
{
    return mode == "full" || mode == "instagram_dm";
}

} // namespace

void registerStoreRoutes(DevServer& server)
{
    // Needs a signed-in user but no current store, as does the creation below; the two routes on
    // the current store go through inStore instead.
    server.route("GET", "/stores", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = signedIn(server, request);
        if (!caller)
            return *caller.denied;
        return Reply::json(Json{{"data", userRecord(server, *caller.user)["stores"]}});
    });

    server.route("POST", "/stores", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = signedIn(server, request);
        if (!caller)
            return *caller.denied;
        Json body = request.json();
        // A missing or malformed body is treated as empty and so ends in the validation message
        // for the name, while value() on a non-object would throw.
        if (!body.is_object())
            body = Json::object();
        const Json nameValue = body.value("name", Json());
        // Trimming comes before the empty test, so a name made of spaces is refused like a missing
        // one.
        const std::string name = nameValue.is_string() ? trimmed(nameValue.get<std::string>()) : std::string();
        if (name.empty())
            return Reply::validation("name", "نام فروشگاه را وارد کنید.");
        // The default covers only an absent key; an explicit null reaches validMode and is
        // refused.
        const Json mode = body.value("workspace_mode", Json("full"));
        if (!validMode(mode))
            return Reply::validation("workspace_mode", "نوع فروشگاه معتبر نیست.");

        // Nothing is stored until the name and mode have passed.
        Json& stores = server.data()["stores"];
        if (!stores.is_array())
            stores = Json::array();
        // The id must be drawn before the store is added, as the slug is built from it: id 7 gives
        // store-7. The creator is entered as owner in the same record, so the store has a member
        // who can manage it from the start.
        const long long id = nextId(stores);
        Json store{{"id", id},
                   {"name", name},
                   {"slug", "store-" + std::to_string(id)},
                   {"workspace_mode", mode},
                   {"currency", "IRT"},
                   {"created_at", nowIso()},
                   {"members", Json::array({Json{{"user_id", caller.user->value("id", Json())}, {"role", "owner"}}})}};
        if (body.contains("referral_code"))
            store["referral_code"] = body["referral_code"];
        // The list gets a copy; the local store is still whole for the reply.
        stores.push_back(store);
        return Reply::json(Json{{"message", "فروشگاه ساخته شد."}, {"data", currentStoreRecord(store, "owner")}}, 201);
    });

    server.route("GET", "/stores/current", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        return Reply::json(Json{{"data", currentStoreRecord(*caller.store, caller.role)}});
    });

    server.route("PATCH", "/stores/current", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        // The role is checked before the body is looked at, so other members get 403 whatever they
        // send.
        if (caller.role != "owner" && caller.role != "admin")
            return Reply::error(403, "فقط مالک یا ادمین فروشگاه می‌تواند این کار را انجام دهد.");
        const Json body = request.json();
        // Each of the three parts is optional, and one that isn't sent stays unchanged. A body
        // that isn't an object changes nothing and still gets the success reply.
        if (body.is_object() && body.contains("workspace_mode")) {
            if (!validMode(body["workspace_mode"]))
                return Reply::validation("workspace_mode", "نوع فروشگاه معتبر نیست.");
            (*caller.store)["workspace_mode"] = body["workspace_mode"];
        }
        if (body.is_object() && body.contains("name")) {
            // A value that isn't text becomes empty here and is refused with the same message as a
            // blank name.
            const std::string name = body["name"].is_string() ? trimmed(body["name"].get<std::string>()) : std::string();
            if (name.empty())
                return Reply::validation("name", "نام فروشگاه را وارد کنید.");
            (*caller.store)["name"] = name;
        }
        if (body.is_object() && body.contains("settings")) {
            // A returned value is the refusal to send back; an empty one means the handler may go
            // on.
            if (auto refused = applyStoreSettings(*caller.store, body["settings"]))
                return *refused;
        }
        // Built after the changes, so the reply shows the new values.
        return Reply::json(Json{{"message", "تنظیمات فروشگاه ذخیره شد."},
                                {"data", currentStoreRecord(*caller.store, caller.role)}});
    });
}

} // namespace orvanta::devserver
