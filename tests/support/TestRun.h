#pragma once

#include <qcoro/qcorotask.h>
#include <qcoro/qcoro.h>

// QtTest only runs void slots, and QVERIFY can't be used inside a coroutine: run the task to
// completion in a nested event loop and assert on its result afterwards.
template <typename T>
T runTask(QCoro::Task<T>&& task) {
    return QCoro::waitFor(std::move(task));
}
inline void runTask(QCoro::Task<>&& task) {
    QCoro::waitFor(std::move(task));
}
