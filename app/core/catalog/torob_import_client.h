#pragma once

#include <QString>

#include <optional>

namespace orvanta {

// What the product importer's Torob client shares with the catalog.
class TorobImportClient final
{
public:
    // An absolute image address: "//" gets "https:", http and https stay as
    // they are, a path beginning with "/" joins the Torob web origin
    // (AppConfig); anything else (and a blank text) gives none. Prefix tests
    // are case-sensitive.
    static std::optional<QString> normalizeImageUrl(const std::optional<QString>& text);

    TorobImportClient() = delete;
};

} // namespace orvanta
