// smartdb query: the rows of a table that a filter keeps, in the order of an index.
#include <iostream>

#include "Command.h"
#include "crypto/AlgorithmRegistry.h"
#include "crypto/EngineError.h"
#include "filter/GbkText.h"
#include "table/SmartDatabase.h"
#include "table/SmartTable.h"
#include "table/TableMessages.h"

namespace fis::smartdb {
namespace {

using namespace fis::engine;

// Tabs, line breaks and backslashes inside a value would break the one-row-a-line output.
std::string escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      // The backslash must be escaped too: otherwise a real tab and the two characters \t in a
      // value would print alike.
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// Removes the first match only and returns at once, because erase() invalidates the iterator. A
// flag given twice stays in the list and then fails the argument count in queryCmd.
bool takeFlag(Args& args, const std::string& name) {
  for (auto it = args.begin(); it != args.end(); ++it)
    if (*it == name) {
      args.erase(it);
      return true;
    }
  return false;
}

int queryCmd(const Args& in) {
  Args a = in;
  std::string password, filter, index;
  // Options with values go before the flags, so a filter or password spelled like a flag is taken
  // as a value.
  bool havePassword = takeOption(a, "--password", password);
  bool haveFilter = takeOption(a, "--filter", filter);
  takeOption(a, "--index", index);
  bool header = takeFlag(a, "--header");
  bool ignoreCase = takeFlag(a, "--ignore-case");
  if (a.size() != 2) throw UsageError{"expects FILE and TABLE"};
  registerStandardAlgorithms(true);

  TSmartDatabase db;
  // The table is tied to this database by the shared name "query", so both setDatabaseName calls
  // must agree.
  db.setDatabaseName("query");
  db.setFileName(a[0]);
  db.setReadOnly(true);
  db.setKeepConnection(true);
  if (havePassword) db.setPassword(password);
  db.open();
  TSmartTable t;
  t.setDatabaseName("query");
  t.setTableName(a[1]);
  t.setIndexName(index);
  if (haveFilter) {
    t.setFilter(filter);
    // Case folding is set only along with a filter; --ignore-case alone is accepted and changes
    // nothing.
    t.setFilterOptions(ignoreCase ? foCaseInsensitive : 0);
    t.setFiltered(true);
  }
  try {
    t.open();
  } catch (const EAbort&) {
    throw EDatabaseError(tablemsg::kAccessDenied);  // no password given for an encrypted file
  }
  if (!index.empty()) {
    bool known = false;
    // Both names are upper-cased, so the match ignores case. An unknown index only warns, on
    // stderr, which keeps the rows on stdout clean for a pipe, and the exit code stays 0.
    for (const auto& i : t.indexDefs()) known = known || gbk::upper(i.name) == gbk::upper(index);
    if (!known) std::cerr << "smartdb query: no index '" << index << "'; rows in the table's own order\n";
  }
  if (header) {
    for (int i = 0; i < t.fieldCount(); ++i) std::cout << (i ? "\t" : "") << t.field(i).fieldName();
    std::cout << "\n";
  }
  for (t.first(); !t.eof(); t.next()) {
    // The tab goes before each field but the first, so no row ends in a separator.
    for (int i = 0; i < t.fieldCount(); ++i) std::cout << (i ? "\t" : "") << escaped(t.field(i).asString());
    std::cout << "\n";
  }
  return 0;
}

}  // namespace

std::vector<Command> queryCommands() {
  return {
      {"query", "FILE TABLE [--filter EXPR] [--ignore-case] [--index NAME] [--header] [--password P]",
       "prints the rows a filter keeps, one a line, tab-separated, in the order of the index (else the "
       "first primary index, else the table's own order)",
       queryCmd},
  };
}

}  // namespace fis::smartdb
