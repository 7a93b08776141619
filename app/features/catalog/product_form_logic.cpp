/*
 * Turns what the user typed and what the server stored into numbers, variant combinations, request
 * values, labels and links. Number reading rests on parseNumJson: the other number functions build
 * on it and differ in what they do when it finds none. Option texts go through splitOptions and
 * clippedOptions to matrixOf, which checks the rows and lets cartesian build the combinations;
 * comboKey, comboLabel and variantSku then turn a combination into text. attributePayload clips
 * the rows the same way, so the attributes sent agree with the matrix. The functions keep no state
 * between calls.
 */
#include "features/catalog/product_form_logic.h"

#include "core/catalog/import_attribute_limits.h"
#include "core/l10n/app_formatters.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace orvanta::catalog::product_form {

// Normalizes the text, then tries it as an integer and after that as a decimal. Commas are dropped
// as group marks, never read as a decimal point: "1,250" gives 1250 and "1,5" gives 15. "12." and
// ".5" pass as decimals; "+5", "1e5" and a lone "-" read as no number.
std::optional<Json> parseNumJson(const QString& text)
{
    QString s = AppFormatters::toEnDigits(text);
    s.remove(QLatin1Char(',')).remove(QChar(0x060C)).remove(QLatin1Char(' '));
    s = s.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    static const QRegularExpression integer(QStringLiteral("^-?[0-9]+$"));
    static const QRegularExpression decimal(QStringLiteral("^-?([0-9]+\\.[0-9]*|\\.[0-9]+)$"));
    if (integer.match(s).hasMatch()) {
        bool ok = false;
        // Digits beyond 64 bits clear ok, so a value that is too large reads as no number instead
        // of being cut to the limit.
        const qlonglong value = s.toLongLong(&ok);
        if (ok && std::abs(double(value)) <= json::kMaxMagnitude)
            return Json(static_cast<long long>(value));
        return std::nullopt;
    }
    if (decimal.match(s).hasMatch()) {
        bool ok = false;
        const double value = s.toDouble(&ok);
        if (ok && std::isfinite(value) && std::abs(value) <= json::kMaxMagnitude)
            return Json(value);
    }
    return std::nullopt;
}

std::optional<double> parseNum(const QString& text)
{
    const auto value = parseNumJson(text);
    return value ? std::optional<double>(value->get<double>()) : std::nullopt;
}

// The fallback serves two cases: a text that is no number, and a number json::truncated gives no
// value for.
qint64 parseStock(const QString& text, qint64 fallback)
{
    const auto value = parseNum(text);
    if (!value)
        return fallback;
    return json::truncated(*value).value_or(fallback);
}

// parseNumJson returns nothing both for an empty field and for a bad one; this tells them apart.
// "" gives false, while "abc" and a lone "," give true.
bool unreadableNumber(const QString& text)
{
    return !text.trimmed().isEmpty() && !parseNumJson(text);
}

QStringList splitOptions(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[,\u060C]"));
    QStringList values;
    for (const QString& piece : text.split(separators)) {
        const QString value = piece.trimmed();
        if (!value.isEmpty())
            values << value;
    }
    return values;
}

// Extends the combinations by one attribute at a time, so the last attribute varies fastest:
// colours red, blue and sizes S, M give red/S, red/M, blue/S, blue/M. The result grows as the
// product of the value counts and has no limit here; matrixOf checks the count first.
QList<Combo> cartesian(const QList<QPair<QString, QStringList>>& pairs)
{
    if (pairs.isEmpty())
        return {};
    // Starts with one empty combination to extend; with an empty list the loops would produce
    // nothing.
    QList<Combo> current{Combo{}};
    for (const auto& [name, values] : pairs) {
        QList<Combo> next;
        next.reserve(current.size() * values.size());
        for (const Combo& combo : current) {
            for (const QString& value : values) {
                Combo copy = combo;
                // A name that comes twice has its value replaced, which keeps names unique within
                // a combination as comboKey needs.
                auto it = std::find_if(copy.begin(), copy.end(), [&](const auto& pair) { return pair.first == name; });
                if (it != copy.end())
                    it->second = value;
                else
                    copy.append({name, value});
                next.append(std::move(copy));
            }
        }
        current = std::move(next);
    }
    return current;
}

