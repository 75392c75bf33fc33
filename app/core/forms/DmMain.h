// The form-metadata cache: one dataset per metadata table, filled form by form as forms are
// opened and never emptied, the value lists of drop-down columns, the users' rights on forms,
// and the picture lists every form uses. One TDmMain, DmMain, lives from the start of the
// program to its end.
#pragma once

#include <QObject>
#include <string>
#include <vector>

#include "ClientDataSet.h"
#include "FormDefs.h"
#include "ImageLists.h"

namespace fis::app {

class TDmMain : public QObject {
 public:
  explicit TDmMain(QObject* owner = nullptr);

  // Brings the metadata of one form into the cache (six queries, the first time only) and
  // leaves the six form datasets filtered to it. The rows are appended only when every query
  // answered, so a failure leaves the cache as it was and the next call queries again.
  void LoadForm(int formId, int userId);
  // Reads the value lists once; a failure leaves them empty until the next request.
  void LoadValueLists();
  // The union (OR) of the rights masks of every row of the user's rights on the form.
  void GetUserRights(int formId, std::string& mask);
  // The captions and values of value list itemId (the caption again for an empty value). An
  // unknown or empty list leaves both lists untouched.
  void FillValueList(int itemId, std::vector<std::string>& captions, std::vector<std::string>& values);
  // The descriptors of a loaded form from the filtered datasets; missing metadata (no form
  // row, no tables, a table without columns) shows "本功能尚未设置完毕！" and ends the operation.
  void BuildFormSet(int formId, TFormSet& formSet);

  dataset::ClientDataSet CS_FormSet, CS_FormTables, CS_FormFields, CS_FuncLink, CS_Scripts, CS_FuncPrm,
      CS_BasalItem;
  bool ValueListsLoaded = false;

  TImageList ToolbarEnable{QSize(16, 16)}, ToolbarDisable{QSize(16, 16)}, ImageChart{QSize(24, 24)};

 private:
  void filterAll(int formId);
};

// The program's one cache, made at start-up (nullptr before and after).
extern TDmMain* DmMain;

// The queries of one form, in the order LoadForm sends them.
std::vector<std::string> FormMetadataSql(int formId, int userId);
extern const char* const kValueListSql;
extern const char* const kFormNotReady;

}  // namespace fis::app
