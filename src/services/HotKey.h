#pragma once

#include <QObject>

#include <functional>

// The global keyboard shortcut that opens and closes the panel. Registering a shortcut with the
// desktop is not built yet: the key only keeps its action, which `press` runs.
class HotKey : public QObject {
    Q_OBJECT
public:
    explicit HotKey(std::function<void()> action, QObject* parent = nullptr)
        : QObject(parent), action_(std::move(action)) {}

    // What a press of the shortcut does.
    void press() {
        if (action_) {
            action_();
        }
    }

private:
    std::function<void()> action_;
};
