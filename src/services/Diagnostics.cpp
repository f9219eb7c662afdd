/*
 * Sorts the error text of a failed read into one of five failure kinds and gives each kind its
 * stored word. The text is lowercased and searched for fixed fragments in a set order, so an
 * earlier group wins over a later one.
 */
#include "services/Diagnostics.h"

Diagnostics::FailureKind Diagnostics::errorKind(const std::optional<QString>& text,
                                                bool loginFailure) {
    // The caller's flag outranks the text, which is then not looked at.
    if (loginFailure) {
        return FailureKind::login;
    }
    const QString lower = text.value_or(QString()).toLower();
    const auto any = [&lower](std::initializer_list<const char*> words) {
        for (const char* word : words) {
            if (lower.contains(QLatin1String(word))) {
                return true;
            }
        }
        return false;
    };
    // "Captcha timed out" holds words of two groups and becomes timeout, because this test comes
    // before the one for "captcha".
    if (any({"too long", "timed out", "offline", "connection"})) {
        return FailureKind::timeout;
    }
    if (any({"wait", "429", "rate"})) {
        return FailureKind::rate;
    }
    if (any({"verify", "human", "captcha", "not open", "isn't running", "not running"})) {
        return FailureKind::check;
    }
    // No fragment matched; an absent or empty text ends here too.
    return FailureKind::changed;
}

QString Diagnostics::word(FailureKind kind) {
    switch (kind) {
        case FailureKind::login: return QStringLiteral("login");
        case FailureKind::rate: return QStringLiteral("rate");
        case FailureKind::check: return QStringLiteral("check");
        case FailureKind::timeout: return QStringLiteral("timeout");
        case FailureKind::changed: return QStringLiteral("changed");
    }
    return {};
}
