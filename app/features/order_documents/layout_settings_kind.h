#pragma once

#include "core/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace orvanta::order_documents {

// One show switch of a layout and its key in the record.
struct LayoutFlag
{
    const char* key;
    QString label;
};

using ThemeLabels = QList<std::pair<QString, QString>>;

// What tells the invoice layout page from the label layout page.
struct LayoutSettingsKind
{
    QString objectName;
    QString path;
    QString title;
    QString intro;
    QString layoutHeading;
    QString defaultTheme;
    QString themeNote;
    int defaultWidth;
    int defaultHeight;
    int maxWidth;
    int maxHeight;
    QString accentHint;
    // In screen order.
    QList<LayoutFlag> flags;
    // The same keys in the order the record is written.
    QList<const char*> writtenFlagOrder;
    const char* partyKey;
    QString partyHeading;
    QString savedMessage;
    ThemeLabels builtInThemes;

    static constexpr int minSize = 40;
    static constexpr double minFontScale = 0.75;
    static constexpr double maxFontScale = 1.5;
    static constexpr int fontScaleSteps = 15;

    static const LayoutSettingsKind& invoice();
    static const LayoutSettingsKind& label();
};

// A size preset of the backend; sizes that are no numbers stay unset.
struct SizePreset
{
    QString label;
    std::optional<qint64> width;
    std::optional<qint64> height;
};

// The record as the page holds it.
struct LayoutSettings
{
    QString theme;
    int width = 0;
    int height = 0;
    double fontScale = 1.0;
    QString accent;
    // In the kind's screen order.
    QList<bool> flags;
    // Name, phone, address and postal code.
    QStringList party;
    QList<SizePreset> presets;
    // Empty: the labels shown so far stay.
    ThemeLabels themeLabels;
};

namespace layout_settings {

inline const QString kDefaultAccent = QStringLiteral("#0B5C3B");

// Reads the settings out of a GET answer's "data" (already checked: an
// object, empty when it was absent) and the size presets and theme labels
// beside it.
LayoutSettings read(const LayoutSettingsKind& kind, const Json& data, const Json& answer);

// A typed size: trimmed, digits of any script, a whole number; none otherwise.
std::optional<qint64> parseSize(const QString& text);
// Kept within the minimum and the given maximum.
int bounded(qint64 value, int maximum);

// The PATCH body in the record's key order; texts trimmed, sizes as given.
Json patchBody(const LayoutSettingsKind& kind, const LayoutSettings& settings);

// "1.00": two decimals in ASCII digits.
QString fontScaleText(double scale);
int sliderPosition(double scale);
double scaleAt(int position);

} // namespace layout_settings

} // namespace orvanta::order_documents
