// The output of `ps` and `lsof` as the language-server scan reads it, and daemon files.

#include "readers/antigravity/DaemonFiles.h"
#include "readers/antigravity/ProcessScan.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    for (const LanguageServerProcess& process : languageServerProcesses(text)) {
        socketListArguments(process.pid);
    }
    baseUrlsForPorts(listeningPorts(text));
    AntigravityDaemon::decode(bytes);
    return 0;
}
