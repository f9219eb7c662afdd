#include "ui/settings/SettingsView.h"

namespace SettingsView {

namespace {

Factory& registered() {
    static Factory factory;
    return factory;
}

}  // namespace

void setFactory(Factory factory) {
    registered() = std::move(factory);
}

QWidget* make(UsageStore& store, Page page) {
    if (registered()) {
        if (QWidget* view = registered()(store, page)) {
            return view;
        }
    }
    return new QWidget;
}

}  // namespace SettingsView
