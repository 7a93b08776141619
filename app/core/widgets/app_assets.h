#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

namespace orvanta {

// Files that ship beside the app under data/assets: the Vazirmatn fonts and
// the Material icons as SVG.
class AppAssets final
{
public:
    enum class IconStyle { Outlined, Filled };

    // The assets folder, found beside the program or the build tree; empty when none.
    static QString root();
    static void setRootForTesting(const QString& folder);

    // Registers every font under fonts/ once; returns the families added.
    static QStringList loadFonts();
    // Registers only the regular faces (all that body text needs), so that a
    // first frame need not wait for the other weights; loadFonts() adds them.
    static void loadRegularFonts();

    // The SVG file of a Material icon ("filter_alt"); empty when it is missing.
    static QString iconPath(const QString& name, IconStyle style = IconStyle::Outlined);
    // A crisp icon at every size. Without a colour it follows the
    // application palette's text colour when painted; disabled icons are faded.
    // A missing icon gives a null QIcon.
    static QIcon icon(const QString& name, IconStyle style = IconStyle::Outlined, const QColor& color = {});

    AppAssets() = delete;
};

} // namespace orvanta
