#pragma once

#include "platform/GlobalShortcut.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class AppSignals;
class Defaults;
class KeyLayout;

// The global keyboard shortcut that opens and closes the panel. It registers the saved shortcut
// with the desktop's backend (none where the desktop offers none) and registers it again on
// every change. A shortcut without Ctrl, Alt or Meta is never registered: it would take that key
// from every program.
class HotKey : public QObject {
    Q_OBJECT
public:
    // `backend` and `appSignals` may be null; the key then only runs its action through `press`.
    // `layout` names the key for the backend as the recorder shows it; null: the US names.
    HotKey(std::function<void()> action, Defaults* defaults = nullptr,
           GlobalShortcut* backend = nullptr, AppSignals* appSignals = nullptr,
           const KeyLayout* layout = nullptr, QObject* parent = nullptr);
    ~HotKey() override;

    // What a press of the shortcut does.
    void press();
    // Drops the registration and registers the saved shortcut anew.
    void reregister();
    // After a change of the keyboard's layout: registers the shortcut again where its key now
    // has another name (the portal's trigger names the key by the layout).
    void renameKey();

    // While paused nothing is registered; resuming registers the saved shortcut again.
    void setPaused(bool paused);
    bool paused() const { return paused_; }

    // What is registered now.
    const std::optional<KeyChord>& registered() const { return registered_; }

private:
    std::function<void()> action_;
    Defaults* defaults_;
    QPointer<GlobalShortcut> backend_;
    const KeyLayout* layout_;
    std::optional<KeyChord> registered_;
    bool paused_ = false;
};
