#pragma once

#include <QString>

#include <optional>

namespace orvanta {

struct InstagramUrlParseResult
{
    enum class Kind { profile, post };
    Kind kind = Kind::profile;
    // A profile's username: lower case, 1-30 of a-z, 0-9, "." and "_".
    std::optional<QString> username;
    // A post's canonical address: the web origin, "/p/", the code as typed, "/".
    std::optional<QString> postUrl;

    friend bool operator==(const InstagramUrlParseResult&, const InstagramUrlParseResult&) = default;
};

// What one line of input names: an Instagram page ("@name", a bare name, a
// page link) or a post (a /p/, /reel/, /reels/ or /tv/ link). Pure text work;
// malformed input is ProductImportException with the message the page shows.
// The accepted hosts and the canonical origin come from AppConfig.
class InstagramUrlParser final
{
public:
    static InstagramUrlParseResult parse(const QString& input);
    // The canonical post address of a code.
    static QString canonicalPostUrl(const QString& code);

    InstagramUrlParser() = delete;
};

} // namespace orvanta
