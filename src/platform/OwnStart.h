#pragma once

#include <QByteArray>
#include <QList>

// How this process was started, kept as the bytes the system gave: a path or an argument need
// not be UTF-8 text, and a QString can't carry what isn't (Qt decodes file names as UTF-8,
// lossily, and gives an empty applicationFilePath() for such a path). Qt also takes its own
// options (-platform, -style, …) out of the arguments it hands on; these keep them.
namespace OwnStart {

// Keeps the running executable (as /proc/self/exe names it now, before anything could replace
// or remove it) and `argv` as given. Called first thing in main, before any other thread runs.
// Where it was never called (a test of a part alone), the executable is read when asked for and
// there are no arguments.
void capture(int argc, char** argv);

// The program that starts this application again: the AppImage when running from one
// ($APPIMAGE), since the executable inside lives in a mount that is gone once it quits; else
// the running executable.
QByteArray program();

// The arguments after the program's name, as main() received them.
QList<QByteArray> arguments();

}  // namespace OwnStart
