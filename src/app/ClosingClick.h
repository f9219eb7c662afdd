#pragma once

#include <QDateTime>
#include <QObject>
#include <QPoint>

#include <memory>
#include <optional>

class Clock;
class X11PressWatch;

// The click that closed the panel, as the tray tells of it afterwards. The open panel closes on a
// press anywhere outside it, the tray item included, and the host activates the item for that
// same click later: on the button's release (xfce4-panel, Plasma), however long it was held and
// however late a busy host gets to it, or on the second press of a double click (GNOME). That
// activation must not open the panel again; one that comes with a new click must.
//
// Where the X server tells of presses, a press the host cannot count with the closing one ends
// it: the next activation is a new click's. Elsewhere (Wayland) nothing tells the clicks apart,
// and only an activation that comes right after the closing is taken for its click.
class ClosingClick final : public QObject {
    Q_OBJECT
public:
    // How soon after a closing without a known press an activation is taken for its click.
    static constexpr double kUnknownPressSeconds = 0.3;

    explicit ClosingClick(Clock& clock, QObject* parent = nullptr);
    ~ClosingClick() override;

    // The panel closed because the user went elsewhere: by a press at `press` (logical pixels),
    // as the X server told of it, or by the focus moving.
    void panelClosed(std::optional<QPoint> press);
    // The panel opened: whatever closed it before is over.
    void panelOpened();
    // Asked as the tray item is activated: whether the activation belongs to the click that
    // closed the panel (and must not open it again). Either way, no later one does.
    bool claim();

private:
    void pressed(QPoint where);
    void forget();

    Clock& clock_;
    std::unique_ptr<X11PressWatch> watch_;
    std::optional<QDateTime> closedAt_;
    // Where the press that closed the panel was, while its activation may still come.
    std::optional<QPoint> press_;
};
