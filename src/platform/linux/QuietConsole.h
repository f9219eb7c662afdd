#pragma once

// What the application prints on the console is what needs the user's action. This drops the
// few lines that libraries print on every start without asking anything of the user, unless
// QT_LOGGING_RULES asks for detail. Other messages pass to the handler that was there before.
namespace QuietConsole {

void install();

}  // namespace QuietConsole
