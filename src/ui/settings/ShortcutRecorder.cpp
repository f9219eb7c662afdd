/*
 * Records a key combination through event filters: one on the record button takes the keys, one on
 * the window notices when it is deactivated. decide() turns each press into cancel, ignore or
 * record, and only record stores anything. startRecording() and stopRecording() are the two places
 * that flip recording_, and each announces the change through AppSignals. Every change of state
 * ends in refresh(), which derives the texts, colours and visible buttons from the fields.
 */
#include "ui/settings/ShortcutRecorder.h"

#include "platform/AppSignals.h"
#include "ui/kit/Symbols.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

ShortcutRecorder::ShortcutRecorder(Defaults& defaults, AppSignals& appSignals,
                                   const KeyLayout* layout, QWidget* parent)
    : QWidget(parent),
      defaults_(defaults),
      appSignals_(appSignals),
      layout_(layout),
      current_(Shortcut::current(defaults)),
      record_(new QPushButton(this)),
      turnOff_(new QToolButton(this)),
      reset_(new QPushButton(QStringLiteral("Reset"), this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    record_->setObjectName(QStringLiteral("shortcutRecord"));
    record_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    record_->setMinimumWidth(90);
    // Stays installed for the button's whole life; eventFilter() lets everything through while
    // nothing is being recorded.
    record_->installEventFilter(this);
    turnOff_->setObjectName(QStringLiteral("shortcutTurnOff"));
    turnOff_->setAutoRaise(true);
    turnOff_->setToolTip(QStringLiteral("Turn off shortcut"));
    turnOff_->setAccessibleName(turnOff_->toolTip());
    turnOff_->setIcon(QIcon(QPixmap::fromImage(
        Symbols::image(QStringLiteral("xmark"), 32, palette().color(QPalette::PlaceholderText)))));
    reset_->setObjectName(QStringLiteral("shortcutReset"));
    reset_->setFlat(true);
    row->addWidget(record_);
    row->addWidget(turnOff_);
    row->addWidget(reset_);
    row->addStretch();
    connect(record_, &QPushButton::clicked, this, &ShortcutRecorder::toggleRecording);
    connect(turnOff_, &QToolButton::clicked, this, &ShortcutRecorder::turnOff);
    connect(reset_, &QPushButton::clicked, this, &ShortcutRecorder::reset);
    // Another key layout can name the same keys differently, so the text is built again though the
    // shortcut is unchanged.
    connect(&appSignals_, &AppSignals::keyLayoutChanged, this, &ShortcutRecorder::refresh);
    refresh();
}

// Ends a running recording so that whoever heard shortcutRecording(true) also hears false. The
// child buttons still exist here, which the refresh() inside needs.
ShortcutRecorder::~ShortcutRecorder() {
    stopRecording();
}

ShortcutRecorder::KeyDecision ShortcutRecorder::decide(int qtKey, Qt::KeyboardModifiers modifiers,
                                                       quint32 nativeScanCode) {
    constexpr quint32 kEvdevOffset = 8;
    constexpr int kEvdevEscape = 1;
    // A native code of 9 gives evdev 1, the Escape key. Codes up to 8, including 0 for unknown,
    // give no evdev code rather than zero or a negative one.
    const std::optional<int> evdev = nativeScanCode > kEvdevOffset
                                         ? std::optional(int(nativeScanCode - kEvdevOffset))
                                         : std::nullopt;
    // Checked by symbol and by physical key, so Escape cancels even where the layout puts another
    // symbol on it. It comes before the shortcut lookup, so Ctrl+Escape cancels too.
    if (qtKey == Qt::Key_Escape || evdev == kEvdevEscape) {
        return {KeyOutcome::cancel, std::nullopt};
    }
    const auto shortcut = Shortcut::fromKey(qtKey, modifiers, evdev);
    if (!shortcut) {
        return {KeyOutcome::ignore, std::nullopt};
    }
    return {KeyOutcome::record, shortcut};
}

void ShortcutRecorder::toggleRecording() {
    if (recording_) {
        stopRecording();
    } else {
        startRecording();
    }
}

void ShortcutRecorder::startRecording() {
    if (recording_) {
        return;
    }
    recording_ = true;
    // Keys go where the desktop sends them: to this button while its window is active.
    record_->setFocus(Qt::OtherFocusReason);
    // Remembered so that the filter is later removed from the very window it was put on, even if
    // this widget has moved to another; the QPointer empties itself if that window is destroyed.
    watchedWindow_ = window();
    watchedWindow_->installEventFilter(this);
    emit appSignals_.shortcutRecording(true);
    refresh();
}

// Focus loss, deactivation, hiding, a key press and destruction can all lead here, sometimes one
// after another. The early return makes the repeats harmless, so each start is followed by a
// single false signal.
void ShortcutRecorder::stopRecording() {
    if (!recording_) {
        return;
    }
    // Cleared before the signal, so a nested call from a receiver returns at once.
    recording_ = false;
    if (watchedWindow_) {
        watchedWindow_->removeEventFilter(this);
        watchedWindow_.clear();
    }
    emit appSignals_.shortcutRecording(false);
    refresh();
}

// An empty optional means no shortcut. It differs from the default one, so refresh() now offers
// Reset and hides the turn-off button.
void ShortcutRecorder::turnOff() {
    Shortcut::save(defaults_, appSignals_, std::nullopt);
    current_.reset();
    refresh();
}

// A default-constructed Shortcut is the factory setting; after this Reset hides itself.
void ShortcutRecorder::reset() {
    Shortcut::save(defaults_, appSignals_, Shortcut{});
    current_ = Shortcut{};
    refresh();
}

// Returning true keeps an event from the watched object. The window is watched only for its
// deactivation, which is passed on; keys are taken only from the record button.
bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event) {
    if (!recording_) {
        return QWidget::eventFilter(watched, event);
    }
    if (watched == watchedWindow_ && event->type() == QEvent::WindowDeactivate) {
        stopRecording();
        return QWidget::eventFilter(watched, event);
    }
    if (watched != record_) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::FocusOut:
            stopRecording();
            return QWidget::eventFilter(watched, event);
        case QEvent::ShortcutOverride:
            // Taken here, so no shortcut of any window fires while keys are being recorded.
            event->accept();
            return true;
        case QEvent::KeyPress: {
            // Only what the desktop typed at this window counts.
            if (!record_->isActiveWindow()) {
                return true;
            }
            const auto* key = static_cast<QKeyEvent*>(event);
            const KeyDecision decision =
                decide(key->key(), key->modifiers(), key->nativeScanCode());
            // An ignored press, such as a plain letter, falls through both branches: it is
            // swallowed and recording goes on.
            if (decision.outcome == KeyOutcome::cancel) {
                stopRecording();
            } else if (decision.outcome == KeyOutcome::record) {
                // Saved before recording stops, so the save has already run when receivers hear
                // that recording has ended.
                Shortcut::save(defaults_, appSignals_, decision.shortcut);
                current_ = decision.shortcut;
                stopRecording();
            }
            return true;
        }
        // Releases are swallowed like presses, so the button never handles half of a keystroke.
        case QEvent::KeyRelease:
            return true;
        default:
            return QWidget::eventFilter(watched, event);
    }
}

