/*
 * Turns three desktop settings into one yes-or-no answer about reduced motion. The constructor
 * subscribes to the portal's change signal and sends three asynchronous reads; replies and signals
 * both end in take(), which files the parsed answer under its source and then calls decide(). That
 * picks the first source with an answer, in the order portal, GNOME, KDE, and signals only when
 * the result differs from the last one. Since each arrival decides afresh, the replies may come in
 * any order.
 */
#include "ui/kit/ReducedMotion.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

struct Setting {
    QString group;
    QString key;
};

const Setting kPortal{QStringLiteral("org.freedesktop.appearance"),
                      QStringLiteral("reduced-motion")};
const Setting kGnome{QStringLiteral("org.gnome.desktop.interface"),
                     QStringLiteral("enable-animations")};
const Setting kKde{QStringLiteral("org.kde.kdeglobals.KDE"),
                   QStringLiteral("AnimationDurationFactor")};

// Peels up to three layers of QDBusVariant. A value wrapped more deeply comes out still wrapped,
// and the type checks in fromSetting() then refuse it.
QVariant unwrap(const QVariant& value) {
    QVariant inner = value;
    for (int depth = 0; depth < 3 && inner.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth) {
        inner = qvariant_cast<QDBusVariant>(inner).variant();
    }
    return inner;
}

// Checks the stored type rather than whether a conversion would work: QVariant would turn a bool
// true into 1, which would pass for a real portal answer.
bool isNumber(const QVariant& value) {
    switch (value.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return true;
        default:
            return false;
    }
}

}  // namespace

ReducedMotion::ReducedMotion(QDBusConnection bus, QObject* parent) : QObject(parent) {
    if (!bus.isConnected()) {
        return;
    }
    // The slot's argument types are looked up by name, and QDBusVariant has no name until
    // registered: without this the changes are dropped unless someone registered it earlier.
    qRegisterMetaType<QDBusVariant>();
    // Subscribes before reading, so a change made while the reads are under way is not missed.
    if (!bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                     SLOT(onSettingChanged(QString, QString, QDBusVariant)))) {
        qWarning("Can't follow the desktop's motion setting: %s",
                 qPrintable(bus.lastError().message()));
    }
    for (const Setting& setting : {kPortal, kGnome, kKde}) {
        QDBusMessage read =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
        read << setting.group << setting.key;
        // The watcher is a child of this object, so a call still pending when the object goes away
        // takes its handler with it.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
        connect(
            watcher, &QDBusPendingCallWatcher::finished, this,
            [this, setting](QDBusPendingCallWatcher* call) {
                const QDBusMessage reply = call->reply();
                // An error reply leaves that source without an answer, and decide() moves on to
                // the next one.
                if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                    take(setting.group, setting.key, reply.arguments().constFirst());
                }
                // Deleted later, not at once, because the watcher is still emitting the signal
                // that runs this handler.
                call->deleteLater();
            });
    }
}

std::optional<bool> ReducedMotion::fromSetting(const QString& group, const QString& key,
                                               const QVariant& value) {
    const QVariant inner = unwrap(value);
    if (group == kPortal.group && key == kPortal.key) {
        // 0: no preference, 1: reduced.
        return isNumber(inner) ? std::optional<bool>(inner.toLongLong() == 1) : std::nullopt;
    }
    if (group == kGnome.group && key == kGnome.key) {
        // The sense is inverted: animations enabled means no reduction, so true gives false.
        return inner.metaType().id() == QMetaType::Bool ? std::optional<bool>(!inner.toBool())
                                                        : std::nullopt;
    }
    if (group == kKde.group && key == kKde.key) {
        if (isNumber(inner)) {
            return inner.toDouble() == 0;
        }
        // kdeglobals values come as text.
        if (inner.metaType().id() == QMetaType::QString) {
            bool ok = false;
            // "0" gives true and "0.5" gives false; text that is not a number gives nothing.
            const double factor = inner.toString().toDouble(&ok);
            return ok ? std::optional<bool>(factor == 0) : std::nullopt;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

void ReducedMotion::onSettingChanged(const QString& group, const QString& key,
                                     const QDBusVariant& value) {
    take(group, key, value.variant());
}

void ReducedMotion::take(const QString& group, const QString& key, const QVariant& value) {
    // An unusable value is stored too, as no answer: it clears what the source said before and
    // lets a lower source decide.
    const std::optional<bool> says = fromSetting(group, key, value);
    if (group == kPortal.group && key == kPortal.key) {
        portal_ = says;
    } else if (group == kGnome.group && key == kGnome.key) {
        gnome_ = says;
    } else if (group == kKde.group && key == kKde.key) {
        kde_ = says;
    } else {
        // The signal also reports settings unrelated to motion; they leave the state alone.
        return;
    }
    decide();
}

void ReducedMotion::decide() {
    // Tests whether a source has answered, not what it said: a portal answer of false wins over a
    // true from GNOME.
    const bool reduced = portal_ ? *portal_ : gnome_ ? *gnome_ : kde_ ? *kde_ : false;
    if (reduced == reduced_) {
        return;
    }
    // Stored before the signal, so a slot that calls reduced() reads the new value.
    reduced_ = reduced;
    emit reducedChanged(reduced);
}
