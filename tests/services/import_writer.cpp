// Imports two settings files in turn into one settings suite until it is killed, for the test
// that a killed import never leaves a mix of the two. The suite also holds a large unrelated
// value, so that each write takes long enough to be cut. Says "ready" after the first import.

#include "platform/Defaults.h"
#include "services/SettingsBackup.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: import_writer <settings file>\n");
        return 2;
    }
    const auto file = [](const char* entries) {
        return QByteArray("<plist><dict><key>app</key><string>Meterwick</string>") + entries +
               QByteArray("</dict></plist>");
    };
    const SettingsBackup::Import imports[] = {
        SettingsBackup::read(file("<key>menuBarStyle</key><string>Rings only</string>"
                                  "<key>refreshSpeed</key><integer>60</integer>"
                                  "<key>alertWarnLevel</key><real>40</real>"
                                  "<key>hotKeyCode</key><integer>0</integer>")),
        SettingsBackup::read(file("<key>menuBarStyle</key><string>% only</string>"
                                  "<key>refreshSpeed</key><integer>900</integer>"
                                  "<key>alertWarnLevel</key><real>85</real>"
                                  "<key>hotKeyCode</key><integer>96</integer>"
                                  "<key>pausedTools</key><array><string>codex</string></array>")),
    };
    for (const auto& import : imports) {
        if (import.outcome != SettingsBackup::Import::Outcome::accepted) {
            std::fprintf(stderr, "a test file was refused\n");
            return 3;
        }
    }
    Defaults defaults(QString::fromLocal8Bit(argv[1]));
    defaults.setString(QStringLiteral("padding"), QString(400000, QLatin1Char('p')));
    for (unsigned round = 0;; ++round) {
        SettingsBackup::apply(defaults, imports[round % 2]);
        if (round == 0) {
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }
}
