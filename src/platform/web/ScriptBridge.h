#pragma once

#include "platform/web/OneShot.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

class Clock;
class QWebChannel;
class QWebEnginePage;

// What an injected script gave back.
struct ScriptOutcome {
    enum class Kind {
        text,     // the script returned a text (our scripts return JSON text)
        notText,  // it returned something else
        failed,   // it threw, or the page could not run it; `text` says why
    };
    Kind kind = Kind::failed;
    QString text;

    static ScriptOutcome failure(QString why) { return {Kind::failed, std::move(why)}; }
};

// Runs asynchronous scripts in a page and hands their results back to C++.
//
// QWebEnginePage::runJavaScript does not wait for promises, so each script reports its result
// itself over a web channel. Both live in the application's isolated world: the page's own
// scripts can neither see the channel nor tamper with our scripts' globals, while fetch() from
// there is still same-origin with the page and carries its cookies.
class ScriptBridge : public QObject {
    Q_OBJECT
    // The page's side reports each result by writing this property, [id, kind, text] as JSON:
    // unlike a method call, a property write gets no reply, and a reply can outlive the
    // document that asked (a navigation) and confuse the channel of the next one.
    Q_PROPERTY(QString outcome READ outcome WRITE setOutcome NOTIFY outcomeChanged)
public:
    // Installs itself in `page` (which must not have another web channel in that world).
    ScriptBridge(QWebEnginePage* page, Clock& clock, double deadlineSeconds,
                 QObject* parent = nullptr);
    // Scripts still waiting fail ("The page was closed"), from the event loop.
    ~ScriptBridge() override;

    // Fails every script still waiting ("The page was closed") here and now, for an owner that
    // goes: after it, nothing might wake them (once the app quits, the event loop runs no more).
    void endScripts();

    // Runs `body` as the body of an async function in the page's current document and returns
    // what it returns. Fails when the document cannot run scripts (no page loaded yet), when the
    // script throws, or when no answer came within the deadline (on the injected clock). A new
    // document (a navigation) ends the script; it then fails at the deadline.
    QCoro::Task<ScriptOutcome> run(const QString& body);

    QString outcome() const { return {}; }
    void setOutcome(const QString& outcome);

signals:
    // Never emitted: the property is write-only, but the channel wants a change signal.
    void outcomeChanged();

private:
    QWebEnginePage* page_;
    Clock& clock_;
    double deadline_;
    QWebChannel* channel_;
    int nextId_ = 1;
    QHash<int, SharedOneShot<ScriptOutcome>> pending_;
};
