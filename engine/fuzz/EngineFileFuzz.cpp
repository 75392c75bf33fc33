// A table-engine file from outside (an account-set catalogue handed over, a damaged copy):
// opened as the catalogue with the build's password, its account sets and backup records
// read, then every table opened and every record read, filtered and unfiltered.
#include <exception>

#include "FuzzTarget.h"
#include "table/Catalogue.h"
#include "table/SmartTable.h"

using namespace fis::engine;

namespace {

void readTable(TSmartTable& t) {
  int guard = 0;
  for (t.first(); !t.eof() && guard < 100000; t.next(), ++guard)
    for (int i = 0; i < t.fieldCount(); ++i) (void)t.field(i).asString();
}

}  // namespace

FISCANA_FUZZ_TARGET(engine_file) {
  fis::fuzz::ScratchFile file(".dat");
  try {
    file.write(data, size);
    catalogue::Catalogue cat(file.path());
    try {
      (void)cat.activeAccountSets();
    } catch (const std::exception&) {
    }
    try {
      (void)cat.backups(0);
    } catch (const std::exception&) {
    }
    for (const std::string& name : cat.database().tableNames()) {
      try {
        auto t = cat.openTable(name);
        readTable(*t);
        (void)t->indexDefs();
        if (t->fieldCount() > 0) {
          const std::string f = "[" + t->fieldDef(0).name + "]";
          t->setFilter(f + " = " + f + " or " + f + " <> " + f);
          t->setFiltered(true);
          readTable(*t);
        }
      } catch (const std::exception&) {
      }
    }
  } catch (const std::exception&) {
  }
  return 0;
}
