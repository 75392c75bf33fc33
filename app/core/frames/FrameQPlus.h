// The query frame of the list forms: one condition row per query column (join word, operator,
// one or two values), the user's last conditions saved as "RECENT" and restored at build, and
// OK / Cancel handing the condition to the form's search. For a stored procedure the rows are
// the procedure's parameters.
#pragma once

#include <QScrollArea>
#include <string>
#include <vector>

#include "ClientDataSet.h"
#include "FrameBase.h"
#include "QryCondition.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace fis::app {

// A scroll box painted with a gradient from Color to Color2, top to bottom (or left to right).
class TScrollBoxEx : public QScrollArea {
 public:
  explicit TScrollBoxEx(QWidget* parent = nullptr);
  unsigned Color = 0xFFFFFF;    // Qt RGB
  unsigned Color2 = 0xA6CAF0;   // $F0CAA6
  bool Horizontal = false;
  QWidget* content() const { return content_; }

 private:
  QWidget* content_;
};
// The colour of line `i` of `n` between two RGB colours, each channel interpolated and rounded.
unsigned GradientColorAt(unsigned from, unsigned to, int i, int n);

struct TQryCtrl {
  std::string FFieldID, FFieldName;
  int FDataType = 0;
  int FRefForm = 0;
  int FieldIndex = 0;  // descriptor index
  QLabel* Label = nullptr;
  QWidget* Edit1 = nullptr;
  QWidget* Edit2 = nullptr;
  QComboBox* OpCombo = nullptr;
  QComboBox* JoinCombo = nullptr;
  int RowNo = 0;
  bool Active = true;
  int LookupEditor = 0;  // 1 or 2: the editor that last asked for a lookup value
  int EnterAsked = 0;    // the editor whose Enter has already asked for a lookup
  dataset::FieldType FieldType = dataset::FieldType::String;
};

class TFrameQPlus : public TFrameBase {
  Q_OBJECT
 public:
  explicit TFrameQPlus(TFrmBase* form);
  void BuildFrame(int region) override;
  void ArrangeLayout(QObject* sender) override;
  QWidget* CreateDataControl(int index) override { (void)index; return nullptr; }

  void InitQryCondition();
  void QryAddClick();
  void QryLogicChange(int row);
  void QryOpChange(int row);
  void BtOkClick();
  void BtCancelClick();
  void SmpCSAfterPost();
  // Opens the function a reference (kind 3) row points to as a lookup; its 选定 fills SmpCS
  // "FieldValue", which then goes into editor `editorNo` (1 or 2) of the row.
  void AskLookup(int row, int editorNo);

  // The rows as the condition builder reads them.
  std::vector<QryCondRow> conditionRows() const;
  // Stores the active rows with a first value under the saved-query id.
  void SaveConditions();
  static std::string editorText(QWidget* e);
  static void setEditorText(QWidget* e, const std::string& text);

  std::vector<TQryCtrl> Rows;
  bool ProcMode = false;
  int SavedQueryId = 0;
  std::string InitialCondition;
  int CurrentRow = -1;
  TScrollBoxEx* ScrollBox;
  QComboBox* QryList;
  QPushButton* BtQryAdd;
  QPushButton* BtOk;
  QPushButton* BtCancel;
  dataset::ClientDataSet QuryHCS;
  dataset::ClientDataSet SmpCS;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void makeRowControls(TQryCtrl& r);
  int findSavedQuery();
  void loadSavedQueryId();
  TFormTable* table_ = nullptr;
  TFormTable smpTable_;  // SmpCS as the lookup's target
  TFormField smpField_;
};

}  // namespace fis::app
