// The demo account set's own content beyond the schema: company groups, value lists, sample
// documents and the sample working forms. Only fiscana-demo writes it; real account sets
// start without it.
#pragma once

#include <string>
#include <vector>

#include "AccountSetSchema.h"

namespace fis::schema {

// The demo scripts in the order they run.
std::vector<SchemaScript> demoScripts();

// Runs the demo scripts on the embedded Firebird account set `file` (made by createAccountSet).
void seedDemoAccountSet(const std::string& file);

}  // namespace fis::schema
