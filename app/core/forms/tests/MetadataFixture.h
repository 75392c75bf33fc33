// A form-metadata store in memory for the form tests: the metadata tables with their columns,
// rows added per test, and a data-access object that answers the metadata queries from them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DataPacket.h"
#include "FakeData.h"

namespace fis::app::testing {

using Values = std::map<std::string, com::Variant>;

struct MetaTable {
  dataset::FieldDefs fields;
  std::vector<Values> rows;
};

class MetaStore {
 public:
  MetaStore();
  // A row of a table (S_FormSet, S_FormTables, S_FormFields, S_FormLink, S_FormScripts,
  // V_S_UserFuncPrmDef, S_BasalItemEntry, S_UNCENTER); columns not given are Null.
  MetaStore& add(const std::string& table, Values row);
  // A form with one top grid table 100 of the given fields: the smallest complete form.
  MetaStore& addSimpleForm(int formId, const std::vector<std::string>& fieldIds);
  MetaTable& table(const std::string& name);
  // The packet of the rows of `table` whose FormID (and FUserID) match; every row for
  // formId < 0.
  dataset::DataPacket select(const std::string& table, int formId, int userId = -1);
  // The packet a metadata query answers.
  com::Variant answerSql(const std::string& sql);
  // Answers GetDataBySQL for the metadata queries and GetDataList for the numbering query.
  void serve(FakeDataObj& obj);

 private:
  std::map<std::string, MetaTable> tables_;
};

// A session on `obj` in local mode (every failure is shown and ends the operation).
class FormsTest : public SessionTest {
 protected:
  FormsTest() { ensureQtApp(); }  // before the members: pictures need the application
  void SetUp() override;
  void TearDown() override;
  std::shared_ptr<FakeDataObj> data;
  MetaStore meta;
};

com::Variant counterRow(const std::string& flag, int cur, int step, int begin, int len, int ctrl, int type);

}  // namespace fis::app::testing
