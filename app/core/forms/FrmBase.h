// The base window of every metadata form: its descriptors, the user's rights on it and the
// actions they show, the loading of each table (query, stored procedure or script), saving
// every changed table in one call, the row actions, and copying values back from a lookup
// form. It places no frames: the list and document forms fill its regions.
#pragma once

#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FormDefs.h"
#include "PreDefine.h"
#include "com/Variant.h"

class QAction;

namespace fis::app {

// What a lookup form copies back into its opener.
struct TDataCopy {
  long long OpenerInstance = 0;
  TFormTable* TargetTable = nullptr;
  TFormField* TargetField = nullptr;
  int TargetRecNo = 0;
  TFormTable* SourceTable = nullptr;  // set by the lookup form
  bool SelectAllAllowed = false;
  bool SelectAllRequested = false;
  std::vector<int> Selected;
  void clear() {
    TargetTable = nullptr;
    TargetField = nullptr;
    SourceTable = nullptr;
    Selected.clear();
  }
};

struct TQryInfo {
  std::string ConditionText;  // from the query frame, appended to every table query
  std::string ParamText;      // the opener's parameter
  bool Cancelled = false;
  bool Reload = false;
};

struct TFuncPrmDef {
  int AccessLevel = 0;  // 1 an ordinary user, 999 ADMIN
  std::string BaseMask;
  std::string Rights;
};

// The rights of a user on a form: kind and sub-kind from FCtrlType (a sub-id of 100 or more
// replaces it), the base mask (kind default AND FuncMask) and, for users other than ADMIN, the
// base mask AND the user's mask. False when the user holds no right.
struct RightsInput {
  int FCtrlType = 0;
  int SubID = 0;
  std::string FuncMask;
  bool Admin = false;
  std::string UserMask;
};
bool ComputeRights(const RightsInput& in, TFuncPrmDef& out, int& kind, int& subKind);

// The bounds a restored form takes: the main window's on a screen at most 900 pixels wide,
// else 798 x 598 centred on the screen.
QRect formRestoreBounds(const QRect& screen, const QRect& mainWindowBounds);

class TFrmBase : public QWidget {
  Q_OBJECT
 public:
  // The form of function funcId with the opener's parameter text. Nothing is loaded until
  // Create().
  TFrmBase(int funcId, const std::string& paramText, QWidget* parent = nullptr);
  ~TFrmBase() override;

  // Loads the metadata, checks the rights (refusal ends the operation), makes the actions,
  // sets the caption and the language and applies the rights.
  void Create();

  // ---- operations the frames and the list forms call ----
  virtual void InitFormSet();
  virtual void ArrangeFrames(QObject* sender) { (void)sender; }
  virtual void RefreshFrames() {}
  virtual void SetLanguage(int lcid);
  virtual void UpdateStatusClock(bool maximized) { (void)maximized; }
  virtual void SetStatusText(const std::string& text) { (void)text; }
  virtual void ApplyRights();
  virtual void SyncFrames(dataset::ClientDataSet* ds, int index, const std::string& key, int pageIndex) {
    (void)ds, (void)index, (void)key, (void)pageIndex;
  }
  virtual void OpenTable(int region, int index, const std::string& sortKeys);
  virtual void ApplyRefValues();
  virtual void CollectSelection() {}

  // Saves every changed table of regions 1-3 in one call. withSender: the Save button (no
  // question); without: closing asks first. Answers true when something was saved.
  bool ActSave(bool withSender);
  // The Save button: ActSave with a sender; the document form adds its own step.
  virtual void ActSaveExecute() { ActSave(true); }
  void ActClose();
  void ActExit();
  void DBActIns();
  void DBActDel();
  void DBActCancel();
  void DBActUndo();

  static TFrmBase* FindFormByInstance(long long number);
  QAction* action(const std::string& name) const;
  const std::vector<QAction*>& actions() const { return actions_; }
  // The table the row actions work on (the navigator bound last).
  void setCurrentTable(TFormTable* t) { currentTable_ = t; }
  TFormTable* currentTable() const { return currentTable_; }
  // A form opened as a lookup: the opener's link record, the select actions shown.
  void setLookupLink(TDataCopy* link);
  TDataCopy* openerLink() const { return openerLink_; }
  long long openerInstance() const { return openerInstance_; }
  // The statement OpenTable sends for a table (scope, parameter, condition, sort keys).
  std::string TableSql(const TFormTable& table, const std::string& sortKeys) const;

  int FuncID, FormID, SubID;
  long long Instance;
  TFormSet FormSet;
  com::Variant Params;
  TQryInfo QryInfo;
  TFuncPrmDef Rights;
  std::unique_ptr<TPreDefine> PreDefine;
  bool GridReadOnly = false;
  TDataCopy DataCopy;
  int FormKind = 0, FormSubKind = 0;
  std::function<void(int region, int index)> OpenTableHook;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  // The list and document forms: the first show (tables loaded there) and the close.
  virtual void FormShow();
  virtual void FormClose() {}
  void makeActions();

  std::vector<QAction*> actions_;
  TFormTable* currentTable_ = nullptr;
  TDataCopy* openerLink_ = nullptr;
  long long openerInstance_ = 0;
  bool shown_ = false;
  bool closing_ = false;

 private:
  void loadScriptTable(TFormTable& t);
  void saveBeforeClose();
};

extern const char* const kSaveQuestion;    // "有数据修改了,是否保存?"
extern const char* const kSaved;           // "数据保存成功"
extern const char* const kNoScript;        // "表对应的脚本未找到."
extern const char* const kCancelAllQuestion;  // "是否取消全部修改？"

}  // namespace fis::app
