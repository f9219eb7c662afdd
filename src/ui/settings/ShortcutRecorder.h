#pragma once

#include "services/Shortcut.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AppSignals;
class Defaults;
class KeyLayout;
class QPushButton;
class QToolButton;

// The control that sets, turns off or resets the global shortcut that opens the panel. While it
// records, its button has the keyboard focus of its window: the keys the desktop delivers there
// are recorded and reach no other widget, and the global hot key steps aside so that the
// current shortcut can be recorded again. Keys typed in other windows and programs stay theirs:
// recording ends as soon as the button loses the focus, or its window stops being the active
// one.
class ShortcutRecorder : public QWidget {
    Q_OBJECT
public:
    // `layout` names the keys of the user's layout; null names them as on a US keyboard.
    ShortcutRecorder(Defaults& defaults, AppSignals& appSignals, const KeyLayout* layout = nullptr,
                     QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    // What one key press while recording does.
    enum class KeyOutcome { cancel, ignore, record };
    struct KeyDecision {
        KeyOutcome outcome = KeyOutcome::ignore;
        std::optional<Shortcut> shortcut;  // with record
    };
    // `nativeScanCode` is the platform's code of the physical key (X11 and Wayland: the evdev
    // code + 8; 0 where unknown). Escape cancels whatever is held; a key without Ctrl, Alt or
    // Meta, or one the shortcut table lacks, is ignored.
    static KeyDecision decide(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode);

    // What the shortcut does ("Open the panel from anywhere"): screen readers hear it before the
    // keys, which alone say nothing of what they do.
    void setPurpose(const QString& purpose);

    bool recording() const { return recording_; }
    const std::optional<Shortcut>& current() const { return current_; }
    // The recorder button's text, the turn-off and the Reset buttons.
    QPushButton* recordButton() const { return record_; }
    QToolButton* turnOffButton() const { return turnOff_; }
    QPushButton* resetButton() const { return reset_; }

    void toggleRecording();
    void startRecording();
    void stopRecording();
    void turnOff();
    void reset();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    Defaults& defaults_;
    AppSignals& appSignals_;
    const KeyLayout* layout_;
    QString purpose_;
    std::optional<Shortcut> current_;
    bool recording_ = false;
    QPointer<QWidget> watchedWindow_;  // while recording: the window whose focus we follow
    QPushButton* record_;
    QToolButton* turnOff_;
    QPushButton* reset_;
};
