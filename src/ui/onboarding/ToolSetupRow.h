#pragma once

#include "model/LimitBar.h"
#include "model/ProviderReport.h"
#include "model/SettingsEnums.h"
#include "model/ToolInfo.h"

#include "ui/onboarding/RoundedBox.h"
#include "ui/settings/BrowserWait.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AntigravityGoogle;
class AppSignals;
class QLabel;
class QStackedWidget;
class UsageStore;
struct Environment;

// One tool on the welcome window's connection step: whether it delivers numbers, whether it was
// found on this computer, and the button that starts the right sign-in. It keeps no state of its
// own: everything is read again from the store and the Google sign-in whenever they change. (A
// Google sign-in that finishes makes the application read again, wherever it was started.)
class ToolSetupRow : public RoundedBox {
    Q_OBJECT
public:
    // Starts a tool's sign-in; the completion runs on the main thread once it has succeeded.
    using StartLogin = std::function<void(const QString& toolId, std::function<void()> done)>;

    // `waiting`: "Waiting for the browser…" with Cancel, while the tool's sign-in waits;
    // `none`: nothing to do here (Antigravity where its numbers aren't read).
    enum class Trailing { ring, waiting, googleLogIn, claudeChoice, logIn, none };

    // What the row's line and button depend on, gathered from the store and the sign-ins.
    struct Situation {
        QString toolId;
        bool detected = false;
        std::optional<LimitBar> sessionBar;
        std::optional<QString> via;
        ClaudeSource claudeSource = ClaudeSource::automatic;
        // The tool's sign-in (Google's for "gemini") waits for the browser.
        bool waiting = false;
        std::optional<QString> antigravityVia;  // the stored "antigravityVia"
        QString googleFailure;                  // why the last Google sign-in failed
        // The store reads the tool at all: Antigravity only when it was installed at the start,
        // so a Google sign-in is offered only then.
        bool read = true;
    };

    static inline const QString kAntigravityViaKey = QStringLiteral("antigravityVia");

    // Whether the tool is on this computer: ".claude" or ".codex" (any kind of entry) in the
    // home folder, Antigravity's traces for "gemini"; nothing on a simulated fresh install.
    static bool isInstalled(const QString& toolId, const Environment& env);
    // The bar named "five_hour" or "primary", else the first one; nothing without bars.
    static std::optional<LimitBar> sessionBar(const std::optional<ProviderReport>& report);
    static QString statusText(const Situation& situation);
    // Whether the status line says why a sign-in failed.
    static bool showsFailure(const Situation& situation);
    static Trailing trailing(const Situation& situation);
    // The ring's text: the whole percent used, "–%" when the value has none.
    static QString percentText(double percent);

    static Situation situation(const QString& toolId, const UsageStore& store, bool detected,
                               const AntigravityGoogle* google, const SignInWait& wait);

    // `google` and `appSignals` may be absent (no Google sign-in here; nobody announces one).
    ToolSetupRow(const ToolInfo& tool, UsageStore& store, bool detected, AntigravityGoogle* google,
                 AppSignals* appSignals, StartLogin startLogin, SignInWait wait = {},
                 QWidget* parent = nullptr);

    QString statusLine() const;
    Trailing shownTrailing() const { return shown_; }

    void startLogin();
    void useClaudeCodeLogin();
    // Ends the wait of the tool's sign-in.
    void cancelLogin();

private:
    void rebuild();

    ToolInfo tool_;
    QPointer<UsageStore> store_;
    bool detected_;
    QPointer<AntigravityGoogle> google_;
    StartLogin startLogin_;
    SignInWait wait_;
    QLabel* status_ = nullptr;
    QStackedWidget* trailing_ = nullptr;
    class SessionRing* ring_ = nullptr;
    Trailing shown_ = Trailing::logIn;
};
