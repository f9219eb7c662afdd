#pragma once

#include "platform/Clock.h"
#include "signin/LoopbackHttpServer.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// What the sign-ins' redirect listeners share: one wait at a time for the browser's redirect on
// a LoopbackHttpServer, with a time-out on the clock. The listener hands the flow one `Result`
// per start, after it has stopped (the port is closed by then); what a request means is the
// listener's own (handle()). Main thread only.
template <typename Result>
class RedirectListener : public QObject {
public:
    using Completion = std::function<void(Result)>;

    // Waits for one redirect carrying `expectedState`. With `timeoutSeconds` > 0 the completion
    // gets timedOut() after that long (on the clock). A start while another waits replaces it;
    // the earlier completion is never called. When the port can't be opened nothing waits and
    // the reason is returned (portInUse() tells whether another program holds the port).
    std::optional<QString> start(QString expectedState, double timeoutSeconds,
                                 Completion completion) {
        stop();
        if (!server_.listen(requestedPort_)) {
            return server_.errorString();
        }
        expectedState_ = std::move(expectedState);
        completion_ = std::move(completion);
        const quint64 session = ++session_;
        if (timeoutSeconds > 0) {
            clock_.callAfter(timeoutSeconds, this, [this, session] {
                if (session == session_ && completion_) {
                    deliver(timedOut());
                }
            });
        }
        return std::nullopt;
    }

    // Stops waiting without calling the completion. Safe at any time.
    void stop() {
        ++session_;
        server_.close();
        completion_ = nullptr;
        expectedState_.clear();
    }

    bool isWaiting() const { return completion_ != nullptr; }
    // Whether the last start failed because another program listens on the port.
    bool portInUse() const { return server_.portInUse(); }
    // The port asked for at creation (0: any free one).
    quint16 requestedPort() const { return requestedPort_; }
    // The port listened on while waiting.
    quint16 port() const { return server_.port(); }

protected:
    // `port` 0 takes any free port.
    RedirectListener(Clock& clock, quint16 port, QObject* parent)
        : QObject(parent), clock_(clock), requestedPort_(port), server_(clock) {
        server_.setHandler(
            [this](const LoopbackHttpServer::Request& request) { return handle(request); });
    }

    virtual LoopbackHttpServer::Reply handle(const LoopbackHttpServer::Request& request) = 0;
    virtual Result timedOut() const = 0;

    // Empty while nothing waits.
    const QString& expectedState() const { return expectedState_; }
    // What a reply runs once it has been handed over: `result` goes to the waiting flow. None
    // while nothing waits.
    std::function<void()> handOn(Result result) {
        if (!completion_) {
            return {};
        }
        return [this, result = std::move(result)] {
            deliver(result);
        };
    }

private:
    void deliver(Result result) {
        Completion completion = std::move(completion_);
        stop();
        if (completion) {
            completion(std::move(result));
        }
    }

    Clock& clock_;
    quint16 requestedPort_;
    LoopbackHttpServer server_;
    QString expectedState_;
    Completion completion_;
    quint64 session_ = 0;
};
