#pragma once

#include "platform/FolderWatcher.h"

#include <QStringList>

#include <functional>

// A folder watcher that reports activity when the test says so. It may be deleted early by its
// owner (when it fails to start), so what a test wants to know afterwards can be kept outside it
// in a Probe.
class FakeFolderWatcher final : public FolderWatcher {
public:
    struct Probe {
        bool started = false;
    };

    // `works`: what start() answers.
    explicit FakeFolderWatcher(bool works = true, Probe* probe = nullptr)
        : works_(works), probe_(probe) {}

    bool start(const QStringList& folders, std::function<void()> onActivity) override {
        started = true;
        if (probe_) {
            probe_->started = true;
        }
        watched = folders;
        onActivity_ = std::move(onActivity);
        return works_;
    }

    // A change in one of the watched folders.
    void activity() {
        if (onActivity_) {
            onActivity_();
        }
    }

    bool started = false;
    QStringList watched;

private:
    bool works_;
    Probe* probe_;
    std::function<void()> onActivity_;
};
