// The embedded Firebird engine reads its settings from $FIREBIRD/firebird.conf. In the default
// server mode a second process cannot open a file that one process holds, so the library
// gives the engine a folder of its own whose firebird.conf sets ServerMode = SuperClassic and
// whose other entries point into the installed engine.
#pragma once

#include <string>

namespace fis::dbx {

// Makes sure FIREBIRD names a usable root before libfbclient is first used, and returns it.
// A process still in the "C" character type is switched to UTF-8 (LC_CTYPE only).
// A FIREBIRD already set by the user is kept. Safe to call from several threads.
const std::string& prepareFirebirdRoot();

// Writes the root folder: links to the installed engine's files and our firebird.conf.
// Returns false (with `error` set) when the folder cannot be written.
bool writeFirebirdRoot(const std::string& folder, const std::string& engineHome, std::string& error);

}  // namespace fis::dbx
