// Working forms in memory: the metadata store, data tables answered by name, the form cache and
// helpers that open a list form the way the launcher does.
#pragma once

#include <QPointer>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DmMain.h"
#include "FrmStruts.h"
#include "MetadataFixture.h"

namespace fis::app::testing {

// A packet of string and integer columns ("i:" before a name makes it an integer, "f:" a float).
com::Variant makePacket(const std::vector<std::string>& columns, const std::vector<std::vector<com::Variant>>& rows);

class ListFormTest : public FormsTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A form: FormID, kind, left/top/bottom codes, mask.
  void addForm(int formId, int kind, int left, int top, int bottom, const std::string& funcMask = "");
  // A table of a form (FType 100 top, 200 bottom, 300 left ...).
  void addTable(int formId, int interId, int type, const std::string& source, const std::string& label = "",
                Values extra = {});
  // A column of a form's table.
  void addField(int formId, int tabId, int index, const std::string& fieldId, Values extra = {});
  // Opens the list form of the function as the launcher does and shows it (tables loaded).
  TFrmStruts* open(int funcId, const std::string& paramText = "");

  // Rows answered for statements that select from a source: " FROM <source>".
  std::map<std::string, com::Variant> tables;
  std::vector<std::string> sqls;  // the data statements sent (metadata queries left out)
  std::unique_ptr<TDmMain> dm;
  std::vector<QPointer<QWidget>> opened;
};

}  // namespace fis::app::testing
