/*
 * Keeps one saved shortcut bound at the desktop's backend and runs an action when it is pressed.
 * Signals for a changed shortcut, a recording in progress and a changed key layout lead to a new
 * binding, and registered_ remembers the chord last handed over.
 */
#include "services/HotKey.h"

#include "platform/AppSignals.h"
#include "services/Shortcut.h"

HotKey::HotKey(std::function<void()> action, Defaults* defaults, GlobalShortcut* backend,
               AppSignals* appSignals, const KeyLayout* layout, QObject* parent)
    : QObject(parent),
      action_(std::move(action)),
      defaults_(defaults),
      backend_(backend),
      layout_(layout) {
    if (backend_) {
        connect(backend_, &GlobalShortcut::activated, this, &HotKey::press);
    }
    if (appSignals) {
        connect(appSignals, &AppSignals::shortcutChanged, this, &HotKey::reregister);
        connect(appSignals, &AppSignals::shortcutRecording, this, &HotKey::setPaused);
        connect(appSignals, &AppSignals::keyLayoutChanged, this, &HotKey::renameKey);
    }
    reregister();
}

HotKey::~HotKey() {
    if (backend_ && registered_) {
        backend_->bind(std::nullopt);
    }
}

void HotKey::press() {
    if (action_) {
        action_();
    }
}

void HotKey::setPaused(bool paused) {
    if (paused_ == paused) {
        return;
    }
    paused_ = paused;
    reregister();
}

void HotKey::renameKey() {
    // An empty registered_ covers a paused key as well, so a layout change during recording binds
    // nothing.
    if (!backend_ || !defaults_ || !registered_) {
        return;
    }
    // Only a new name is worth a new registration: a portal may ask the user again for each.
    const std::optional<Shortcut> shortcut = Shortcut::current(*defaults_);
    const std::optional<KeyChord> chord = shortcut ? shortcut->chord(layout_) : std::nullopt;
    if (chord != registered_) {
        registered_ = chord;
        backend_->bind(chord);
    }
}

void HotKey::reregister() {
    if (!backend_ || !defaults_) {
        return;
    }
    // Stays empty while paused, without a saved shortcut or when chord() yields none; binding the
    // empty value then releases the earlier key.
    std::optional<KeyChord> chord;
    if (const auto shortcut = Shortcut::current(*defaults_); shortcut && !paused_) {
        chord = shortcut->chord(layout_);
    }
    registered_ = chord;
    backend_->bind(chord);
}
