#pragma once

#include <QString>

#include <optional>

namespace orvanta {

struct InstagramCaptionParsed
{
    // At most 190 UTF-16 code units (one more when an emoji sits at the cut).
    QString name;
    QString description;
    // Toman.
    std::optional<double> price;

    friend bool operator==(const InstagramCaptionParsed&, const InstagramCaptionParsed&) = default;
};

// A product read out of a caption: the first line as its name, the whole
// caption as its description and the first amount followed by a currency
// word ("تومان", "ریال", or "ت"/"ت." standing as a word) as its price.
class InstagramCaptionParser final
{
public:
    static constexpr int maxNameLength = 190;

    static InstagramCaptionParsed parse(const QString& caption);
    static std::optional<double> extractPrice(const QString& caption);
    static QString truncate(const QString& text);

    InstagramCaptionParser() = delete;
};

} // namespace orvanta
