#include "readers/web/WebScripts.h"

#include <QFile>

// The resources live in a static library, so nothing registers them on its own. This must sit
// outside any namespace (the macro declares a global function).
static void registerWebScripts() {
    Q_INIT_RESOURCE(WebScripts);
}

namespace {

QString resource(const QString& name) {
    static const bool registered = [] {
        registerWebScripts();
        return true;
    }();
    Q_UNUSED(registered);
    QFile file(QStringLiteral(":/meterwick/web/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("Missing web script resource %s", qPrintable(name));
    }
    return QString::fromUtf8(file.readAll());
}

}  // namespace

namespace WebScripts {

QString claude() {
    static const QString text =
        resource(QStringLiteral("responseError.js")) + resource(QStringLiteral("claude.js"));
    return text;
}

QString chatgpt() {
    static const QString text =
        resource(QStringLiteral("responseError.js")) + resource(QStringLiteral("chatgpt.js"));
    return text;
}

QString grok() {
    static const QString text =
        resource(QStringLiteral("responseError.js")) + resource(QStringLiteral("grok.js"));
    return text;
}

QString cursor() {
    static const QString text = resource(QStringLiteral("cursor.js"));
    return text;
}

}  // namespace WebScripts
