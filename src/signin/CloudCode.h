#pragma once

#include "model/LimitBar.h"
#include "model/ReadError.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

struct Environment;

// Google's Cloud Code service as Antigravity's quota needs it: the two "/v1internal:" methods,
// and what is read from their answers. Pure functions but `call`.
namespace CloudCode {

inline const QString kLoadCodeAssist = QStringLiteral("loadCodeAssist");
inline const QString kRetrieveUserQuotaSummary = QStringLiteral("retrieveUserQuotaSummary");

// One method's outcome: the answer object, or the failure of the last host tried (its text for
// the user), and whether any host answered 429.
struct Answer {
    std::optional<QJsonObject> object;
    ReadError failure;
    bool rateLimited = false;
};

// POSTs `body` to the daily host, then to the main one until one answers 200 with a JSON
// object. Sends `accessToken` as the bearer, no cookies, and keeps none.
QCoro::Task<Answer> call(const Environment& env, QString method, QJsonObject body,
                         QString accessToken);

// The loadCodeAssist body.
QJsonObject loadCodeAssistBody();

// "cloudaicompanionProject" of a loadCodeAssist answer: a text, or an object's "id" or else its
// "projectId" text.
std::optional<QString> project(const QJsonObject& loadAnswer);
// "Ultra" or "Pro" from the answer's "paidTier" and "currentTier" (their "id" and "name"),
// every tier searched for "ultra" before any for "pro".
std::optional<QString> plan(const QJsonObject& loadAnswer);

// Which quota answer to show: the plain one, unless only the project's shows use (or the plain
// one has no bar at all). Empty when neither has a bar.
QList<LimitBar> chooseBars(const QList<LimitBar>& plain, const QList<LimitBar>& scoped);

}  // namespace CloudCode
