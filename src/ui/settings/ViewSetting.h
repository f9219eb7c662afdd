#pragma once

#include "platform/Defaults.h"

#include <QString>

#include <functional>
#include <type_traits>

class QComboBox;
class SegmentedPicker;
class SettingsSwitch;
struct Environment;

// A control's setting: one key of a settings suite with a default. It reads the key each time it
// is asked (the default while the key is absent or holds another kind) and writes it only when
// told to, which the bindings below do on a user's change and never on display.
// T is bool, double or QString.
template <typename T>
class ViewSetting {
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, double> ||
                  std::is_same_v<T, QString>);

public:
    ViewSetting(Defaults& suite, QString key, T fallback)
        : suite_(&suite), key_(std::move(key)), fallback_(std::move(fallback)) {}

    T value() const {
        if constexpr (std::is_same_v<T, bool>) {
            return suite_->boolean(key_).value_or(fallback_);
        } else if constexpr (std::is_same_v<T, double>) {
            return suite_->number(key_).value_or(fallback_);
        } else {
            return suite_->string(key_).value_or(fallback_);
        }
    }

    void set(const T& value) const {
        if constexpr (std::is_same_v<T, bool>) {
            suite_->setBoolean(key_, value);
        } else if constexpr (std::is_same_v<T, double>) {
            suite_->setNumber(key_, value);
        } else {
            suite_->setString(key_, value);
        }
    }

    const QString& key() const { return key_; }
    Defaults& suite() const { return *suite_; }
    const T& fallback() const { return fallback_; }

private:
    Defaults* suite_;
    QString key_;
    T fallback_;
};

using BoolSetting = ViewSetting<bool>;
using NumberSetting = ViewSetting<double>;
using TextSetting = ViewSetting<QString>;

namespace ViewBinding {

// The `dashShowLeft` setting (default false) in the suite shared with the widgets, which is the
// suite the panel, the tray label and the widgets read it from.
BoolSetting dashShowLeftStorage(Environment& env, bool fallback = false);

// Each binding shows the setting's value now; on each user's change writes it, then calls
// `changed` with the new value. After a choice, a picker shows what the setting then holds.
void bind(SettingsSwitch* control, const BoolSetting& setting,
          std::function<void(bool)> changed = {});
// Segment i stands for values[i]; a stored value that is none of them shows the default's
// segment. Choosing what is already shown writes nothing.
void bind(SegmentedPicker* control, const TextSetting& setting, const QStringList& values,
          std::function<void(const QString&)> changed = {});
// Two segments: the first false, the second true.
void bind(SegmentedPicker* control, const BoolSetting& setting,
          std::function<void(bool)> changed = {});
// Item i stands for values[i]; a stored value that is none of them shows the default's item.
// Choosing what is already shown writes nothing.
void bind(QComboBox* control, const TextSetting& setting, const QStringList& values,
          std::function<void(const QString&)> changed = {});

}  // namespace ViewBinding
