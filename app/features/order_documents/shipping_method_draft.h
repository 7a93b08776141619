#pragma once

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace orvanta::order_documents {

// One shipping method while the page edits it; the texts are what the fields
// hold.
struct ShippingMethodDraft
{
    std::optional<QString> id;
    QString name;
    QString price = QStringLiteral("0");
    QString eta;
    QString costType = QStringLiteral("fixed");
    bool freeShippingEligible = true;
    std::optional<QString> trackingProvider = QStringLiteral("post");
    bool isActive = true;

    // A stored method by the record's read rules.
    static ShippingMethodDraft fromMap(const Json& method);
    // The blank method "روش سفارشی" adds.
    static ShippingMethodDraft empty();
    static ShippingMethodDraft preset(const QString& costType, const QString& eta, bool eligible, const QString& name,
                                      qint64 price, std::optional<QString> provider);

    // The method object at position `sort`; `price` is the parsed price text
    // (what a "cod" or "free" method sends is 0 whatever it says).
    Json toJson(int sort, double price) const;
    // Choosing "cod" or "free" also zeroes the price text.
    void setCostType(const QString& type);
};

namespace shipping {

inline constexpr int maxMethods = 20;

// A stored price or threshold as its field shows it: whole numbers without a
// fraction, others as written; text is cleaned as a save cleans it ("65,000"
// shows 65000) and text that still does not parse is kept, so a save names it
// instead of writing 0 over it.
QString numText(const Json& value);
// The threshold field: null and the empty text give an empty field.
QString thresholdText(const Json& value);

// A typed amount without blanks and thousands separators, in ASCII digits.
QString cleanAmount(const QString& text);
// The number of a typed amount; none for empty text or text that does not parse.
std::optional<double> parseAmount(const QString& text);

// What a save sends, or why it stops: the first blank name (1-based, in list
// order) comes first; then every price or threshold that does not parse (-1 for
// the threshold, else the method's index).
struct SaveBody
{
    std::optional<Json> body;
    std::optional<int> blankName;
    QList<int> badAmounts;
};
SaveBody saveBody(bool enabled, const QString& threshold, const QList<const ShippingMethodDraft*>& methods);

// The five ready methods: chip text and method.
struct Preset
{
    QString chip;
    ShippingMethodDraft method;
};
const QList<Preset>& presets();

// The tracking services offered, none ("other") last.
const QList<std::pair<std::optional<QString>, QString>>& trackingProviders();
// The cost types with their segment labels.
const QList<std::pair<QString, QString>>& costTypes();

// The icon of a method card.
QString iconFor(const ShippingMethodDraft& method);
// A JSON number for an amount: whole amounts as integers.
Json amountJson(double amount);

} // namespace shipping

} // namespace orvanta::order_documents
