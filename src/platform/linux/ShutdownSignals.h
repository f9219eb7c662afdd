#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the application cleanly on SIGTERM (log-out, `kill`) and SIGINT (Ctrl+C): the event loop
// is left as on Quit, so unwritten settings are written on the way out. The signal handler only
// writes a byte to a pipe; the rest happens on the main thread.
class ShutdownSignals : public QObject {
    Q_OBJECT
public:
    explicit ShutdownSignals(QObject* parent = nullptr);
    ~ShutdownSignals() override;

private:
    void onSignal();

    QSocketNotifier* notifier_ = nullptr;
};
