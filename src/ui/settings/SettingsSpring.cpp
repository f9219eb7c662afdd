/*
 * Turns the two spring constants into a curve and a duration, and runs named animations with them,
 * at most one running per parent and name.
 */
#include "ui/settings/SettingsSpring.h"

#include "ui/kit/Motion.h"

#include <QVariantAnimation>

namespace SettingsSpring {

QEasingCurve curve() {
    return Motion::spring(kResponse, kDamping);
}

int durationMs() {
    static const int ms = Motion::springMs(kResponse, kDamping);
    return ms;
}

QVariantAnimation* animate(QObject* parent, const char* name, double from, double to,
                           std::function<void(double)> step) {
    const QString objectName = QStringLiteral("settingsSpring:") + QLatin1String(name);
    for (QVariantAnimation* running :
         parent->findChildren<QVariantAnimation*>(objectName, Qt::FindDirectChildrenOnly)) {
        // Stopping midway doesn't emit finished, so the old animation never jumps to its own end
        // value. The new one starts at `from`, so the caller must pass the value now shown.
        running->stop();
        running->deleteLater();
    }
    QVariantAnimation* animation = Motion::animation(parent, from, to, durationMs(), curve());
    animation->setObjectName(objectName);
    QObject::connect(animation, &QVariantAnimation::valueChanged, parent,
                     [step](const QVariant& value) { step(value.toDouble()); });
    QObject::connect(animation, &QVariantAnimation::finished, parent, [step, to] { step(to); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

}  // namespace SettingsSpring
