#include "platform/linux/SessionGlobalShortcut.h"

#include "platform/linux/PortalGlobalShortcut.h"
#include "platform/linux/X11GlobalShortcut.h"

#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <QPointer>

#include <qcoro/qcorodbuspendingcall.h>

namespace {

Q_LOGGING_CATEGORY(lcSession, "meterwick.shortcut")

}  // namespace

SessionGlobalShortcut::SessionGlobalShortcut(QDBusConnection bus, const Clock& clock,
                                             X11Factory x11, QObject* parent)
    : GlobalShortcut(parent), bus_(std::move(bus)), clock_(clock), x11_(std::move(x11)) {
    if (!x11_) {
        x11_ = [] {
            return std::unique_ptr<GlobalShortcut>(X11GlobalShortcut::create());
        };
    }
    if (waylandSession(qEnvironmentVariable("XDG_SESSION_TYPE"),
                       qEnvironmentVariable("WAYLAND_DISPLAY"))) {
        choosePortal();
        return;
    }
    std::unique_ptr<GlobalShortcut> grab = x11_();
    const Backend backend = grab ? Backend::x11 : Backend::none;
    use(backend, std::move(grab));
}

SessionGlobalShortcut::~SessionGlobalShortcut() = default;

bool SessionGlobalShortcut::waylandSession(const QString& sessionType,
                                           const QString& waylandDisplay) {
    if (sessionType == QLatin1String("wayland")) {
        return true;
    }
    if (sessionType == QLatin1String("x11")) {
        return false;
    }
    return !waylandDisplay.isEmpty();
}

void SessionGlobalShortcut::bind(const std::optional<KeyChord>& chord) {
    wanted_ = chord;
    if (shortcut_) {
        shortcut_->bind(chord);
    }
}

std::optional<bool> SessionGlobalShortcut::available() const {
    if (backend_ == Backend::deciding) {
        return std::nullopt;
    }
    return backend_ != Backend::none;
}

QCoro::Task<> SessionGlobalShortcut::choosePortal() {
    QPointer<SessionGlobalShortcut> self(this);
    bool portal = false;
    if (bus_.isConnected()) {
        // The portal answers for the interfaces its desktop implements, and refuses the rest.
        QDBusMessage ask = QDBusMessage::createMethodCall(
            PortalGlobalShortcut::kService, PortalGlobalShortcut::kPath,
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        ask << PortalGlobalShortcut::kInterface << QStringLiteral("version");
        const QDBusPendingReply<QDBusVariant> reply = co_await bus_.asyncCall(ask);
        if (!self) {
            co_return;
        }
        portal = !reply.isError();
    }
    if (portal) {
        use(Backend::portal, std::make_unique<PortalGlobalShortcut>(bus_, clock_));
        co_return;
    }
    // An X11 grab through Xwayland would be a shortcut that does nothing while a Wayland window
    // has the focus: no shortcut is better than one that works by chance.
    qCInfo(lcSession) << "the desktop portal offers no global shortcuts";
    use(Backend::none, nullptr);
}

void SessionGlobalShortcut::use(Backend backend, std::unique_ptr<GlobalShortcut> shortcut) {
    backend_ = backend;
    shortcut_ = std::move(shortcut);
    if (shortcut_) {
        connect(shortcut_.get(), &GlobalShortcut::activated, this, &GlobalShortcut::activated);
        connect(shortcut_.get(), &GlobalShortcut::refusalChanged, this,
                [this] { setRefusal(shortcut_->refusal()); });
        if (wanted_) {
            shortcut_->bind(wanted_);
        }
    }
    emit availabilityChanged();
}
