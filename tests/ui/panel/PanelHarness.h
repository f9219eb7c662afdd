#pragma once

#include "FakeRemoteRules.h"
#include "FakeUpdater.h"
#include "StoreTestKit.h"
#include "ui/panel/MenuContent.h"

#include <QStringList>
#include <QtTest>

#include <memory>

// A panel over a store of fakes, recording what it asks of the world outside.
struct PanelHarness {
    PanelHarness() : store(kit.open()) {
        // Not the one-tool style, which would choose the tool at each opening.
        store.setMenuBarStyle(MenuBarStyle::ringsAndPercent);
        store.setHiddenTools({});
        // The first refresh of the store ends at once against the kit's readers.
        QTRY_VERIFY(!store.refreshing());
        content = std::make_unique<MenuContent>(
            store, PanelServices{updater, rules, [this](const QString& id) { opened.append(id); },
                                 [](const QString& id) {
                                     return id == QLatin1String("claude")
                                                ? QStringLiteral("claude.ai")
                                                : QStringLiteral("the website");
                                 },
                                 [this](const QString& id, std::function<void()> done) {
                                     logins.append(id);
                                     finishLogin = std::move(done);
                                 },
                                 [this] { ++settings; },
                                 [this] {
                                     ++quits;
                                 }});
        content->setReducedMotion(false);
    }

    // Shows the panel as an opening does: counted first, then shown.
    void open() {
        store.addPanelOpen();
        content->show();
        QVERIFY(QTest::qWaitForWindowExposed(content.get()));
        QCoreApplication::processEvents();
    }

    // Lets queued fills of the panel run.
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
    }

    StoreTestKit kit;
    UsageStore& store;
    FakeUpdater updater;
    FakeRemoteRules rules;
    QStringList opened;
    QStringList logins;
    std::function<void()> finishLogin;
    int settings = 0;
    int quits = 0;
    std::unique_ptr<MenuContent> content;
};
