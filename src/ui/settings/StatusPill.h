#pragma once

#include "ui/settings/ConnectionState.h"

#include <QWidget>

// The small capsule naming a tool's connection state: a coloured dot and a word. The texts that
// `connected` and `problem` carry are not shown here.
class StatusPill : public QWidget {
    Q_OBJECT
public:
    explicit StatusPill(const ConnectionState& state = {}, QWidget* parent = nullptr);

    void setState(const ConnectionState& state);
    const ConnectionState& state() const { return state_; }

    // "Connected", "Needs attention", "Not connected", "Coming soon", "Hidden" or "Paused".
    static QString text(ConnectionState::Kind kind);
    // Whether the pill takes the secondary look (no colour of its own).
    static bool isSecondary(ConnectionState::Kind kind);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour() const;

    ConnectionState state_;
};
