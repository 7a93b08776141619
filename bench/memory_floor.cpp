// The floor of memory_walk_bench: a bare Qt window of the app's size that
// registers the same fonts as the app (every file of the fonts folder it is
// given) and draws a line of Persian and Latin text in them. Prints
// "figure floor RSS_KB HEAP_KB" once the window has been painted and idle.
//
// usage: memory_floor FONTS_FOLDER [--account]
#include "memory_probe.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString family;
    if (argc > 1) {
        const QDir fonts(QString::fromLocal8Bit(argv[1]));
        for (const QString& file : fonts.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files)) {
            const QStringList families = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(fonts.filePath(file)));
            if (family.isEmpty() && !families.isEmpty())
                family = families.first();
        }
    }
    QWidget window;
    window.resize(1280, 720);
    auto* column = new QVBoxLayout(&window);
    auto* line = new QLabel(QStringLiteral("سفارش‌ها، محصولات و مشتریان: ۱۲٬۳۴۵ تومان, Orders 1,234"));
    if (!family.isEmpty())
        line->setFont(QFont(family, 14));
    column->addWidget(line);
    window.show();
    window.grab();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::printf("figure floor %ld %ld\n", orvanta::bench::rssKb(), orvanta::bench::heapInUseKb());
    if (argc > 2 && qstrcmp(argv[2], "--account") == 0)
        orvanta::bench::printResidentAccount("of the floor");
    return 0;
}
