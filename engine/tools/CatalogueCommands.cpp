// smartdb catalogue: makes an account-set catalogue and lists what the servers read from it.
#include <iostream>

#include "Command.h"
#include "table/Catalogue.h"

namespace fis::smartdb {
namespace {

using namespace fis::engine;

// Creates a catalogue file or prints its active account sets, one tab-separated line each. The
// password option is taken out of a copy of the arguments first, so exactly an action and a file
// must remain. Creating passes the password on as given, empty when the option is absent. Wrong
// arguments leave as UsageError.
int catalogueCmd(const Args& in) {
  Args a = in;
  std::string password;
  bool havePassword = takeOption(a, "--password", password);
  if (a.size() != 2) throw UsageError{"expects create|sets|backups and FILE"};
  const std::string& action = a[0];
  const std::string& file = a[1];
  if (action == "create") {
    catalogue::createCatalogue(file, password);
    return 0;
  }
  // The choice depends on whether the option was present, not on its text: an explicitly empty
  // password is used as it is.
  std::string pw = havePassword ? password : catalogue::buildPassword();
  if (action == "sets") {
    catalogue::Catalogue c(file, pw);
    for (const auto& r : c.activeAccountSets())
      std::cout << r.number << "\t" << r.set << "\t" << r.server << "\t" << r.dataEntry << "\t"
                << r.databaseType << "\n";
    return 0;
  }
  throw UsageError{"unknown action '" + action + "'"};
}

}  // namespace

std::vector<Command> catalogueCommands() {
  return {
      {"catalogue", "create|sets FILE [--password P]",
       "create: makes an account-set catalogue with its five empty tables, \"Zip\"-compressed and, "
       "with a password, \"5akxtqj\"-encrypted; sets: lists the active account sets (Fstate 0) as the "
       "data-access server reads them (code, name, server, database, type), opened with the password "
       "or else with the build's catalogue password",
       catalogueCmd},
  };
}

}  // namespace fis::smartdb
