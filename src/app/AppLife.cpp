#include "app/AppLife.h"

#include "app/AppDelegate.h"
#include "app/AppEnvironment.h"
#include "app/AppServices.h"
#include "platform/ReplyEnd.h"
#include "readers/ReadStop.h"

#include <QApplication>

std::optional<RelaunchRequest> AppLife::run(const Launched& launched) {
    AppEnvironment environment;
    AppServices services(environment.env());
    {
        AppDelegate delegate(environment.env(), services);
        QMetaObject::invokeMethod(
            &delegate,
            [&] {
                delegate.applicationDidFinishLaunching();
                if (launched) {
                    launched(environment.env(), services);
                }
            },
            Qt::QueuedConnection);
        QApplication::exec();
        // A first read of a huge log would otherwise hold the end up for as long as it runs.
        ReadStop::endEveryRead();
        // Replies still awaited would otherwise end when their manager goes, last, and resume
        // their callers into readers, sign-ins and services already freed.
        ReplyEnd::endEveryWait();
    }
    return services.relauncher().take();
}
