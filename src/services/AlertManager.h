#pragma once

#include "services/AlertService.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>

class Clock;
class Defaults;
class Notifier;

// Turns every refresh into notifications: a bar crossing the warning or the critical level, a
// window that reset after heavy use, and thirty minutes before a session window resets. Each
// level is announced once per limit window; what was announced is kept per bar under
// "alertState" in the standard suite (base key "<tool id>|<bar id>" with the suffixes "|window",
// "|level" and "|pct"), so a restart announces nothing twice.
//
// Settings: "alertWarnLevel" and "alertCriticalLevel" (percent used; unset, 0 or less counts as
// 80 and 90), and the switches "alertAt80", "alertAt90", "alertOnReset", "alertResetSoon" and
// "alertSound" (absent counts as on). A level crossed while its switch is off is still recorded,
// so turning the switch on later announces nothing for it.
//
// The reset-soon notices wait on the clock, one per tool at most; every evaluation replaces or
// removes them. They live in this process: the first evaluation after a start schedules them
// again.
class AlertManager final : public QObject, public AlertService {
    Q_OBJECT
public:
    inline static const QString kStateKey = QStringLiteral("alertState");
    inline static const QString kResetSoonPrefix = QStringLiteral("resetSoon-");
    // The levels while none is set.
    static constexpr double kDefaultWarnLevel = 80;
    static constexpr double kDefaultCriticalLevel = 90;

    AlertManager(Defaults& defaults, Clock& clock, Notifier& notifier, QObject* parent = nullptr);
    ~AlertManager() override;

    // Writes true under each alert switch that has no stored value; a stored choice stays.
    void registerDefaults() override;
    void applyAuthorization(bool granted) override;
    // There is nothing to grant on this desktop: the answer is whether a notification server
    // runs or can be started.
    void requestAuthorization() override;
    void evaluate(const QList<ProviderReport>& reports) override;

    // Asks again whether notifications can be shown (the Alerts page does, each time it shows).
    void refreshPermission() { requestAuthorization(); }
    bool permissionDenied() const { return denied_; }

    // The identifiers ("resetSoon-" + tool id) of the reset-soon notices now waiting.
    QStringList pendingResetSoon() const;

signals:
    void permissionDeniedChanged(bool denied);

private:
    void post(const QString& title, const QString& body);
    void scheduleResetSoon(const QList<ProviderReport>& reports);
    bool enabled(const QString& key) const;
    double level(const QString& key, double fallback) const;
    QMap<QString, double> loadState() const;
    QCoro::Task<> askNotifier();

    Defaults& defaults_;
    Clock& clock_;
    Notifier& notifier_;
    bool denied_ = false;
    // One context per waiting notice: dropping it cancels the notice's timer.
    std::map<QString, std::unique_ptr<QObject>> resetSoon_;
};