// A hidden control can't show that it is recording, so it must not go on holding the keys and the
// hot key.
void ShortcutRecorder::hideEvent(QHideEvent* event) {
    stopRecording();
    QWidget::hideEvent(event);
}

void ShortcutRecorder::setPurpose(const QString& purpose) {
    purpose_ = purpose;
    refresh();
}

void ShortcutRecorder::refresh() {
    if (recording_) {
        record_->setText(QStringLiteral("Press keys…"));
    } else if (!current_) {
        record_->setText(QStringLiteral("Not set"));
    } else {
        record_->setText(current_->display(layout_));
    }
    // With a purpose this reads like "Open the panel from anywhere: Not set". Without one the name
    // is empty, and Qt lets screen readers fall back to the button's text.
    record_->setAccessibleName(
        purpose_.isEmpty() ? QString() : purpose_ + QStringLiteral(": ") + record_->text());
    // Starts from the widget's own palette each time, so the highlight disappears after recording
    // without being undone.
    QPalette tint = palette();
    if (recording_) {
        tint.setColor(QPalette::Button, palette().color(QPalette::Highlight));
        tint.setColor(QPalette::ButtonText, palette().color(QPalette::HighlightedText));
    }
    record_->setPalette(tint);
    // The default shortcut shows only the turn-off button, another shortcut shows both, and no
    // shortcut shows only Reset. While recording, both are hidden.
    turnOff_->setVisible(!recording_ && current_.has_value());
    reset_->setVisible(!recording_ && current_ != Shortcut{});
}
