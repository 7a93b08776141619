// Sign-in by one-time code, the signed-in user and sign-out.
#include "seed_routes.h"

#include <regex>

namespace orvanta::devserver {

namespace {

// Only a stored true turns test mode on. A missing config, a missing key or a value of another
// type, such as 1 or "true", counts as off.
bool sandbox(DevServer& server)
{
    const Json& config = server.data()["otp_config"];
    return config.is_object() && config.value("sandbox", Json()) == true;
}

bool validPhone(const std::string& phone, bool sandboxMode)
{
    static const std::regex mobile(R"(^09\d{9}$)");
    // Test mode also takes an international number without its "+".
    static const std::regex international(R"(^[1-9]\d{7,14}$)");
    // regex_match has to cover the whole text, so spaces or dashes inside a number fail; the
    // callers trim only the ends. The international form is 8 to 15 digits, the first not 0.
    return std::regex_match(phone, mobile) || (sandboxMode && std::regex_match(phone, international));
}

// Lets a phone or code come as a JSON string or as a whole number. Anything else gives an empty
// text, which then fails the phone check. A JSON number can't carry a leading zero, so a phone
// starting with 09 has to come as a string.
std::string textOf(const Json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number_integer())
        return std::to_string(value.get<long long>());
    return {};
}

// Outside test mode the answers still have the sandbox_code key, but with null in it.
Json disclosedCode(DevServer& server)
{
    return sandbox(server) ? Json(server.options().loginCode) : Json();
}

} // namespace

void registerAuthRoutes(DevServer& server)
{
    server.route("GET", "/auth/otp/config", [&server](const RecordedRequest&, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Json& config = server.data()["otp_config"];
        Json answer{{"sandbox", sandbox(server)}, {"sandbox_code", disclosedCode(server)}};
        answer["legal"] = config.is_object() ? config.value("legal", Json::object()) : Json::object();
        if (config.is_object()) {
            // The rest of the config passes through as it is, but the keys set above win. So
            // sandbox_code stays null with test mode off even if the config holds a key of that
            // name.
            for (const auto& [key, value] : config.items()) {
                if (!answer.contains(key))
                    answer[key] = value;
            }
        }
        return Reply::json(answer);
    });

    server.route("POST", "/auth/otp/send", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Json body = request.json();
        const std::string phone = trimmed(textOf(body.is_object() ? body.value("phone", Json()) : Json()));
        if (!validPhone(phone, sandbox(server)))
            return Reply::validation("phone", "شماره موبایل معتبر نیست.");
        // No state is kept for the number: verify compares with loginCode from the server's
        // options, and the two times are fixed figures, not timers run here.
        return Reply::json(Json{{"message", "کد تأیید ارسال شد."},
                                {"sandbox", sandbox(server)},
                                {"sandbox_code", disclosedCode(server)},
                                {"data", Json{{"expires_in", 120}, {"resend_in", 60}}}});
    });

    server.route("POST", "/auth/otp/verify", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Json body = request.json();
        const std::string phone = trimmed(textOf(body.is_object() ? body.value("phone", Json()) : Json()));
        const std::string code = trimmed(textOf(body.is_object() ? body.value("code", Json()) : Json()));
        if (!validPhone(phone, sandbox(server)))
            return Reply::validation("phone", "شماره موبایل معتبر نیست.");
        if (code != server.options().loginCode)
            return Reply::validation("code", "کد وارد شده نادرست است.");

        Json* user = findUserByPhone(server, phone);
        if (!user) {
            // A new number signs up: the user still has to give a name.
            Json& users = server.data()["users"];
            if (!users.is_array())
                users = Json::array();
            users.push_back(Json{{"id", nextId(users)},
                                 {"phone", phone},
                                 {"name", nullptr},
                                 {"needs_profile", true},
                                 {"created_at", nowIso()}});
            // Taken only after push_back, since growing the array can move its elements and leave
            // an older pointer dangling.
            user = &users.back();
        }
        if (body.contains("accepted_terms_version"))
            (*user)["accepted_terms_version"] = body["accepted_terms_version"];
        const long long userId = idOf(user->value("id", Json())).value_or(0);
        const std::string token = issueToken(server, userId);
        // Found again by id, not through the earlier pointer, so the answer doesn't depend on the
        // users array having stayed in place while the token was issued.
        return Reply::json(Json{{"token", token}, {"user", userRecord(server, *findUser(server, userId))}});
    });

    server.route("GET", "/auth/me", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = signedIn(server, request);
        if (!caller)
            return *caller.denied;
        return Reply::json(Json{{"user", userRecord(server, *caller.user)}});
    });

    server.route("PATCH", "/auth/profile", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = signedIn(server, request);
        if (!caller)
            return *caller.denied;
        const Json body = request.json();
        // The name is the one field read from the body. Saving it also clears needs_profile, which
        // verify sets for a new number; a name that is empty after trimming is refused and changes
        // neither.
        const std::string name = trimmed(textOf(body.is_object() ? body.value("name", Json()) : Json()));
        if (name.empty())
            return Reply::validation("name", "نام را وارد کنید.");
        (*caller.user)["name"] = name;
        (*caller.user)["needs_profile"] = false;
        return Reply::json(Json{{"message", "پروفایل ذخیره شد."}, {"user", userRecord(server, *caller.user)}});
    });

    server.route("POST", "/auth/logout", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = signedIn(server, request);
        if (!caller)
            return *caller.denied;
        // Dereferencing bearerToken relies on signedIn having just accepted this same request, so
        // the order of the two matters. Just the token this request carries is passed on.
        revokeToken(server, *bearerToken(request));
        return Reply::json(Json{{"message", "از حساب خارج شدید."}});
    });
}

} // namespace orvanta::devserver
