#include "ui/settings/ViewSetting.h"

#include "platform/Environment.h"
#include "ui/settings/SegmentedPicker.h"
#include "ui/settings/SettingsSwitch.h"

#include <QComboBox>
#include <QPointer>

namespace ViewBinding {

namespace {

// The value a control shows for the setting: a value that is none of the choices shows as the
// default.
QString shown(const TextSetting& setting, const QStringList& values) {
    const QString value = setting.value();
    return values.contains(value) ? value : setting.fallback();
}

// What a choice of item `index` does: writes its value and tells the page, unless it is the value
// already shown; then the control shows what the setting holds, should the page have kept another
// (unless the page's answer has taken the control away).
template <typename Control>
std::function<void(int)> choice(Control* control, const TextSetting& setting,
                                const QStringList& values,
                                std::function<void(const QString&)> changed) {
    return [control = QPointer<Control>(control), setting, values,
            changed = std::move(changed)](int index) {
        if (index >= 0 && index < values.size() && values[index] != shown(setting, values)) {
            setting.set(values[index]);
            if (changed) {
                changed(values[index]);
            }
        }
        if (control) {
            control->setCurrentIndex(int(values.indexOf(shown(setting, values))));
        }
    };
}

}  // namespace

BoolSetting dashShowLeftStorage(Environment& env, bool fallback) {
    return BoolSetting(env.groupDefaults, QStringLiteral("dashShowLeft"), fallback);
}

void bind(SettingsSwitch* control, const BoolSetting& setting, std::function<void(bool)> changed) {
    control->setChecked(setting.value());
    QObject::connect(control, &QAbstractButton::clicked, control,
                     [setting, changed = std::move(changed)](bool on) {
                         setting.set(on);
                         if (changed) {
                             changed(on);
                         }
                     });
}

void bind(SegmentedPicker* control, const TextSetting& setting, const QStringList& values,
          std::function<void(const QString&)> changed) {
    control->setCurrentIndex(int(values.indexOf(shown(setting, values))));
    QObject::connect(control, &SegmentedPicker::activated, control,
                     choice(control, setting, values, std::move(changed)));
}

void bind(SegmentedPicker* control, const BoolSetting& setting, std::function<void(bool)> changed) {
    control->setCurrentIndex(setting.value() ? 1 : 0);
    QObject::connect(control, &SegmentedPicker::activated, control,
                     [control = QPointer<SegmentedPicker>(control), setting,
                      changed = std::move(changed)](int index) {
                         const bool on = index == 1;
                         if (on != setting.value()) {
                             setting.set(on);
                             if (changed) {
                                 changed(on);
                             }
                         }
                         if (control) {
                             control->setCurrentIndex(setting.value() ? 1 : 0);
                         }
                     });
}

void bind(QComboBox* control, const TextSetting& setting, const QStringList& values,
          std::function<void(const QString&)> changed) {
    control->setCurrentIndex(int(values.indexOf(shown(setting, values))));
    QObject::connect(control, qOverload<int>(&QComboBox::activated), control,
                     choice(control, setting, values, std::move(changed)));
}

}  // namespace ViewBinding
