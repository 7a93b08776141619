// Stand-ins for the app module in the start-up benchmark, to show how much of
// `orvanta`'s start is the host's and the text's rather than the app's:
//   empty  fills the window with its colour, like the bare window
//   text   also draws the loading message in the app's regular font, painted
//          straight onto the window: the least any first frame with text costs
#include <QFontDatabase>
#include <QPainter>
#include <QWidget>

namespace orvanta::engine {
class Engine;
}

namespace {

class StandIn final : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
#ifdef ORVANTA_STAND_IN_FONT
        static const QString family = [] {
            const int id = QFontDatabase::addApplicationFont(QStringLiteral(ORVANTA_STAND_IN_FONT));
            return QFontDatabase::applicationFontFamilies(id).value(0);
        }();
        QFont font(family);
        font.setPixelSize(14);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("در حال بارگذاری…"));
#endif
    }
};

} // namespace

extern "C" Q_DECL_EXPORT QWidget* orvanta_app_main(orvanta::engine::Engine*)
{
    return new StandIn;
}
