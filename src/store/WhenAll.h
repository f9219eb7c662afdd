#pragma once

#include <qcoro/qcorotask.h>

#include <QList>

#include <vector>

// The values of all `tasks`, in the order given.
//
// QCoro tasks start running when they are made, so by the time the list is built every task is
// already under way; awaiting them one after the other then takes as long as the slowest one,
// not the sum. A task that finished before its turn hands over its value at once.
template <typename T>
QCoro::Task<QList<T>> whenAll(std::vector<QCoro::Task<T>> tasks) {
    QList<T> values;
    values.reserve(static_cast<qsizetype>(tasks.size()));
    for (QCoro::Task<T>& task : tasks) {
        values.append(co_await task);
    }
    co_return values;
}
