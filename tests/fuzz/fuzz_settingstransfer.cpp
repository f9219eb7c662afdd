// The settings file a user carries to another computer, both ways. Any file may be offered for
// import; an accepted one, stored and exported, must come back as the same settings. And whatever
// the settings hold (the input read as the stored suite), their export must be a file the import
// accepts, after which the settings go through the file unchanged.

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

// Exports what `defaults` holds: the file must be accepted, and from then on the settings are
// stable: stored and exported again they give the same settings and then the very same file.
// (The first export may still hold what the import tidies away, such as an unknown tool id.)
SettingsBackup::Import exportedRoundTrip(const Defaults& defaults) {
    const std::optional<QByteArray> file = SettingsBackup::exportFile(defaults);
    require(file.has_value(), "the settings could not be exported");
    const SettingsBackup::Import first = SettingsBackup::read(*file);
    require(first.outcome == Outcome::accepted, "an exported file was refused");
    Defaults stored;
    SettingsBackup::apply(stored, first);
    const std::optional<QByteArray> second = SettingsBackup::exportFile(stored);
    require(second.has_value(), "imported settings could not be exported");
    const SettingsBackup::Import again = SettingsBackup::read(*second);
    require(again.outcome == Outcome::accepted && again.changes == first.changes,
            "imported settings, exported again, changed");
    Defaults storedAgain;
    SettingsBackup::apply(storedAgain, again);
    require(SettingsBackup::exportFile(storedAgain) == second,
            "the export of settings that went through the file twice changed");
    return first;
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
        require(exportedRoundTrip(imported).changes == import.changes,
                "the import's settings did not survive export");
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
