/*
 * Builds a row that tells how one tool is connected and offers the matching action. situation
 * gathers the inputs into one plain value, and statusText, showsFailure and trailing derive the
 * line and the control from that value alone. rebuild applies the results to the widgets; it runs
 * once at construction and again on signals from the store, the Google sign-in and the
 * application. The buttons only start or cancel something and leave the display alone, which
 * follows when those signals arrive.
 */
#include "ui/onboarding/ToolSetupRow.h"

#include "model/SiteLabels.h"
#include "platform/AppSignals.h"
#include "platform/Defaults.h"
#include "platform/Environment.h"
#include "readers/antigravity/AntigravityGoogle.h"
#include "readers/antigravity/AntigravityInstallation.h"
#include "store/UsageStore.h"
#include "ui/kit/BusyIndicator.h"
#include "ui/kit/KitColors.h"
#include "ui/kit/RingView.h"
#include "ui/kit/TextTint.h"
#include "ui/kit/ToolIcon.h"
#include "ui/onboarding/SessionRing.h"
#include "ui/onboarding/WelcomeButtons.h"
#include "ui/settings/SettingsButton.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString kConnected = QStringLiteral("Connected · ");

}  // namespace

// A simulated fresh install answers no before the disk is looked at, and an id that is not handled
// here counts as not installed.
bool ToolSetupRow::isInstalled(const QString& toolId, const Environment& env) {
    if (env.simulateFreshInstall) {
        return false;
    }
    // Only whether something stands there: a file of that name counts as well as a folder.
    const auto existsInHome = [&](const QString& name) {
        const QFileInfo entry(env.home + QLatin1Char('/') + name);
        // exists follows a symbolic link and is false when its target is gone; the second test
        // lets such a link count too.
        return entry.exists() || entry.isSymLink();
    };
    if (toolId == ToolIds::claude) {
        return existsInHome(QStringLiteral(".claude"));
    }
    if (toolId == ToolIds::codex) {
        return existsInHome(QStringLiteral(".codex"));
    }
    if (toolId == ToolIds::gemini) {
        return isAntigravityInstalled(env);
    }
    return false;
}

std::optional<LimitBar> ToolSetupRow::sessionBar(const std::optional<ProviderReport>& report) {
    if (!report || report->limits.isEmpty()) {
        return std::nullopt;
    }
    // The report's order decides if both ids occur. With "weekly" before "five_hour" the second
    // bar is returned; with "weekly" alone, that one.
    for (const LimitBar& bar : report->limits) {
        if (bar.id == QLatin1String("five_hour") || bar.id == QLatin1String("primary")) {
            return bar;
        }
    }
    return report->limits.first();
}

bool ToolSetupRow::showsFailure(const Situation& s) {
    // A bar or a running sign-in takes precedence, so an old failure text disappears as soon as a
    // new attempt waits for the browser.
    return s.toolId == ToolIds::gemini && !s.sessionBar && !s.waiting && !s.googleFailure.isEmpty();
}

QString ToolSetupRow::statusText(const Situation& s) {
    if (showsFailure(s)) {
        return s.googleFailure;
    }
    if (s.toolId == ToolIds::gemini) {
        // Numbers outweigh the read flag: with a bar the row says connected even if the store does
        // not read the tool.
        if (!s.sessionBar && !s.read) {
            return QStringLiteral(
                "Not found on this computer — install Antigravity, then start Meterwick again.");
        }
        if (!s.sessionBar) {
            return QStringLiteral("Log in with Google");
        }
        // Any other stored value, and a missing one, reads as the Antigravity app, since an empty
        // optional never equals the string.
        return kConnected + (s.antigravityVia == QLatin1String("your Google account")
                                 ? QStringLiteral("Google account")
                                 : QStringLiteral("Antigravity app"));
    }
    // Both are needed: a known source without a bar yet falls through to the hints below, so the
    // row does not claim a connection before there are numbers.
    if (s.via && s.sessionBar) {
        return kConnected + *s.via;
    }
    if (s.toolId == ToolIds::codex && s.detected) {
        return QStringLiteral("Found Codex — reading from the Codex app. Website login optional.");
    }
    if (s.toolId == ToolIds::claude && s.detected) {
        return QStringLiteral(
                   "Found Claude Code — use its login (no website needed, updates every 5 min) "
                   "or log in with %1 (every minute).")
            .arg(SiteLabels::claude);
    }
    if (const std::optional<QString> site = SiteLabels::forTool(s.toolId)) {
        return QStringLiteral("Log in with ") + *site;
    }
    // A tool without a site label gets an empty line.
    return {};
}

