/*
 * Runs list forms without a server by answering their SQL from memory. A test describes a form
 * with addForm, addTable and addField, puts row packets into tables, and then calls open, which
 * creates and shows the form. The GetDataBySQL handler set in SetUp looks in tables first and
 * hands the remaining metadata queries to the store in meta. TearDown deletes the opened forms
 * before the data module they may use.
 */
#include "ListFormFixture.h"

#include <QPointer>

#include "SilentAbort.h"
#include "text/Strings.h"

namespace fis::app::testing {

using com::Variant;

// The prefix is cut off the name, so "i:FID" becomes an integer column FID; unprefixed names
// become strings of size 100. Row values must follow the column order, which is not checked here.
Variant makePacket(const std::vector<std::string>& columns, const std::vector<std::vector<Variant>>& rows) {
  dataset::DataPacket p;
  for (const std::string& c : columns) {
    dataset::FieldDef d;
    if (c.rfind("i:", 0) == 0) {
      d.name = c.substr(2);
      d.type = dataset::FieldType::Integer;
    } else if (c.rfind("f:", 0) == 0) {
      d.name = c.substr(2);
      d.type = dataset::FieldType::Float;
    } else {
      d.name = c;
      d.type = dataset::FieldType::String;
      d.size = 100;
    }
    p.fields.push_back(d);
  }
  for (const auto& r : rows) p.rows.push_back(r);
  return p.toVariant();
}

void ListFormTest::SetUp() {
  FormsTest::SetUp();
  dm = std::make_unique<TDmMain>();
  DmMain = dm.get();
  data->on("GetDataBySQL", [this](com::VariantList& a) -> Variant {
    const std::string sql = a[1].toString();
    // A packet matches when its name follows an upper-case " FROM " or when the statement begins
    // with the name in any case. Only the start of the source is compared, so zq_A would also
    // answer for zq_AB.
    for (const auto& [name, packet] : tables)
      if (sql.find(" FROM " + name) != std::string::npos || text::sameText(sql.substr(0, std::min(sql.size(), name.size())), name)) {
        sqls.push_back(sql);
        return packet;
      }
    // An unknown data source is logged and then fails like a missing table; only statements
    // without an upper-case " FROM " go on to the metadata store.
    if (sql.find(" FROM ") != std::string::npos) {
      sqls.push_back(sql);
      throw com::OleError(-1, "no such table: " + sql);
    }
    return meta.answerSql(sql);
  });
  data->on("AlterMultiData", [](com::VariantList&) { return Variant(); });
}

void ListFormTest::TearDown() {
  // Forms a test has already deleted read as null here, and deleting null does nothing.
  for (auto& w : opened) delete w.data();
  opened.clear();
  DmMain = nullptr;
  dm.reset();
  FormsTest::TearDown();
}

void ListFormTest::addForm(int formId, int kind, int left, int top, int bottom, const std::string& funcMask) {
  meta.add("S_FormSet", {{"FormID", Variant(formId)}, {"FormName", Variant("form " + std::to_string(formId))},
                         {"FCtrlType", Variant(kind)}, {"FLeftCtrl", Variant(left)}, {"FTopCtrl", Variant(top)},
                         {"FBottomCtrl", Variant(bottom)}, {"FQryCtrl", Variant(0)}, {"FuncMask", Variant(funcMask)}});
}

void ListFormTest::addTable(int formId, int interId, int type, const std::string& source, const std::string& label,
                            Values extra) {
  // These are defaults: the entries of extra are written over them afterwards, so a caller can
  // replace a value or add a column.
  Values v{{"FormID", Variant(formId)}, {"FInterID", Variant(interId)}, {"FType", Variant(type)},
           {"FTabName", Variant(source)},  {"FTabLable", Variant(label)}, {"FKeyField", Variant("")},
           {"FReadOnlyField", Variant("")}, {"FScriptID", Variant(0)}};
  for (auto& [k, x] : extra) v[k] = x;
  meta.add("S_FormTables", v);
}

void ListFormTest::addField(int formId, int tabId, int index, const std::string& fieldId, Values extra) {
  // The caption repeats the field id, and the column is visible with length 10 unless extra says
  // otherwise.
  Values v{{"FormID", Variant(formId)}, {"FTabID", Variant(tabId)}, {"FIndexID", Variant(index)},
           {"FFieldID", Variant(fieldId)}, {"FFieldName", Variant(fieldId)}, {"FDataType", Variant(0)},
           {"FVisible", Variant(1)}, {"FInputed", Variant(0)}, {"FLinked", Variant(0)}, {"FReadOnly", Variant(0)},
           {"FRow", Variant(0)}, {"FCol", Variant(0)}, {"FLen", Variant(10)}, {"FHeight", Variant(0)},
           {"FPreDefType", Variant(0)}, {"FInitValue", Variant("")}, {"FSeekGroup", Variant("")},
           {"FRefGroup", Variant("")}, {"FRefForm", Variant(0)}, {"FRefType", Variant(0)}};
  for (auto& [k, x] : extra) v[k] = x;
  meta.add("S_FormFields", v);
}

TFrmStruts* ListFormTest::open(int funcId, const std::string& paramText) {
  auto* f = new TFrmStruts(funcId, paramText);
  // Stored before FormCreate can throw; the delete in the handler then nulls this QPointer, so
  // TearDown won't free the form twice.
  opened.emplace_back(f);
  try {
    f->FormCreate();
  } catch (...) {
    delete f;
    throw;
  }
  f->show();
  return f;
}

}  // namespace fis::app::testing
