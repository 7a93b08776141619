#pragma once

#include "core/api/api_client.h"
#include "core/json.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace orvanta::sms {

struct Choice
{
    QString key;
    QString label;
};

// The label of a wallet transaction's kind: the table's, the kind itself, "—" when absent.
QString kindLabel(const Json& kind);
// A transaction's title: the backend's "kind_label", else the kind's label.
QString transactionTitle(const Json& transaction);
// "+" for a credit, "-" for anything else.
QString transactionSign(const Json& transaction);

// The log's filter chips in order; "" is the whole log.
QList<Choice> transactionFilters();
// "per_page" = "30" and the filter's own key.
Query transactionQuery(const QString& filter);

QString topupStatusLabel(const Json& status);

// Providers of the sending gateway and their labels; "orvanta" is the wallet itself.
const QList<Choice>& providers();
// The provider's name on the campaigns page's card.
QString providerBrand(const QString& provider);
const QList<Choice>& dispatchModes();
const QList<Choice>& orderStatusModes();

struct PatternField
{
    QString key;
    QString label;
    QString kavenegarVariables;
    QString otherVariables;
};
const QList<PatternField>& patternFields();

// A whole number of Toman typed with ASCII, Persian or Arabic digits and
// thousands separators; none for anything else.
std::optional<qint64> parseAmount(const QString& text);
// Why a custom top-up cannot go: "" when it can.
QString customAmountError(const QString& text, qint64 minimum);

// The payment page of a top-up's answer; none unless it is http or https.
std::optional<QUrl> paymentLink(const Json& answer);

// The number a test SMS goes to: trimmed, its digits made ASCII.
QString testMobile(const QString& typed);

// A whole number of a record (truncated), 0 when absent.
qint64 wholeNumber(const Json& value);

// Campaigns: the status's label, the row's title, and the loyalty tiers by
// key (first place, last name), "any" and empty keys left out.
QString campaignStatusLabel(const Json& status);
QString campaignTitle(const Json& campaign);
QList<Choice> tierChoices(const Json& tiers);

} // namespace orvanta::sms