// The order of the tests is the precedence. A tool with a bar shows the ring even while a sign-in
// waits, and a waiting one shows Cancel rather than a second login button.
ToolSetupRow::Trailing ToolSetupRow::trailing(const Situation& s) {
    if (s.sessionBar) {
        return Trailing::ring;
    }
    if (s.waiting) {
        return Trailing::waiting;
    }
    if (s.toolId == ToolIds::gemini) {
        return s.read ? Trailing::googleLogIn : Trailing::none;
    }
    // The two-way choice appears only while the source is the website, because its first button
    // does nothing but switch the source to automatic. Under any other source the plain login
    // button remains.
    if (s.toolId == ToolIds::claude && s.detected && s.claudeSource == ClaudeSource::website) {
        return Trailing::claudeChoice;
    }
    return Trailing::logIn;
}

QString ToolSetupRow::percentText(double percent) {
    return LimitBar::percentText(percent, false);
}

ToolSetupRow::Situation ToolSetupRow::situation(const QString& toolId, const UsageStore& store,
                                                bool detected, const AntigravityGoogle* google,
                                                const SignInWait& wait) {
    Situation s;
    s.toolId = toolId;
    s.detected = detected;
    s.sessionBar = sessionBar(store.report(toolId));
    s.via = store.via(toolId);
    s.claudeSource = store.claudeSource();
    const bool google_tool = toolId == ToolIds::gemini;
    // The Google tool asks the sign-in object, and without one it is never waiting; the other
    // tools ask the wait passed in.
    s.waiting = google_tool ? google && google->signingIn() : wait.waits(toolId);
    s.antigravityVia = store.environment().defaults.string(kAntigravityViaKey);
    s.read = store.reads(toolId);
    if (google_tool && google) {
        s.googleFailure = google->failure();
    }
    return s;
}

ToolSetupRow::ToolSetupRow(const ToolInfo& tool, UsageStore& store, bool detected,
                           AntigravityGoogle* google, AppSignals* appSignals, StartLogin startLogin,
                           SignInWait wait, QWidget* parent)
    : RoundedBox(10, faint(0.06), parent),
      tool_(tool),
      store_(&store),
      detected_(detected),
      google_(google),
      startLogin_(std::move(startLogin)),
      wait_(std::move(wait)) {
    setObjectName(QStringLiteral("toolSetupRow-") + tool.id);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(12);
    row->addWidget(new ToolIcon(tool, 34, this));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new QLabel(tool.name, this);
    name->setTextFormat(Qt::PlainText);
    QFont headline = name->font();
    headline.setBold(true);
    name->setFont(headline);
    texts->addWidget(name);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    // The via text comes from the readers and, through them, from outside.
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    status_->setForegroundRole(QPalette::PlaceholderText);
    // A failure is said here, where the sign-in was started, in the red that reads in either look.
    TextTint::apply(status_, KitColors::readableText(KitColors::statusRed));
    texts->addWidget(status_);
    row->addLayout(texts, 1);

    // The pages must be added in the order of the Trailing values, because rebuild uses the value
    // as the page index: ring 0, waiting 1, googleLogIn 2, claudeChoice 3, logIn 4, none 5. A new
    // value needs a page at the same position.
    trailing_ = new QStackedWidget(this);
    ring_ = new SessionRing(trailing_);
    trailing_->addWidget(ring_);

    auto* waiting = new BrowserWait(trailing_);
    connect(waiting, &BrowserWait::cancelled, this, &ToolSetupRow::cancelLogin);
    trailing_->addWidget(waiting);

    auto* google_login = new QPushButton(QStringLiteral("Log in"), trailing_);
    google_login->setObjectName(QStringLiteral("googleLogIn"));
    // Every tool's button says "Log in": its help, as on the Tools page, says where to.
    google_login->setToolTip(QStringLiteral("Log in with Google"));
    SettingsButton::setProminent(google_login, true);
    connect(google_login, &QPushButton::clicked, this, [this] {
        // The pointer is null when no Google sign-in was given or it has been destroyed since; the
        // click then does nothing.
        if (google_) {
            google_->signIn();
        }
    });
    trailing_->addWidget(google_login);

    auto* choice = new QWidget(trailing_);
    auto* choiceColumn = new QVBoxLayout(choice);
    choiceColumn->setContentsMargins(0, 0, 0, 0);
    choiceColumn->setSpacing(6);
    auto* useClaudeCode = new QPushButton(QStringLiteral("Use Claude Code login"), choice);
    useClaudeCode->setObjectName(QStringLiteral("useClaudeCodeLogin"));
    SettingsButton::setProminent(useClaudeCode, true);
    connect(useClaudeCode, &QPushButton::clicked, this, &ToolSetupRow::useClaudeCodeLogin);
    choiceColumn->addWidget(useClaudeCode, 0, Qt::AlignRight);
    auto* website = new QPushButton(QStringLiteral("Log in with ") + SiteLabels::claude, choice);
    website->setObjectName(QStringLiteral("websiteLogIn"));
    WelcomeButtons::makeLink(website);
    connect(website, &QPushButton::clicked, this, &ToolSetupRow::startLogin);
    choiceColumn->addWidget(website, 0, Qt::AlignRight);
    trailing_->addWidget(choice);

    auto* login = new QPushButton(QStringLiteral("Log in"), trailing_);
    login->setObjectName(QStringLiteral("logIn"));
    if (const std::optional<QString> site = SiteLabels::forTool(tool.id)) {
        login->setToolTip(QStringLiteral("Log in with ") + *site);
    }
    SettingsButton::setProminent(login, true);
    connect(login, &QPushButton::clicked, this, &ToolSetupRow::startLogin);
    trailing_->addWidget(login);
    trailing_->addWidget(new QWidget(trailing_));  // none
    row->addWidget(trailing_, 0, Qt::AlignVCenter);

    connect(&store, &UsageStore::changed, this, &ToolSetupRow::rebuild);
    if (google_) {
        connect(google_, &AntigravityGoogle::signingInChanged, this, &ToolSetupRow::rebuild);
        connect(google_, &AntigravityGoogle::connectedChanged, this, &ToolSetupRow::rebuild);
        connect(google_, &AntigravityGoogle::failureChanged, this, &ToolSetupRow::rebuild);
    }
    if (appSignals) {
        connect(appSignals, &AppSignals::signInWaitingChanged, this, [this](const QString& toolId) {
            // The signal carries the id of the tool concerned, so a row ignores the sign-ins of
            // the others.
            if (toolId == tool_.id) {
                rebuild();
            }
        });
    }
    // The signals report later changes only, so the first state has to be fetched here, after all
    // the widgets that rebuild touches exist.
    rebuild();
}

