// Writes one settings file in a tight loop until it is killed, for the crash-safety test.
// Each round stores a record whose contents follow from its round number, then the number
// itself, so a reader can tell a complete value from a torn one. It carries on from the round
// it finds in the file, and says "ready" once its first round is on disk.
//
// With --hold it instead changes one setting under a long write delay, says "ready" and waits,
// as the application does, for a signal to end it.

#include "platform/Defaults.h"
#include "platform/linux/ShutdownSignals.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--hold") {
        Defaults defaults(QString::fromLocal8Bit(argv[2]));
        defaults.setWriteDelay(std::chrono::hours(1));
        ShutdownSignals shutdown;
        defaults.setInteger(QStringLiteral("held"), 1);
        std::printf("ready\n");
        std::fflush(stdout);
        return QCoreApplication::exec();
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: defaults_writer [--hold] <settings file>\n");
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
