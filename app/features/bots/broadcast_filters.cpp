/*
 * Turns the audience filters into the text and JSON forms of a request, and turns lists of tiers
 * and cities into options with labels. Both forms leave out the loyalty tier at "any" and the
 * channel unless bale is set, but they write flags, the city and the categories differently.
 * Neither form calls settle, so it has to run after the segment changes and before a form is
 * built.
 */
#include "features/bots/broadcast_filters.h"

#include "core/l10n/app_formatters.h"

#include <QStringList>

namespace orvanta::bots {

namespace {

const QString any = QStringLiteral("any");

// A number written in plain decimal digits ("12", "2.5").
QString plain(const Json& value)
{
    // A value that can't be read as a number shows as "0", so a label never has an empty count or
    // percentage.
    const std::optional<double> n = json::number(value);
    return n ? json::decimalText(*n) : QStringLiteral("0");
}

QString screenDigits(const QString& text)
{
    return AppFormatters::isFa() ? AppFormatters::toFaDigits(text) : text;
}

} // namespace

void BroadcastFilters::settle()
{
    if (segment == QLatin1String("non_buyers"))
        orderedWithinDays = any;
}

void BroadcastFilters::toggleCategory(qint64 id, bool chosen)
{
    // Taking the id out first keeps it unique: choosing 4 again in {4, 9} gives {9, 4}, not a
    // second 4.
    categoryIds.removeAll(id);
    if (chosen)
        categoryIds.append(id);
}

QList<std::pair<QString, QString>> BroadcastFilters::textForm(const QString* body) const
{
    QList<std::pair<QString, QString>> form{
        {QStringLiteral("segment"), segment},
        {QStringLiteral("ordered_within_days"), orderedWithinDays},
        {QStringLiteral("abandoned_cart"), abandonedCart ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("has_wallet"), hasWallet ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("city"), city},
    };
    // A null pointer leaves the field out, while an empty text is still sent as an empty body.
    if (body)
        form.append({QStringLiteral("body"), *body});
    if (loyaltyTier != any)
        form.append({QStringLiteral("loyalty_tier"), loyaltyTier});
    if (bale)
        form.append({QStringLiteral("channel"), QStringLiteral("bale")});
    // With nothing chosen the field is absent; {4, 9} becomes "4,9".
    if (!categoryIds.isEmpty()) {
        QStringList ids;
        for (qint64 id : categoryIds)
            ids << QString::number(id);
        form.append({QStringLiteral("category_ids"), ids.join(QLatin1Char(','))});
    }
    return form;
}

Json BroadcastFilters::jsonForm(const QString& body) const
{
    Json form = Json::object();
    form["segment"] = segment.toStdString();
    form["ordered_within_days"] = orderedWithinDays.toStdString();
    form["abandoned_cart"] = abandonedCart;
    form["has_wallet"] = hasWallet;
    // "any" becomes null here, while the text form sends the word itself. The category array below
    // is likewise present even when empty.
    form["city"] = city == any ? Json() : Json(city.toStdString());
    Json ids = Json::array();
    for (qint64 id : categoryIds)
        ids.push_back(id);
    form["category_ids"] = std::move(ids);
    if (loyaltyTier != any)
        form["loyalty_tier"] = loyaltyTier.toStdString();
    if (bale)
        form["channel"] = "bale";
    form["body"] = body.toStdString();
    return form;
}

QList<BroadcastTier> usableTiers(const Json& tiers)
{
    QList<BroadcastTier> out;
    if (!tiers.is_array())
        return out;
    for (const Json& tier : tiers) {
        if (!tier.is_object())
            continue;
        const Json& keyed = json::field(tier, "key");
        // The slug is read only when "key" is null. A key that is blank after trimming drops the
        // tier, even if it has a slug.
        const QString key = json::text(keyed.is_null() ? json::field(tier, "slug") : keyed).trimmed();
        if (key.isEmpty() || key == any)
            continue;
        QString name = json::text(tier, "name").trimmed();
        if (name.isEmpty())
            name = key;
        // The percentage keeps its plain digits, unlike the count in cityLabel.
        const BroadcastTier entry{key, name + QStringLiteral(" (") + plain(json::field(tier, "percent")) + QStringLiteral("% کش\u200Cبک)")};
        auto same = std::find_if(out.begin(), out.end(), [&](const BroadcastTier& t) { return t.key == key; });
        if (same != out.end())
            *same = entry;
        else
            out.append(entry);
    }
    return out;
}

QString cityLabel(const Json& city)
{
    // The count in the screen's digits (a city's name stays as written).
    return json::text(city, "name") + QStringLiteral(" (") + screenDigits(plain(json::field(city, "count")))
           + QStringLiteral(")");
}

} // namespace orvanta::bots
