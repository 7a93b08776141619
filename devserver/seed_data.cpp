#include "dev_server.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace orvanta::devserver {

namespace {

namespace fs = std::filesystem;

// Enough to sign in and pick a store when the data folder is missing.
Json builtInSeed()
{
    return Json{
        {"users", Json::array({Json{{"id", 1}, {"phone", "09120000001"}, {"name", "سارا احمدی"}, {"needs_profile", false}}})},
        {"stores",
         Json::array({Json{{"id", 1},
                           {"name", "گالری نقش"},
                           {"slug", "naghsh-gallery"},
                           {"workspace_mode", "full"},
                           {"members", Json::array({Json{{"user_id", 1}, {"role", "owner"}}})}},
                      Json{{"id", 2},
                           {"name", "پوشاک ترمه"},
                           {"slug", "termeh-wear"},
                           {"workspace_mode", "instagram_dm"},
                           {"members", Json::array({Json{{"user_id", 1}, {"role", "owner"}}})}}})},
        {"orders",
         Json::array({Json{{"id", 1001}, {"store_id", 1}, {"status", "pending"}, {"channel", "manual"}, {"total", 450000}},
                      Json{{"id", 1002}, {"store_id", 1}, {"status", "paid"}, {"channel", "telegram"}, {"total", 1250000}},
                      Json{{"id", 2001}, {"store_id", 2}, {"status", "pending"}, {"channel", "instagram"}, {"total", 980000}}})},
        {"otp_config",
         Json{{"sandbox", false},
              {"legal", Json{{"title", "شرایط و قوانین استفاده"}, {"content", ""}, {"version", "1"}, {"required", true}}}}},
        {"downloads",
         Json{{"client",
               Json{{"windows", Json{{"available", true}, {"version", "1.4.9"}, {"force_update", false}, {"download_url", "/downloads/windows"}}},
                    {"android", Json{{"available", true}, {"version", "1.0.0"}, {"force_update", false}, {"download_url", "/downloads/android"}}},
                    {"web", Json{{"available", false}, {"version", "1.0.0"}, {"force_update", false}, {"download_url", ""}}}}}}},
    };
}

std::string defaultDataDir()
{
#ifdef ORVANTA_DEVSERVER_DATA_DIR
    return ORVANTA_DEVSERVER_DATA_DIR;
#else
    return {};
#endif
}

} // namespace

// Each "<name>.json" of the data folder becomes data()["<name>"], so a new
// area of sample data is one more file; a missing or broken file leaves the
// built-in value of its name in place.
Json defaultSeedData(const DevServer::Options& options)
{
    Json data = builtInSeed();
    const fs::path dir = options.dataDir.empty() ? fs::path(defaultDataDir()) : fs::path(options.dataDir);
    std::error_code ec;
    if (!dir.empty() && fs::is_directory(dir, ec)) {
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            Json value = Json::parse(text.str(), nullptr, false);
            if (value.is_discarded()) {
                std::cerr << "orvanta-devserver: ignoring " << entry.path().string() << ": not valid JSON\n";
                continue;
            }
            data[entry.path().stem().string()] = std::move(value);
        }
    }

    // The first user is the one who signs in with the printed phone number.
    if (data["users"].is_array() && !data["users"].empty())
        data["users"][0]["phone"] = options.loginPhone;
    data["tokens"] = Json::object();
    return data;
}

} // namespace orvanta::devserver
