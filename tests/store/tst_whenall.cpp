/*
 * Checks that whenAll runs its tasks side by side and gives their values in the order the tasks
 * were handed in, not the order they ended. Time comes from a FakeClock that the test moves by
 * hand, and `out` stays absent until the combined task has finished.
 */
#include "FakeClock.h"
#include "store/WhenAll.h"

#include <QtTest>

namespace {

QCoro::Task<int> after(Clock& clock, double seconds, int value, QList<int>& finished) {
    co_await clock.sleep(seconds);
    finished.append(value);
    co_return value;
}

QCoro::Task<int> ready(int value) {
    co_return value;
}

// `out` is held by reference across the wait, so it must outlive the coroutine.
QCoro::Task<> collect(QCoro::Task<QList<int>> all, std::optional<QList<int>>& out) {
    out = co_await all;
}

}  // namespace

class TestWhenAll : public QObject {
    Q_OBJECT

private slots:
    void runsTogetherAndKeepsTheGivenOrder() {
        FakeClock clock;
        QList<int> finished;
        std::vector<QCoro::Task<int>> tasks;
        tasks.push_back(after(clock, 3, 1, finished));
        tasks.push_back(after(clock, 1, 2, finished));
        tasks.push_back(after(clock, 2, 3, finished));
        std::optional<QList<int>> out;
        collect(whenAll(std::move(tasks)), out);

        // At 2.999 s the tasks due at 1 s and 2 s have ended, but the one due at 3 s still holds
        // back the whole list.
        clock.advance(2.999);
        QVERIFY(!out);
        QCOMPARE(finished, (QList<int>{2, 3}));
        // All three ran at once: the slowest one's time, not the sum.
        clock.advance(0.001);
        QCOMPARE(out, (QList<int>{1, 2, 3}));
    }

    void finishedAndEmptyListsAnswerAtOnce() {
        std::optional<QList<int>> out;
        std::vector<QCoro::Task<int>> tasks;
        tasks.push_back(ready(7));
        tasks.push_back(ready(8));
        collect(whenAll(std::move(tasks)), out);
        QCOMPARE(out, (QList<int>{7, 8}));

        std::optional<QList<int>> none;
        collect(whenAll(std::vector<QCoro::Task<int>>{}), none);
        QCOMPARE(none, QList<int>{});
    }
};

QTEST_GUILESS_MAIN(TestWhenAll)
#include "tst_whenall.moc"
