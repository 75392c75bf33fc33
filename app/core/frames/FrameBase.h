// The base of every data frame of a metadata form. A frame shows one region of its form: one
// data control when the region has one table, or one page per table. It makes each table's
// dataset and data source, checks required input before a post, fills initial values and
// document numbers into a new row, binds the record navigator, and offers the operations
// through which the list forms drive all their frames alike. The frame factory makes the frame
// class of a type code; frame classes join it by their kind.
#pragma once

#include <QFrame>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ClientDataSet.h"
#include "FormDefs.h"
#include "FunctionId.h"

class QTabWidget;
class QToolBar;

namespace fis::app {

class TFrmBase;
class CdsSource;

class TFrameBase : public QFrame {
  Q_OBJECT
 public:
  explicit TFrameBase(TFrmBase* form);
  ~TFrameBase() override;

  // ---- virtual operations, in slot order ----
  virtual dataset::ClientDataSet& GetSelectionSet(int index, dataset::ClientDataSet& ds, const std::string& fieldList);
  virtual void RefreshTable();
  virtual QWidget* CreateDataControl(int index) = 0;
  virtual void AfterInsertRecord(dataset::ClientDataSet& ds, int region) { (void)ds, (void)region; }
  virtual void BeforePostRecord(dataset::ClientDataSet& ds, int region) { (void)ds, (void)region; }
  virtual void BuildFrame(int region);
  virtual void ArrangeLayout(QObject* sender) { (void)sender; }
  virtual int GetPreferredHeight() { return 0; }
  virtual bool ExportToFile(const std::string& fileName, int filterIndex, bool last) {
    (void)fileName, (void)filterIndex, (void)last;
    return false;
  }
  virtual void SyncWithDataSet(dataset::ClientDataSet* ds, int index, const std::string& key, int pageIndex) {
    (void)ds, (void)index, (void)key, (void)pageIndex;
  }
  virtual void DeleteSelected() {}
  virtual void RefreshView() {}
  virtual void FocusNext();
  virtual void ReleaseControls();

  // False when the form has no such table; else it becomes the current table and gets its
  // dataset and data source once.
  bool PrepareTable(int region, int index);
  void BindNavigator(int region, int index);
  TFormTable* ActivePageTable();
  int ActivePageIndex() const;
  void SetPageCaption(int index, const std::string& caption, bool numbered);

  // The required-input check and the initial values of a new row of table t.
  void CheckRequired(TFormTable& t, dataset::ClientDataSet& ds);
  void FillInitialValues(TFormTable& t, dataset::ClientDataSet& ds);

  TFrmBase* Form;
  int Region = 0;
  int FrameCode = 0;
  TFormTable* CurTable = nullptr;
  QTabWidget* PageControl = nullptr;
  QToolBar* Navigator = nullptr;
  std::vector<QWidget*> Controls;
  std::vector<std::unique_ptr<dataset::ClientDataSet>> SelectionSets;
  QFrame* RzPnlFrameD;
  QFrame* PnlFrameB;

 protected:
  int tableCount() const;
  TFormTable* tableAt(int index) const;
};

// ---- the frame factory ----
using FrameMaker = std::function<TFrameBase*(TFrmBase* form)>;
void registerFrameKind(FrameKind kind, FrameMaker maker);
// The frame of type code `code` for the form (owned by it); nullptr for a code without one.
TFrameBase* CreateFrame(int code, TFrmBase* form);

// Colours of the frames (Qt RGB).
namespace frameColors {
constexpr unsigned kInputed = 0xD0D0FF;   // required columns
constexpr unsigned kReadOnly = 0xE7E7E7;
constexpr unsigned kFrozen = 0xC4C4FF;
constexpr unsigned kFixed = 0xD5DEF2;     // titles, page control
constexpr unsigned kGridLine = 0xA6CAF0;  // grid lines, navigator
constexpr unsigned kFooter = 0xFFFFE1;
constexpr unsigned kMissing = 0xFF0000;   // label of a column the dataset lacks
}  // namespace frameColors

// The role colour of a column: read-only wins over required; 0xFFFFFF for an editable column.
unsigned ColumnColor(const TFormField& f);

extern const char* const kRequiredMissing;  // "必录数据 %s 没有输入."

}  // namespace fis::app
