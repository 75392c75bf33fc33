/*
 * Fills an existing demo account set by collecting scripts, forms and documents in a map of named
 * values and running the demo SQL scripts with it.
 */
#include "DemoSeed.h"

#include "DemoEvaluation.h"
#include "DemoTaxAssess.h"
#include "DemoTaxFiling.h"
#include "DemoWordSeed.h"
#include "DisplaySeed.h"
#include "SqlScript.h"

namespace fis::schema {

namespace detail {
extern const SchemaScript k_demo[];
extern const size_t k_demo_count;
}  // namespace detail

std::vector<SchemaScript> demoScripts() { return {detail::k_demo, detail::k_demo + detail::k_demo_count}; }

void seedDemoAccountSet(const std::string& file) {
  dbx::ConnectionParams p;
  p.kind = dbx::kind::Firebird;
  p.database = file;
  auto conn = dbx::openConnection(p);
  // The map must be complete before the loop, since every script receives it. A later entry with
  // the same key replaces an earlier one.
  std::map<std::string, dbx::Variant> values;
  addDisplaySeedValues(values);
  values["TAX_SCRIPT_ZZS"] = dbx::Variant(std::string(demoVatScript()));
  addDemoWordValues(values);
  addDemoEvaluationValues(values);
  values["TAX_NS001_CALC"] = dbx::Variant(std::string(demoTaxCalcScript()));
  values["TAX_NS001_WORD"] = dbx::Variant(std::string(demoTaxWordScript()));
  for (const SchemaScript& s : demoScripts()) runScript(*conn, s.name, s.text, values);
  conn->close();
}

}  // namespace fis::schema
