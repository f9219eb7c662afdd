/*
 * Runs scripts in a page and matches each answer to the coroutine waiting for it. run() numbers
 * the script, files a one-shot slot under that number in pending_ and injects the wrapped body.
 * The page answers by writing the outcome property, and setOutcome() finds the slot by its number
 * and settles it. The deadline, a page without the bridge, and the closing of the page settle the
 * same slot as failures; whichever comes first decides. Settling resumes the waiting coroutine on
 * the spot, so code that settles must expect callers to run inside it.
 */
#include "platform/web/ScriptBridge.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {

const QString kBootstrapName = QStringLiteral("meterwick-bridge");

// Runs before any page script in every new document of our world: opens the channel and
// parks a promise of the bridge object where our wrapper finds it.
const char* const kBootstrap = R"JS(
window.__meterwickRunning = new Set();
window.__meterwickBridge = new Promise(function (resolve) {
    new QWebChannel(qt.webChannelTransport, function (channel) {
        window.__meterwickBridgeObject = channel.objects.bridge;
        resolve(channel.objects.bridge);
    });
});
// A document that goes away takes its unfinished scripts along: say so rather than leave
// their callers waiting for the deadline.
window.addEventListener("pagehide", function () {
    var bridge = window.__meterwickBridgeObject;
    if (!bridge) { return; }
    window.__meterwickRunning.forEach(function (id) {
        bridge.outcome = JSON.stringify([id, 2, "The page changed while it was being read"]);
    });
    window.__meterwickRunning.clear();
});
)JS";

// Returns at once whether the document has the bridge; the result arrives later over it.
QString wrapped(int id, const QString& body) {
    // The kinds are 0 for a text, 1 for another value and 2 for a failure, as setOutcome() reads
    // them. The script reports only if its number was still in the running set, since "pagehide"
    // may have reported and cleared it already. The body goes in with the last arg(), so a "%1"
    // inside it stays as it is, and on lines of its own, so a line comment at its end cannot
    // swallow the closing brace.
    return QStringLiteral(R"JS((function () {
    if (!window.__meterwickBridge) { return false; }
    (async function () {
        window.__meterwickRunning.add(%1);
        const bridge = await window.__meterwickBridge;
        let kind = 2, text = "";
        try {
            const value = await (async function () {
%2
            })();
            if (typeof value === "string") { kind = 0; text = value; } else { kind = 1; }
        } catch (e) {
            text = String(e && e.message ? e.message : e);
        }
        if (window.__meterwickRunning.delete(%1)) {
            bridge.outcome = JSON.stringify([%1, kind, text]);
        }
    })();
    return true;
})())JS")
        .arg(id)
        .arg(body);
}

QString channelLibrary() {
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

}  // namespace

ScriptBridge::ScriptBridge(QWebEnginePage* page, Clock& clock, double deadlineSeconds,
                           QObject* parent)
    : QObject(parent),
      page_(page),
      clock_(clock),
      deadline_(deadlineSeconds),
      channel_(new QWebChannel(this)) {
    // The bootstrap looks the object up as channel.objects.bridge, so the two names must agree.
    channel_->registerObject(QStringLiteral("bridge"), this);
    // The channel, the bootstrap and the scripts of run() must share one world, or the scripts
    // would not find the bridge.
    page_->setWebChannel(channel_, QWebEngineScript::ApplicationWorld);

    QWebEngineScript script;
    script.setName(kBootstrapName);
    // The library comes first because the bootstrap uses its QWebChannel as soon as it runs.
    script.setSourceCode(channelLibrary() + QString::fromUtf8(kBootstrap));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    page_->scripts().insert(script);
}

namespace {

void endAll(const QHash<int, SharedOneShot<ScriptOutcome>>& waiting) {
    for (const SharedOneShot<ScriptOutcome>& shot : waiting) {
        shot->settle(ScriptOutcome::failure(QStringLiteral("The page was closed")));
    }
}

}  // namespace

ScriptBridge::~ScriptBridge() {
    // Resumed from the event loop, not from inside the destruction of whatever owns the bridge.
    const QHash<int, SharedOneShot<ScriptOutcome>> waiting = std::exchange(pending_, {});
    if (waiting.isEmpty()) {
        return;
    }
    // The application is the receiver because this object is going away; the lambda holds its own
    // references to the slots.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [waiting] { endAll(waiting); }, Qt::QueuedConnection);
}

void ScriptBridge::endScripts() {
    // Taken first: a script resumed here may start another.
    endAll(std::exchange(pending_, {}));
}

// The task starts running at the call, so `body` is read before the first suspension and the
// reference need not outlive it. After the wait only the local slot is used, since the bridge may
// be gone by then.
QCoro::Task<ScriptOutcome> ScriptBridge::run(const QString& body) {
    const int id = nextId_++;
    auto shot = std::make_shared<OneShot<ScriptOutcome>>();
    pending_.insert(id, shot);
    QPointer<ScriptBridge> self(this);
    clock_.callAfter(deadline_, this, [self, id, shot] {
        // settle() returns false when an answer came first, and then the late timer does nothing.
        if (shot->settle(
                ScriptOutcome::failure(QStringLiteral("The page did not answer in time")))) {
            self->pending_.remove(id);
        }
    });
    page_->runJavaScript(wrapped(id, body), QWebEngineScript::ApplicationWorld,
                         [self, id, shot](const QVariant& started) {
                             // True means that the result will come over the channel. Anything
                             // else means that the script did not start, so the caller fails now
                             // rather than at the deadline.
                             if (started.toBool() || !self) {
                                 return;
                             }
                             // Removed before settling, because settle() runs the caller, which
                             // may start another script.
                             self->pending_.remove(id);
                             shot->settle(ScriptOutcome::failure(
                                 QStringLiteral("The page is not ready for reading")));
                         });
    ScriptOutcome outcome = co_await *shot;
    co_return outcome;
}

void ScriptBridge::setOutcome(const QString& outcome) {
    const QJsonArray fields = QJsonDocument::fromJson(outcome.toUtf8()).array();
    // Text that cannot be parsed gives the number -1, which no script has, as they count up from
    // 1. An answer after the deadline finds its slot gone. Both are ignored.
    const SharedOneShot<ScriptOutcome> shot = pending_.take(fields.at(0).toInt(-1));
    if (!shot) {
        return;
    }
    const QString text = fields.at(2).toString();
    // A missing or non-numeric kind counts as 2, a failure.
    switch (fields.at(1).toInt(2)) {
        case 0:
            shot->settle({ScriptOutcome::Kind::text, text});
            break;
        case 1:
            shot->settle({ScriptOutcome::Kind::notText, {}});
            break;
        default:
            shot->settle(ScriptOutcome::failure(
                text.isEmpty() ? QStringLiteral("The page script failed") : text));
            break;
    }
}
