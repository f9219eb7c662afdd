// The console filter drops the browser engine's start-up line about its sandbox, and nothing
// else: the same words as a warning, and the lines a user must act on, still arrive.
#include "platform/linux/QuietConsole.h"

#include <QStringList>
#include <QTest>

namespace {

QStringList seen;

void capture(QtMsgType type, const QMessageLogContext&, const QString& text) {
    seen << QStringLiteral("%1:%2").arg(type).arg(text);
}

}  // namespace

class TestQuietConsole : public QObject {
    Q_OBJECT

private slots:
    void dropsOnlyTheSandboxLine() {
        qunsetenv("QT_LOGGING_RULES");
        const QtMessageHandler testLog = qInstallMessageHandler(capture);
        QuietConsole::install();
        qInfo("Sandboxing disabled by user.");
        qInfo("Meterwick: no tray found; open the panel with dbus-send");
        qWarning("Sandboxing disabled by user.");
        qInfo("Sandboxing disabled by user. Really.");
        qInstallMessageHandler(testLog);
        QCOMPARE(seen,
                 QStringList(
                     {QStringLiteral("%1:Meterwick: no tray found; open the panel "
                                     "with dbus-send")
                          .arg(QtInfoMsg),
                      QStringLiteral("%1:Sandboxing disabled by user.").arg(QtWarningMsg),
                      QStringLiteral("%1:Sandboxing disabled by user. Really.").arg(QtInfoMsg)}));
    }
};

QTEST_GUILESS_MAIN(TestQuietConsole)
#include "tst_quietconsole.moc"
