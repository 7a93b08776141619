#pragma once

#include "core/json.h"

#include <QList>
#include <QString>

#include <utility>

namespace orvanta::bots {

// Who a broadcast goes to: the filters of the audience as the page holds
// them, and their two wire forms.
struct BroadcastFilters
{
    QString segment = QStringLiteral("all"); // all, buyers, non_buyers
    QString orderedWithinDays = QStringLiteral("any"); // any, 7, 30, 90
    QString loyaltyTier = QStringLiteral("any");
    bool abandonedCart = false;
    bool hasWallet = false;
    QString city = QStringLiteral("any");
    QList<qint64> categoryIds; // in the order chosen
    bool bale = false;

    // Choosing no buyers leaves no last order to filter by.
    void settle();
    // Adds the id at the end, or takes it out.
    void toggleCategory(qint64 id, bool chosen);

    // The text form: the audience's query and a photo send's fields, in
    // order; "body" goes after "city" when given.
    QList<std::pair<QString, QString>> textForm(const QString* body = nullptr) const;
    // The JSON form: the body of a send without a photo.
    Json jsonForm(const QString& body) const;

    bool operator==(const BroadcastFilters&) const = default;
};

// A loyalty tier the filter offers: its key ("key", else "slug", trimmed;
// neither empty nor "any") and its label. Tiers of one key make one entry,
// in the place of the first, with what the last says.
struct BroadcastTier
{
    QString key;
    QString label;
};
QList<BroadcastTier> usableTiers(const Json& tiers);

// A city option's label: the name and its count.
QString cityLabel(const Json& city);

} // namespace orvanta::bots
