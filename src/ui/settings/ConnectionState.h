#pragma once

#include <QString>

// A tool's connection as the settings window shows it. `connected` carries where the numbers
// come from and `problem` the message for the user; the others carry nothing. `paused` is what
// the card's pill shows for a tool the user paused: its login is fine, it is just not read.
struct ConnectionState {
    enum class Kind { connected, problem, notConnected, comingSoon, hidden, paused };

    Kind kind = Kind::notConnected;
    QString text;

    static ConnectionState connected(QString via) { return {Kind::connected, std::move(via)}; }
    static ConnectionState problem(QString message) { return {Kind::problem, std::move(message)}; }
    static ConnectionState notConnected() { return {Kind::notConnected, {}}; }
    static ConnectionState comingSoon() { return {Kind::comingSoon, {}}; }
    static ConnectionState hidden() { return {Kind::hidden, {}}; }
    static ConnectionState paused() { return {Kind::paused, {}}; }

    bool isConnected() const { return kind == Kind::connected; }

    friend bool operator==(const ConnectionState&, const ConnectionState&) = default;
};
