// The store information every channel shows, and its picture.
#include "seed_routes.h"

#include <regex>

namespace orvanta::devserver {

namespace {

// Both the type check in problemOf and the write in PUT walk this list, so a key added here is
// accepted, stored and returned at once. Format rules are separate and need their own lines in
// problemOf.
const char* const textKeys[] = {"title", "body", "phone", "address", "map_url", "hours", "link_label", "link_url", "image_url"};

// 5242880 bytes; a picture of exactly this size still passes.
constexpr std::size_t maxPictureBytes = 5 * 1024 * 1024;

// Returns a reference into the server's data, so writing through it is the save. The caller must
// hold the server's mutex, even to read, because a missing record is created here as an empty
// object.
Json& infoOf(DevServer& server, long long storeId)
{
    Json& all = server.data()["store_info"];
    if (!all.is_object())
        all = Json::object();
    Json& info = all[std::to_string(storeId)];
    if (!info.is_object())
        info = Json::object();
    return info;
}

bool isWebAddress(const std::string& text)
{
    return text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0;
}

// The first problem of a PUT body, as the field and its message.
std::optional<std::pair<std::string, std::string>> problemOf(const Json& body)
{
    // This is the one required key. The PUT handler has already made sure that body is an object,
    // which the value() calls below rely on.
    if (!body.contains("enabled") || !body["enabled"].is_boolean())
        return std::pair<std::string, std::string>{"enabled", "مقدار نمایش در منو معتبر نیست."};
    for (const char* key : textKeys) {
        if (body.contains(key) && !body[key].is_string() && !body[key].is_null())
            return std::pair<std::string, std::string>{key, "مقدار این فیلد باید متن باشد."};
    }
    // Missing and null both read as empty text, and the format checks below let empty text
    // through, so a field can be cleared.
    const auto text = [&](const char* key) { return body.value(key, Json()).is_string() ? body[key].get<std::string>() : std::string(); };
    // size() counts bytes, not letters: 240 bytes hold 120 Persian letters at two bytes each in
    // UTF-8.
    if (text("title").size() > 240)
        return std::pair<std::string, std::string>{"title", "نام نمایشی حداکثر ۱۲۰ نویسه است."};
    // Static, so the pattern is compiled once. It takes 4 to 20 characters in total, spaces and
    // signs included, and ASCII digits only.
    static const std::regex phone(R"(^[0-9+\-() ]{4,20}$)");
    if (!text("phone").empty() && !std::regex_match(text("phone"), phone))
        return std::pair<std::string, std::string>{"phone", "شماره تلفن معتبر نیست."};
    for (const char* key : {"map_url", "link_url"}) {
        if (!text(key).empty() && !isWebAddress(text(key)))
            return std::pair<std::string, std::string>{key, "آدرس باید با http:// یا https:// شروع شود."};
    }
    const std::string image = text("image_url");
    // Unlike the two links above, a picture may also be a path on this server, starting with a
    // slash. The empty test must come first, since front() needs at least one character.
    if (!image.empty() && !isWebAddress(image) && image.front() != '/')
        return std::pair<std::string, std::string>{"image_url", "آدرس عکس معتبر نیست."};
    return std::nullopt;
}

} // namespace

void registerStoreInfoRoutes(DevServer& server)
{
    server.route("GET", "/store/info", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        return Reply::json(Json{{"data", infoOf(server, idOf(caller.store->value("id", Json())).value_or(0))}});
    });

    server.route("PUT", "/store/info", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        if (caller.role != "owner" && caller.role != "admin")
            return Reply::error(403, "فقط مالک یا ادمین فروشگاه می‌تواند اطلاعات فروشگاه را ویرایش کند.");
        const Json body = request.json();
        if (!body.is_object())
            return Reply::error(422, "درخواست نامعتبر است.");
        // Checked before infoOf is touched, so a refused body leaves the stored record as it was.
        if (const auto problem = problemOf(body))
            return Reply::validation(problem->first, problem->second);
        const long long storeId = idOf(caller.store->value("id", Json())).value_or(0);
        Json& info = infoOf(server, storeId);
        info["enabled"] = body["enabled"];
        // A PUT replaces, it doesn't merge: a key missing from the body is stored as null. Sending
        // only enabled and title therefore clears the phone, the address and the rest.
        for (const char* key : textKeys)
            info[key] = body.value(key, Json());
        logActivity(server, storeId, caller.user, "اطلاعات فروشگاه را ویرایش کرد");
        return Reply::json(Json{{"message", "اطلاعات فروشگاه ذخیره شد."}, {"data", info}});
    });

    server.route("POST", "/store/info/image", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        if (caller.role != "owner" && caller.role != "admin")
            return Reply::error(403, "فقط مالک یا ادمین فروشگاه می‌تواند عکس فروشگاه را عوض کند.");
        const RecordedRequest::Part* image = nullptr;
        // A part without a filename is an ordinary form field and is skipped. If several files are
        // named image, the last one wins.
        for (const auto& part : request.parts) {
            if (part.name == "image" && !part.filename.empty())
                image = &part;
        }
        if (!image || image->content.empty())
            return Reply::validation("image", "فایل تصویر فرستاده نشد.");
        if (image->content.size() > maxPictureBytes)
            return Reply::validation("image", "حجم تصویر بیشتر از ۵ مگابایت است.");
        // JPEG data starts with these three bytes. Content shorter than three bytes compares
        // unequal and is refused too, so no length check is needed.
        if (image->content.compare(0, 3, "\xFF\xD8\xFF") != 0)
            return Reply::validation("image", "فقط تصویر JPEG پذیرفته می‌شود.");
        Json& files = server.data()["media_files"];
        if (!files.is_object())
            files = Json::object();
        const long long storeId = idOf(caller.store->value("id", Json())).value_or(0);
        // The number counts the files of all stores together: with four files stored, the next one
        // for store 3 is 3-5.jpg. The name must keep this shape, or the media route's pattern
        // below won't match it.
        const std::string name = std::to_string(storeId) + "-" + std::to_string(files.size() + 1) + ".jpg";
        files[name] = image->content;
        // The link repeats the host the client used for this request, so that it leads back to the
        // same server.
        const std::string host = request.header("host").value_or("127.0.0.1");
        return Reply::json(Json{{"message", "عکس فروشگاه آپلود شد."}, {"data", Json{{"url", "http://" + host + "/media/store-info/" + name}}}});
    });

    // Public, as media links are.
    server.route("GET", R"(/media/store-info/([0-9]+-[0-9]+\.jpg))", [&server](const RecordedRequest&, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Json& files = server.data()["media_files"];
        // Before the first upload media_files is null, not an object. The key must be known to
        // exist before the read below, because [] on a const Json doesn't insert a missing one.
        if (!files.is_object() || !files.contains(match[1].str()))
            return Reply::error(404, "Not found");
        Reply reply;
        reply.body = files[match[1].str()].get<std::string>();
        reply.contentType = "image/jpeg";
        return reply;
    });
}

} // namespace orvanta::devserver
