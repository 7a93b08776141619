#pragma once

#include "core/json.h"

#include <QMap>
#include <QString>

#include <optional>

// The loyalty club's settings as the page holds them: switches, the texts of
// the number fields as typed, and the tier table.
namespace orvanta::customers::loyalty {

struct Settings
{
    bool walletEnabled = true;
    bool loyaltyEnabled = false;
    bool excludeDiscounted = false;
    bool tiersEnabled = false;
    bool expiryEnabled = false;
    bool expiryNotifyEnabled = false;
    bool referralEnabled = false;
    bool smsNotifyEnabled = true;
    QString percent = QStringLiteral("3");
    QString minOrder = QStringLiteral("0");
    QString maxCashback = QStringLiteral("0");
    QString expiryDays = QStringLiteral("30");
    QString notifyDaysBefore = QStringLiteral("3");
    QString notifyText;
    QString expiredText;
    QString rewardReferrer = QStringLiteral("50000");
    QString rewardFriend = QStringLiteral("30000");
    QString inviteText;
    Json tiers = Json::array();

    Settings();
};

// Bronze, silver and gold, as a club starts.
Json defaultTiers();

// The stored settings over the current ones: a key that is missing keeps its
// default; the tier list is taken only when it is a non-empty list.
Settings read(const Json& data, Settings current = {});

// A number as its field shows it: 3, 3.5, 50000.
QString numberText(const Json& value);

// The body of a save (all nineteen keys, in order), or the errors of the
// fields that hold something that is no number (by key). An empty field
// sends its default.
struct Body
{
    Json body;
    QMap<QString, QString> errors;
};
Body body(const Settings& settings);

// The errors of the tier dialog, by field ("name", "min_spend", "percent").
QMap<QString, QString> tierErrors(const QString& name, const QString& minSpend, const QString& percent);
// The tier as the dialog makes it; an edited tier keeps its key.
Json makeTier(const QString& name, const QString& minSpend, const QString& percent, const std::optional<QString>& key,
              qint64 nowMs);
// Replaces the tier at index (or appends it) and orders the list by
// min_spend, equal thresholds keeping their order.
Json putTier(Json tiers, std::optional<int> index, Json tier);

// The message when a field holds no number.
QString notANumberMessage();

} // namespace orvanta::customers::loyalty