// The same pairs give the same key in any order: Size=M, Color=red and Color=red, Size=M both
// become "Color=red|Size=M". The sort works on a copy, so the caller's row order stays.
QString comboKey(const Combo& combo)
{
    Combo sorted = combo;
    // Names are unique within a combination, so the order is total.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList parts;
    for (const auto& [name, value] : sorted)
        parts << name + QLatin1Char('=') + value;
    return parts.join(QLatin1Char('|'));
}

QString comboLabel(const Combo& combo)
{
    QStringList values;
    for (const auto& pair : combo)
        values << pair.second;
    return values.join(QStringLiteral(" / "));
}

namespace {

// Clipped values, each once, blanks dropped.
QStringList clippedOptions(const QString& text)
{
    QStringList values;
    for (const QString& value : splitOptions(text)) {
        // Clipped before the duplicate test, so two values that differ only in the part clip
        // removes count as one.
        const QString clipped = ImportAttributeLimits::clip(value);
        if (!clipped.isEmpty() && !values.contains(clipped))
            values << clipped;
    }
    return values;
}

} // namespace

Matrix matrixOf(const QList<AttrRow>& rows)
{
    Matrix matrix;
    QList<QPair<QString, QStringList>> pairs;
    qint64 count = 1;
    for (const AttrRow& row : rows) {
        if (!row.usedForVariations)
            continue;
        const QString name = ImportAttributeLimits::clip(row.name);
        const QStringList values = clippedOptions(row.options);
        // A half-filled row is skipped without an error, so the matrix can be computed while the
        // user is still typing.
        if (name.isEmpty() || values.isEmpty())
            continue;
        for (const auto& pair : pairs) {
            if (pair.first == name) {
                matrix.error = QStringLiteral("دو ویژگی وریانت‌ساز با نام «%1» هست؛ نام‌ها باید یکتا باشند.").arg(name);
                return matrix;
            }
        }
        // Checked before anything is built. The count is at most maxCombinations before each
        // multiplication, which keeps it from growing row after row: 5 × 5 × 4 = 100 passes, 5 × 5
        // × 5 = 125 stops with an error.
        count *= values.size();
        if (count > maxCombinations) {
            matrix.error = QStringLiteral("بیش از %1 ترکیب ساخته می‌شود؛ مقادیر ویژگی‌ها را کمتر کنید.").arg(maxCombinations);
            return matrix;
        }
        pairs.append({name, values});
    }
    matrix.combos = cartesian(pairs);
    return matrix;
}

// Unlike matrixOf, it keeps rows that are not used for variations and does not compare names.
Json attributePayload(const QList<AttrRow>& rows)
{
    Json list = Json::array();
    for (const AttrRow& row : rows) {
        const QString name = ImportAttributeLimits::clip(row.name);
        const QStringList values = clippedOptions(row.options);
        if (name.isEmpty() || values.isEmpty())
            continue;
        Json options = Json::array();
        for (const QString& value : values)
            options.push_back(value.toStdString());
        list.push_back(Json{{"name", name.toStdString()}, {"options", options}, {"used_for_variations", row.usedForVariations}});
    }
    return list;
}

QString variantSku(const Combo& combo)
{
    QStringList values;
    for (const auto& pair : combo)
        values << QString(pair.second).replace(QLatin1Char(' '), QLatin1Char('-'));
    return QStringLiteral("SKU-") + values.join(QLatin1Char('-'));
}

QString formatAttributes(const Json& value)
{
    if (value.is_object()) {
        QStringList parts;
        for (const auto& [name, item] : value.items()) {
            const QString text = json::text(item).trimmed();
            if (!text.isEmpty())
                parts << QString::fromStdString(name) + QStringLiteral(": ") + text;
        }
        return AppFormatters::joined(parts);
    }
    return json::text(value);
}

