#include "platform/ReplyEnd.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace {

// A caller that goes on after its reply ended may ask again (a second try, the next reader of
// a refresh); each round ends what the one before started. Far more rounds than any chain of
// requests has: a caller that asks forever must not keep the application from ending.
constexpr int kMostRounds = 100;

struct Waits {
    std::vector<ReplyEnd*> underWay;
    bool ending = false;
};

Waits& waits() {
    static Waits all;
    return all;
}

}  // namespace

void ReplyEnd::enlist() {
    waits().underWay.push_back(this);
    if (waits().ending && reply_ && !reply_->isFinished()) {
        reply_->abort();
    }
}

void ReplyEnd::withdraw() {
    std::vector<ReplyEnd*>& all = waits().underWay;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

qsizetype ReplyEnd::waitCount() {
    return qsizetype(waits().underWay.size());
}

void ReplyEnd::endEveryWait() {
    waits().ending = true;
    for (int round = 0; round < kMostRounds && !waits().underWay.empty(); ++round) {
        // Aborting one reply may destroy another, and with it its wait.
        std::vector<QPointer<QNetworkReply>> replies;
        for (const ReplyEnd* wait : waits().underWay) {
            replies.emplace_back(wait->reply_);
        }
        for (const QPointer<QNetworkReply>& reply : replies) {
            if (reply && !reply->isFinished()) {
                reply->abort();
            }
        }
        // The waiters resume through queued calls, and their callers go on the same way.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