QString ToolSetupRow::statusLine() const {
    return status_->text();
}

void ToolSetupRow::rebuild() {
    // The pointer turns null when the store is destroyed; the row then keeps what it last showed.
    if (!store_) {
        return;
    }
    // One snapshot for the text, the colour and the control, so that the three agree with each
    // other.
    const Situation s = situation(tool_.id, *store_, detected_, google_, wait_);
    status_->setText(statusText(s));
    status_->setForegroundRole(showsFailure(s) ? QPalette::WindowText : QPalette::PlaceholderText);
    shown_ = trailing(s);
    if (s.sessionBar) {
        ring_->setPercent(s.sessionBar->percent);
    } else {
        ring_->clear();
    }
    trailing_->setCurrentIndex(static_cast<int>(shown_));
    // A stacked widget would ask for room for its largest page; fixing the size to the current
    // page gives the text the rest of the row. The empty page has the size hint (-1, -1), which
    // expandedTo raises to (0, 0).
    trailing_->setFixedSize(trailing_->currentWidget()->sizeHint().expandedTo(QSize(0, 0)));
}

void ToolSetupRow::startLogin() {
    if (!startLogin_) {
        return;
    }
    // The sign-in outlives the row and even the window; it reaches the store while that lives.
    QPointer<UsageStore> store = store_;
    // Copied so that the completion holds nothing of this row: it captures the id and a guarded
    // store pointer, not the row itself. If the store is gone by then, the completion does
    // nothing.
    const QString toolId = tool_.id;
    startLogin_(toolId, [store, toolId] {
        if (store) {
            store->onWebLoginFinished(toolId);
        }
    });
}

void ToolSetupRow::cancelLogin() {
    // The Google sign-in is ended through its own object, any other through the callback given at
    // construction. If the one needed is absent, Cancel has no effect.
    if (tool_.id == ToolIds::gemini) {
        if (google_) {
            google_->cancelSignIn();
        }
    } else if (wait_.cancel) {
        wait_.cancel(tool_.id);
    }
}

void ToolSetupRow::useClaudeCodeLogin() {
    if (store_) {
        store_->setClaudeSource(ClaudeSource::automatic);
    }
}