qint64 onHandFromVariant(const Json& variant)
{
    const Json& stocks = json::field(variant, "stocks");
    if (!stocks.is_array())
        return 0;
    qint64 sum = 0;
    for (const Json& stock : stocks) {
        if (!stock.is_object())
            continue;
        // A record without a readable number adds 0 and does not spoil the sum.
        const auto onHand = json::number(json::field(stock, "on_hand"));
        sum += onHand ? json::truncated(*onHand).value_or(0) : 0;
    }
    return sum;
}

bool stockedInSeveralWarehouses(const Json& variant)
{
    const Json& stocks = json::field(variant, "stocks");
    if (!stocks.is_array())
        return false;
    // Counts records, not quantities: a second warehouse holding 0 still counts. Like
    // onHandFromVariant, it passes over entries that are not objects.
    return std::count_if(stocks.begin(), stocks.end(), [](const Json& s) { return s.is_object(); }) > 1;
}

QString variantLabel(const Json& variant)
{
    const QString attributes = formatAttributes(json::field(variant, "attributes_json"));
    if (!attributes.isEmpty())
        return attributes;
    // contains must come before the index, because reading a missing key from a const object with
    // [] is undefined.
    if (variant.is_object() && variant.contains("sku") && !variant["sku"].is_null())
        return json::text(variant["sku"]);
    return QStringLiteral("وریانت #") + QString::number(json::integer(json::field(variant, "id")).value_or(0));
}

QString optionsText(const Json& options)
{
    QStringList values;
    if (options.is_array()) {
        for (const Json& option : options) {
            const QString text = option.is_object() ? json::text(option, "value") : json::text(option);
            if (!text.isEmpty())
                values << text;
        }
    }
    return values.join(QStringLiteral(", "));
}

bool usedForVariations(const Json& attribute)
{
    const Json& flag = json::field(attribute, "used_for_variations");
    // The integer test guards the get call; the text "1" and the number 1.0 do not count.
    return flag == Json(true) || (flag.is_number_integer() && flag.get<long long>() == 1);
}

QString botLink(const QString& host, const QString& username, std::optional<qint64> productId)
{
    QString name = username.trimmed();
    if (name.startsWith(QLatin1Char('@')))
        name = name.mid(1).trimmed();
    if (name.isEmpty() || !productId)
        return {};
    return host + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(name)) + QStringLiteral("?start=p_")
        + QString::number(*productId);
}

std::optional<QString> botUsername(const Json& channels, const char* type)
{
    if (!channels.is_array())
        return std::nullopt;
    for (const Json& channel : channels) {
        // is_active must be the boolean true. A channel that is inactive, of another type or
        // without a username is passed over, and the search goes on to the next.
        if (!channel.is_object() || json::field(channel, "is_active") != Json(true))
            continue;
        QString name = json::text(json::field(channel, "config"), "bot_username").trimmed();
        if (name.startsWith(QLatin1Char('@')))
            name = name.mid(1);
        if (name.isEmpty() || json::text(channel, "type") != QLatin1String(type))
            continue;
        return name;
    }
    return std::nullopt;
}

bool pushPricesEnabled(const Json& store)
{
    return json::field(json::field(store, "settings"), "push_prices_to_wordpress") == Json(true);
}

QString uploadFileName(const QString& path, int position)
{
    QString name = QFileInfo(path).fileName();
    if (name.trimmed().isEmpty())
        return QStringLiteral("image_") + QString::number(position) + QStringLiteral(".jpg");
    // Cut at the last dot, so "photo.large.png" becomes "photo.large.jpg"; a name without a dot
    // just gets the ending.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name + QStringLiteral(".jpg");
}

Json numberOr(const QString& text, Json fallback)
{
    auto value = parseNumJson(text);
    return value ? *value : fallback;
}

QString shownDigits(const QString& text)
{
    // Persian digits can be read back, since parseNumJson turns them into ASCII first.
    return AppFormatters::isFa() ? AppFormatters::toFaDigits(text) : text;
}

Json trimmedOrNull(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? Json() : Json(trimmed.toStdString());
}

QString scannedBarcode(const QVariant& hit)
{
    // A missing level converts to an empty map or text, so a hit of another shape ends as an empty
    // string.
    return hit.toMap().value(QStringLiteral("variant")).toMap().value(QStringLiteral("barcode")).toString().trimmed();
}

} // namespace orvanta::catalog::product_form
