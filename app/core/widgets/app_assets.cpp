#include "core/widgets/app_assets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>

namespace orvanta {

namespace {

QString& rootOverride()
{
    static QString folder;
    return folder;
}

QString styleFolder(AppAssets::IconStyle style)
{
    return style == AppAssets::IconStyle::Filled ? QStringLiteral("filled") : QStringLiteral("outlined");
}

// Renders an SVG tinted with one colour; the colour is applied by wrapping
// the drawing in a group, which every Material icon inherits its fill from.
class TintedSvgIconEngine final : public QIconEngine
{
public:
    TintedSvgIconEngine(QByteArray svg, QColor color, QString path)
        : m_svg(std::move(svg))
        , m_color(std::move(color))
        , m_path(std::move(path))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor color = m_color.isValid() ? m_color : QGuiApplication::palette().color(QPalette::WindowText);
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.38f);
        QSvgRenderer renderer(tinted(color));
        if (renderer.isValid())
            renderer.render(painter, rect);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // A button asks at every paint (a hover, a press) and every page
        // makes its icons anew: an icon is parsed and drawn once per size,
        // mode and colour, in the pixmap cache Qt's own icons use.
        const QRgb color = (m_color.isValid() ? m_color : QGuiApplication::palette().color(QPalette::WindowText)).rgba();
        const QString key = QStringLiteral("orvanta-icon/%1/%2/%3x%4@%5/%6")
                                .arg(m_path, QString::number(color, 16))
                                .arg(size.width())
                                .arg(size.height())
                                .arg(scale)
                                .arg(int(mode));
        QPixmap pm;
        if (QPixmapCache::find(key, &pm))
            return pm;
        pm = QPixmap(size * scale);
        pm.fill(Qt::transparent);
        {
            QPainter painter(&pm);
            paint(&painter, QRect(QPoint(), pm.size()), mode, state);
        }
        pm.setDevicePixelRatio(scale);
        QPixmapCache::insert(key, pm);
        return pm;
    }

    QIconEngine* clone() const override { return new TintedSvgIconEngine(m_svg, m_color, m_path); }
    QString key() const override { return QStringLiteral("orvanta-tinted-svg"); }

private:
    QByteArray tinted(const QColor& color) const
    {
        QByteArray svg = m_svg;
        const qsizetype open = svg.indexOf("<svg");
        const qsizetype openEnd = open < 0 ? -1 : svg.indexOf('>', open);
        const qsizetype close = svg.lastIndexOf("</svg>");
        if (openEnd < 0 || close < openEnd)
            return svg;
        const QByteArray fill = color.name(QColor::HexRgb).toLatin1();
        const QByteArray opacity = QByteArray::number(color.alphaF(), 'f', 3);
        svg.insert(close, "</g>");
        svg.insert(openEnd + 1, "<g fill=\"" + fill + "\" fill-opacity=\"" + opacity + "\">");
        return svg;
    }

    QByteArray m_svg;
    QColor m_color;
    QString m_path;
};

// Registers the fonts under fonts/ that are not registered yet (only the
// regular faces when asked); returns every family registered so far.
QStringList registerFonts(bool regularOnly)
{
    static QStringList families;
    static QSet<QString> registered;
    static bool complete = false;
    if (complete || AppAssets::root().isEmpty())
        return families;
    const QDir fonts(AppAssets::root() + QStringLiteral("/fonts"));
    // Filtered here: a name filter would compile a regular expression on the first frame's path.
    for (const QString& file : fonts.entryList(QDir::Files, QDir::Name)) {
        const bool isFont = file.endsWith(QLatin1String(".ttf"), Qt::CaseInsensitive)
            || file.endsWith(QLatin1String(".otf"), Qt::CaseInsensitive);
        const bool isRegular = QFileInfo(file).completeBaseName().endsWith(QLatin1String("-Regular"));
        if (!isFont || registered.contains(file) || (regularOnly && !isRegular))
            continue;
        registered.insert(file);
        const int id = QFontDatabase::addApplicationFont(fonts.filePath(file));
        for (const QString& family : QFontDatabase::applicationFontFamilies(id)) {
            if (!families.contains(family))
                families.append(family);
        }
    }
    // Vazirmatn lacks the arrows, crosses and isolates the app draws as text;
    // without a fallback of its own Qt asks the system's fonts on every page
    // and keeps what it found loaded for good.
    const QString symbols = QStringLiteral("Orvanta Symbols");
    if (families.contains(symbols)) {
        for (const QString& family : std::as_const(families)) {
            if (family != symbols && !QFont::substitutes(family).contains(symbols))
                QFont::insertSubstitution(family, symbols);
        }
    }
    complete = !regularOnly;
    return families;
}

QByteArray readIcon(const QString& path)
{
    // Bounded by the icons the app names: a few hundred SVG files of about a kilobyte.
    static QHash<QString, QByteArray> cache;
    const auto it = cache.constFind(path);
    if (it != cache.cend())
        return *it;
    QFile file(path);
    const QByteArray svg = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    cache.insert(path, svg);
    return svg;
}

} // namespace

QString AppAssets::root()
{
    if (!rootOverride().isEmpty())
        return rootOverride();
    static const QString found = [] {
        const QString dir = QCoreApplication::applicationDirPath();
        // The program's data folder; tests run one level below the build root.
        for (const QString& candidate : {dir + QStringLiteral("/data/assets"), dir + QStringLiteral("/assets"),
                                         dir + QStringLiteral("/../data/assets")}) {
            if (QDir(candidate).exists())
                return QDir(candidate).canonicalPath();
        }
        return QString();
    }();
    return found;
}

void AppAssets::setRootForTesting(const QString& folder)
{
    rootOverride() = folder;
}

QStringList AppAssets::loadFonts()
{
    return registerFonts(false);
}

void AppAssets::loadRegularFonts()
{
    registerFonts(true);
}

QString AppAssets::iconPath(const QString& name, IconStyle style)
{
    // Material names are lower-case words joined by "_": anything else is not an icon.
    static const QRegularExpression valid(QStringLiteral("^[a-z0-9_]+$"));
    if (root().isEmpty() || !valid.match(name).hasMatch())
        return {};
    const QString path = QStringLiteral("%1/icons/%2/%3.svg").arg(root(), styleFolder(style), name);
    return QFile::exists(path) ? path : QString();
}

QIcon AppAssets::icon(const QString& name, IconStyle style, const QColor& color)
{
    const QString path = iconPath(name, style);
    if (path.isEmpty())
        return {};
    const QByteArray svg = readIcon(path);
    if (svg.isEmpty())
        return {};
    return QIcon(new TintedSvgIconEngine(svg, color, path));
}

} // namespace orvanta
