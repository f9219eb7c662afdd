// The settings file a user carries to another computer, both ways. Any file may be offered for
// import; an accepted one, stored and exported again, must give a file that is accepted with the
// same settings and exports to the very same bytes. And whatever the settings hold (the input
// read as the stored suite), their export must be a file the import accepts.

#include "platform/Defaults.h"
#include "services/SettingsBackup.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

using Outcome = SettingsBackup::Import::Outcome;

// Exports what `defaults` holds and checks that the file comes back as the same settings.
QByteArray exportedRoundTrip(const Defaults& defaults) {
    const std::optional<QByteArray> file = SettingsBackup::exportFile(defaults);
    require(file.has_value(), "the settings could not be exported");
    const SettingsBackup::Import back = SettingsBackup::read(*file);
    require(back.outcome == Outcome::accepted, "an exported file was refused");
    Defaults again;
    SettingsBackup::apply(again, back);
    const std::optional<QByteArray> second = SettingsBackup::exportFile(again);
    require(second == file, "an exported file, imported and exported again, changed");
    return *file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto quiet =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    Q_UNUSED(quiet);
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));

    const SettingsBackup::Import import = SettingsBackup::read(input);
    require((import.outcome == Outcome::accepted) == SettingsBackup::refusal(import).isEmpty(),
            "a refusal without words, or words for an accepted file");
    if (import.outcome == Outcome::accepted) {
        Defaults imported;
        SettingsBackup::apply(imported, import);
        const SettingsBackup::Import back = SettingsBackup::read(exportedRoundTrip(imported));
        require(back.changes == import.changes, "the import's settings did not survive export");
    }

    // The input as the settings a user has stored.
    const QJsonDocument stored = QJsonDocument::fromJson(input);
    if (stored.isObject()) {
        Defaults defaults;
        const QJsonObject object = stored.object();
        for (auto it = object.begin(); it != object.end(); ++it) {
            defaults.setRaw(it.key(), it.value());
        }
        exportedRoundTrip(defaults);
    }
    return 0;
}
