// Writes the program's icon file for the Windows resources.
#include "app_icon.h"

#include <QGuiApplication>
#include <QImageWriter>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.ico\n", argv[0]);
        return 2;
    }
    // The format is named outright, so an icon is written whatever suffix the output path has.
    // Exit code 1 means the write failed, 2 a wrong argument count.
    QImageWriter writer(QString::fromLocal8Bit(argv[1]), "ico");
    if (!writer.write(orvanta::host::drawAppIcon(64))) {
        std::fprintf(stderr, "%s\n", qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}
