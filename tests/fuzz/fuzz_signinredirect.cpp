// The browser's redirect at the end of a sign-in, as the listeners read it: any web page can make
// the browser ask the loopback port for anything. Whatever the request, the listeners must hold
// up, and the browser is told "signed in" only for a redirect that carries the state the
// sign-in expects and a code.

#include "platform/Clock.h"
#include "signin/GoogleRedirectListener.h"
#include "signin/LoopbackListener.h"

#include <QCoreApplication>
#include <QUrl>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const QString kState = QStringLiteral("s7Ate_x-Q.9~");

// The listeners with their request handling in reach.
class Loopback : public LoopbackListener {
public:
    using LoopbackListener::handle;
    using LoopbackListener::LoopbackListener;
};
class Google : public GoogleRedirectListener {
public:
    using GoogleRedirectListener::GoogleRedirectListener;
    using GoogleRedirectListener::handle;
};

void require(bool holds, const char* what, const QByteArray& target) {
    if (!holds) {
        std::fprintf(stderr, "%s: %s\n", what, target.constData());
        std::abort();
    }
}

// The listeners wait for their redirect (on a loopback port) for the whole run; the replies'
// hand-overs are never run, so each input meets a listener that is still waiting.
struct Listeners {
    Listeners() {
        const auto ignore = [](auto) {};
        require(!loopback.start(kState, 0, ignore), "the loopback listener did not start", {});
        require(!google.start(kState, 0, ignore), "the Google listener did not start", {});
    }
    SystemClock clock;
    Loopback loopback{clock, 0, QStringLiteral("/callback")};
    Google google{clock, 0};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_signinredirect";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Listeners listeners;

    const QByteArray target(reinterpret_cast<const char*>(data), qsizetype(size));
    // What the server hands on: a valid UTF-8 origin-form target.
    if (!target.startsWith('/') || QString::fromUtf8(target).toUtf8() != target) {
        return 0;
    }
    const QString decoded = QUrl::fromPercentEncoding(target);
    const bool couldSignIn = decoded.contains(kState) && decoded.contains(QLatin1String("code"));

    const LoopbackHttpServer::Reply loopback = listeners.loopback.handle({"GET", target});
    require(!loopback.bytes.isEmpty(), "no answer", target);
    const bool loopbackSignedIn =
        loopback.bytes.contains(listeners.loopback.page(true)) &&
        listeners.loopback.page(true) != listeners.loopback.page(false);
    require(!loopbackSignedIn || couldSignIn, "signed in without state and code", target);

    const LoopbackHttpServer::Reply google = listeners.google.handle({"GET", target});
    require(!google.bytes.isEmpty(), "no answer", target);
    const bool googleSignedIn = google.bytes.contains(GoogleRedirectListener::page(true));
    require(!googleSignedIn || couldSignIn, "signed in without state and code", target);

    // Only a GET may come through.
    require(!listeners.loopback.handle({"POST", target}).then, "a POST was handed on", target);
    require(!listeners.google.handle({"POST", target}).then, "a POST was handed on", target);

    GoogleRedirectListener::queryItems(target);
    return 0;
}
