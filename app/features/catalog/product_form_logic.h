#pragma once

#include "core/json.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// What the product editor computes without any widget: reading typed
// numbers, the attribute rows and their variant matrix, the request bodies,
// the labels of stored variants and the bot links.
namespace orvanta::catalog::product_form {

// Persian and Arabic-Indic digits as ASCII; commas, Arabic commas and spaces
// dropped. An integer without a point, a decimal with one, none otherwise.
std::optional<Json> parseNumJson(const QString& text);
std::optional<double> parseNum(const QString& text);
qint64 parseStock(const QString& text, qint64 fallback = 0);
// A text that is not blank and still reads as no number.
bool unreadableNumber(const QString& text);
// The number typed, or `fallback` when it reads as none.
Json numberOr(const QString& text, Json fallback);
// A number put into a field in the screen's digits (Persian on Persian
// screens); what the user sees and what the form keeps as loaded agree.
QString shownDigits(const QString& text);
// The text trimmed, or null when blank.
Json trimmedOrNull(const QString& text);

// Values of an options text split at "," and "،", trimmed, blanks dropped.
QStringList splitOptions(const QString& text);

// One attribute row as the editor keeps it.
struct AttrRow
{
    QString name;
    QString options;
    bool usedForVariations = true;
};

// A combination: attribute name to value, in row order.
using Combo = QList<QPair<QString, QString>>;

QList<Combo> cartesian(const QList<QPair<QString, QStringList>>& pairs);
QString comboKey(const Combo& combo);
QString comboLabel(const Combo& combo);

// The most combinations a new product is built with.
inline constexpr int maxCombinations = 100;

// The variant matrix of the rows: the variation rows with a name and a value,
// their names and values clipped and repeated values kept once. `error` is
// set (and no combination given) when two variation rows share a name or
// when the matrix would pass maxCombinations.
struct Matrix
{
    QList<Combo> combos;
    QString error;
};
Matrix matrixOf(const QList<AttrRow>& rows);

// The "attributes" of every save: rows with a name and a value, clipped;
// repeated values of a row sent once.
Json attributePayload(const QList<AttrRow>& rows);

// "SKU-" and the values, spaces as "-", joined with "-".
QString variantSku(const Combo& combo);

// `value` of a stored variant's "attributes_json" as a label.
QString formatAttributes(const Json& value);
// The sum of "on_hand" over the variant's stock records (maps only).
qint64 onHandFromVariant(const Json& variant);
// Stocked in more than one warehouse: its stock is shown, not edited.
bool stockedInSeveralWarehouses(const Json& variant);
// A stored variant's label: its attributes, else its SKU, else "وریانت #id".
QString variantLabel(const Json& variant);
// An options list of a stored attribute ("options": texts or {"value"}).
QString optionsText(const Json& options);
// "used_for_variations" true or 1.
bool usedForVariations(const Json& attribute);

// The bot link of a username on a link host, or empty without one.
QString botLink(const QString& host, const QString& username, std::optional<qint64> productId);
// The first active channel of the type with a bot username, without "@".
std::optional<QString> botUsername(const Json& channels, const char* type);
// The store's "settings" > "push_prices_to_wordpress" is exactly true.
bool pushPricesEnabled(const Json& store);

// The name an image file is sent under: its name without the last extension
// and ".jpg"; "image_<position>.jpg" for a blank name.
QString uploadFileName(const QString& path, int position);

// The barcode a barcode lookup's hit carries, or empty.
QString scannedBarcode(const QVariant& hit);

} // namespace orvanta::catalog::product_form
