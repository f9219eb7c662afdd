#pragma once

#include "FakeHttpServer.h"
#include "model/ServiceAddresses.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QTest>

// The four websites on 127.0.0.1, each on its own port, each serving an ordinary home page at
// its reader's home address. Tests add the endpoints its script calls.
struct FakeSites {
    FakeHttpServer claude;
    FakeHttpServer chatgpt;
    FakeHttpServer grok;  // also the Grok accounts host
    FakeHttpServer cursor;

    static FakeHttpServer::Response page(const QByteArray& title) {
        return FakeHttpServer::Response::html("<!doctype html><html><head><title>" + title +
                                              "</title></head><body>" + title + "</body></html>");
    }

    FakeSites() {
        claude.on("GET", "/", page("Claude"));
        chatgpt.on("GET", "/", page("ChatGPT"));
        grok.on("GET", "/", page("Grok"));
        cursor.on("GET", "/dashboard", page("Cursor"));
    }

    void pointAt(Defaults& defaults) const {
        using Service = ServiceAddresses::Service;
        const auto set = [&](Service service, const FakeHttpServer& server) {
            defaults.setString(ServiceAddresses::settingKey(service), server.baseUrl().toString());
        };
        set(Service::claudeWebsite, claude);
        set(Service::chatgptWebsite, chatgpt);
        set(Service::grokWebsite, grok);
        set(Service::grokAccounts, grok);
        set(Service::cursorWebsite, cursor);
    }
};

// The browser engine wants to share its graphics contexts, which must be said before the
// application object exists.
#define MW_WEB_TEST_MAIN(TestClass)                                 \
    int main(int argc, char** argv) {                               \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); \
        QApplication app(argc, argv);                               \
        TestClass test;                                             \
        return QTest::qExec(&test, argc, argv);                     \
    }
