#include "platform/linux/SingleInstance.h"

#include "platform/linux/DesktopSignals.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SingleInstance::SingleInstance(QDBusConnection bus, const QString& runtimeFolder)
    : bus_(std::move(bus)) {
    if (bus_.isConnected() && bus_.interface()) {
        const auto reply =
            bus_.interface()->registerService(kBusName, QDBusConnectionInterface::DontQueueService,
                                              QDBusConnectionInterface::DontAllowReplacement);
        first_ = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
        return;
    }
    // The temporary folder is shared by every user: the name there says whose lock it is.
    const QString file = runtimeFolder.isEmpty()
                             ? QStringLiteral("/tmp/meterwick-%1.lock").arg(::getuid())
                             : runtimeFolder + QStringLiteral("/meterwick.lock");
    const QByteArray path = QFile::encodeName(file);
    lockFd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // A lock that cannot be made at all must not keep the only copy from starting.
    first_ = lockFd_ < 0 || ::flock(lockFd_, LOCK_EX | LOCK_NB) == 0;
}

SingleInstance::~SingleInstance() {
    if (lockFd_ >= 0) {
        ::close(lockFd_);
    }
}

void SingleInstance::askRunningToOpenPanel() {
    if (!bus_.isConnected()) {
        return;
    }
    const QString name = DesktopSignalNames::openPanel;
    bus_.send(QDBusMessage::createSignal(QStringLiteral("/"), DesktopSignalNames::interfaceOf(name),
                                         DesktopSignalNames::memberOf(name)));
    // Messages leave in order: once a call has its answer, the signal has been sent.
    if (bus_.interface()) {
        bus_.interface()->isServiceRegistered(kBusName);
    }
}
