#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QProcess;

// Every program the application starts (the browser through xdg-open, Antigravity, helper
// programs, the application itself after an update) is started through here, so that it gets
// the environment the application was started with. Libraries loaded later change our own
// environment for their own needs (the browser engine sets force_s3tc_enable=true once it
// runs), and a child would take such a setting for the user's.
namespace ChildProcess {

// Keeps the environment as it is now as the one children get. Called first thing in main,
// before anything has run that changes it or started another thread; later calls change
// nothing. Where it was never called (a test of a part alone), children get the environment as
// it is when they start.
void captureStartingEnvironment();

// What a child gets: the starting environment, less our own activation token (it was given to
// us and would make a child's window take the focus as if it were ours).
QProcessEnvironment environment();

// Gives `process` that environment; the caller then starts it.
void prepare(QProcess& process);

// Starts `program` with `arguments` on its own, able to outlive the application, with that
// environment, in `workingDirectory` unless empty; it shares our standard input and outputs.
// False when it could not be started.
bool startDetached(const QString& program, const QStringList& arguments,
                   const QString& workingDirectory = {});

// The same for a program whose path or arguments need not be UTF-8 text: they, and the starting
// environment, are passed on as the bytes they are. It runs in a session of its own and
// inherits our working folder. False when it could not be started.
bool startDetached(const QByteArray& program, const QList<QByteArray>& arguments);

}  // namespace ChildProcess
