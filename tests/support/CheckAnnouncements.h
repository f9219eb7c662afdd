#pragma once

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAccessible>
#include <QList>
#include <QObject>
#include <QPointer>

#include <utility>

// What screen readers are told while it lives: the objects that said their checked state
// changed, in order. It stands in for the desktop's bridge, which the test never reaches, and
// says a reader listens: Qt hands changes on only then. (Needs Qt6::GuiPrivate.)
class CheckAnnouncements {
public:
    CheckAnnouncements()
        : platform_(QGuiApplicationPrivate::platformIntegration()->accessibility()),
          wasActive_(platform_ != nullptr && platform_->isActive()),
          previous_(QAccessible::installUpdateHandler(&record)) {
        current() = this;
        if (platform_ != nullptr) {
            platform_->setActive(true);
        }
    }
    ~CheckAnnouncements() {
        if (platform_ != nullptr) {
            platform_->setActive(wasActive_);
        }
        QAccessible::installUpdateHandler(previous_);
        current() = nullptr;
    }

    // The announcements since the last call.
    QList<QObject*> take() {
        QList<QObject*> seen;
        for (const QPointer<QObject>& object : std::exchange(seen_, {})) {
            seen.append(object.data());
        }
        return seen;
    }

    CheckAnnouncements(const CheckAnnouncements&) = delete;
    CheckAnnouncements& operator=(const CheckAnnouncements&) = delete;

private:
    static CheckAnnouncements*& current() {
        static CheckAnnouncements* listening = nullptr;
        return listening;
    }
    static void record(QAccessibleEvent* event) {
        if (current() != nullptr && event->type() == QAccessible::StateChanged &&
            static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().checked) {
            current()->seen_.append(event->object());
        }
    }

    QPlatformAccessibility* platform_;
    bool wasActive_;
    QAccessible::UpdateHandler previous_;
    QList<QPointer<QObject>> seen_;
};
