// Writes the program's painted icon as PNG files DIR/NxN/apps/vek-dvd-ripper.png for each
// size given, for the desktop's hicolor icon theme.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdio>

#include "app/ui/skin/ProgramPictures.h"

int main(int argc, char** argv)
{
    // Built before argc is checked because the constructor removes the options Qt understands from
    // argv and lowers argc to match.
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: vek_render_icons DIR SIZE...\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QIcon icon = vek::ProgramIcon();
    for (int i = 2; i < argc; ++i) {
        // toInt gives 0 for text that is no number, so "abc" is rejected together with "0" and
        // "-5".
        const int size = QString::fromLocal8Bit(argv[i]).toInt();
        if (size <= 0) {
            std::fprintf(stderr, "not a size: %s\n", argv[i]);
            return 2;
        }
        // For root "icons" and size 48 this is "icons/48x48/apps"; mkpath's result is not checked,
        // and a folder it could not make shows up as a failed save.
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
        QDir().mkpath(folder);
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            icon.paint(&painter, image.rect());
        }
        const QString file = folder + QStringLiteral("/vek-dvd-ripper.png");
        if (!image.save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
