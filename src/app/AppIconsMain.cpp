// Draws the application's icon from its mark into the hicolor theme's folders, for the install:
//   meterwick-app-icons OUT_DIR SIZE...
// writes OUT_DIR/<size>x<size>/apps/meterwick.png for each size. Run by the build, never
// installed.
#include "ui/kit/BrandArt.h"

#include <QDir>
#include <QString>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: meterwick-app-icons OUT_DIR SIZE...\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (int i = 2; i < argc; ++i) {
        bool number = false;
        const int size = QString::fromLatin1(argv[i]).toInt(&number);
        if (!number || size < 16 || size > 1024) {
            std::fprintf(stderr, "meterwick-app-icons: not a size: %s\n", argv[i]);
            return 2;
        }
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString file = out.filePath(folder + QStringLiteral("/meterwick.png"));
        if (!out.mkpath(folder) || !BrandArt::iconImage(size).save(file, "PNG")) {
            std::fprintf(stderr, "meterwick-app-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
