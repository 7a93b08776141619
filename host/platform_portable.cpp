// The host's system calls where Windows is not the system: the process
// already writes to its terminal, there is no COM, and arguments come from main().
#include "platform.h"

#include "app_icon.h"
#include "arguments.h"

#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <limits>

#ifdef ORVANTA_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace orvanta::host::platform {

namespace {
constexpr qreal kDefaultDpi = 96.0;
}

void attachConsole()
{
}

void initializeCom()
{
}

void uninitializeCom()
{
}

QList<QByteArray> commandLineArguments(int argc, char** argv)
{
    // Decoded from the locale's encoding, then through the same conversion as on Windows.
    QList<std::u16string> utf16;
    for (int i = 1; i < argc; ++i)
        utf16.append(QString::fromLocal8Bit(argv[i]).toStdU16String());
    return utf16ArgumentsToUtf8(utf16);
}

qreal dpiNearestPoint(QPoint point)
{
    QScreen* nearest = QGuiApplication::screenAt(point);
    if (!nearest) {
        qint64 best = std::numeric_limits<qint64>::max();
        const auto screens = QGuiApplication::screens();
        for (QScreen* screen : screens) {
            const QRect area = screen->geometry();
            const qint64 dx = qMax(qMax(area.left() - point.x(), point.x() - area.right()), 0);
            const qint64 dy = qMax(qMax(area.top() - point.y(), point.y() - area.bottom()), 0);
            if (dx * dx + dy * dy < best) {
                best = dx * dx + dy * dy;
                nearest = screen;
            }
        }
    }
    return nearest ? nearest->logicalDotsPerInch() : kDefaultDpi;
}

void useDarkTitleBar(QWidget* window, bool dark)
{
    // The window manager draws the title bar in its own theme.
    Q_UNUSED(window);
    Q_UNUSED(dark);
}

namespace {

// Draws each size when the system first asks for it: the large sizes cost
// the first frame several milliseconds, and many desktops never ask.
class DrawnIconEngine final : public QIconEngine
{
public:
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        Q_UNUSED(mode);
        Q_UNUSED(state);
        const int side = std::max(1, std::min(size.width(), size.height()));
        auto it = m_drawn.find(side);
        if (it == m_drawn.end())
            it = m_drawn.insert(side, QPixmap::fromImage(drawAppIcon(side)));
        return *it;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(64, 64), QSize(256, 256)};
    }

    QIconEngine* clone() const override { return new DrawnIconEngine(*this); }

private:
    QHash<int, QPixmap> m_drawn;
};

} // namespace

QIcon applicationIcon()
{
    return QIcon(new DrawnIconEngine);
}

void preloadFontConfiguration()
{
#ifdef ORVANTA_HAVE_FONTCONFIG
    // Parses the configuration and maps the font caches, the bulk of the
    // toolkit's first font lookup; fontconfig keeps one for the process.
    FcInit();
#endif
}

} // namespace orvanta::host::platform
