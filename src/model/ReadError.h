#pragma once

#include <QString>

// A reader's failure as the store needs it: the user-facing text, plus the two kinds the refresh
// treats specially. Each reader keeps its own error enum and turns it into one of these.
struct ReadError {
    enum class Kind {
        notLoggedIn,  // the website or sign-in says the user is not logged in
        noLogin,      // Claude Code has no stored login at all
        other,
    };
    Kind kind = Kind::other;
    QString text;  // the short sentence the user sees

    static ReadError notLoggedIn(QString text) { return {Kind::notLoggedIn, std::move(text)}; }
    static ReadError other(QString text) { return {Kind::other, std::move(text)}; }
};
