// Writes one settings file in a tight loop until it is killed, for the crash-safety test.
// Each round stores a record whose contents follow from its round number, then the number
// itself, so a reader can tell a complete value from a torn one. It carries on from the round
// it finds in the file, and says "ready" once its first round is on disk.

#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: defaults_writer <settings file>\n");
        return 2;
    }
    Defaults defaults(QString::fromLocal8Bit(argv[1]));
    qint64 round = defaults.integer(QStringLiteral("round")).value_or(0);
    bool announced = false;
    for (;;) {
        ++round;
        QJsonArray items;
        // Some hundred kilobytes at the largest, so that a write takes long enough to be cut.
        for (qint64 i = 0; i < 200 + round % 3000; ++i) {
            items.append(QStringLiteral("item-%1-%2").arg(round).arg(i));
        }
        defaults.setRaw(QStringLiteral("record"),
                        QJsonObject{{QStringLiteral("round"), double(round)},
                                    {QStringLiteral("items"), items}});
        defaults.setInteger(QStringLiteral("round"), round);
        if (!announced) {
            std::printf("ready\n");
            std::fflush(stdout);
            announced = true;
        }
    }
}
