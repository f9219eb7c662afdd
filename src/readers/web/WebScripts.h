#pragma once

#include <QString>

// The injected scripts, kept as resources beside this file (scripts/*.js). Each is the body of
// an async function that reads a website's usage endpoints from inside its page and returns
// its answer as JSON text.
namespace WebScripts {

QString claude();
QString chatgpt();
QString grok();
QString cursor();

}  // namespace WebScripts
