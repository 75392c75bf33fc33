// The base of the list and document forms: the base form with its two tool bars, the status
// bar with clock, the print, link, select and close menus, the function links of S_FormLink,
// the selection actions of a lookup form, the data export of the open tables and the new and
// edit document actions that open the form's document form.
#pragma once

#include "FrmBase.h"

class QLabel;
class QMenu;
class QStatusBar;
class QTimer;
class QToolButton;

namespace fis::app {

class TToolBarEx;

// A link's condition without its "&...&" segments (the ampersands included).
std::string StripLinkSegments(const std::string& filter);

// The clock of a form's status bar: on screens wider than 900 pixels it shows while the form is
// maximised or the main window is in its normal state; else it is hidden.
bool StatusClockVisible(int screenWidth, bool maximized, bool mainWindowNormal);
// The main window is neither maximised nor minimised (true when there is none).
bool MainWindowNormal();

// The files of the data export: "<folder>/<caption made safe>_T<i>.dat" (top), "_B<i>" (bottom),
// "_L<i>" (left).
std::string DataExportFile(const std::string& folder, const std::string& caption, char region, int index);

// Document modes a list form sets before it opens its document form.
enum TDocMode { dmNone = 0, dmNew = 1, dmEdit = 2 };

class TFrmBaseEx : public TFrmBase {
  Q_OBJECT
 public:
  TFrmBaseEx(int funcId, const std::string& paramText, QWidget* parent = nullptr);
  void SetLanguage(int lcid) override;
  void UpdateStatusClock(bool maximized) override;
  void SetStatusText(const std::string& text) override;
  std::string statusText() const;

  void ActSelectExecute();
  void ActSelectAllExecute();
  void ActPrintExecute() {}
  // Saves every open table of the top, bottom and left regions as a client-dataset file in
  // the work folder; answers the files written.
  std::vector<std::string> NDataExpClick();
  // Document mode 1 / 2; on a form of sub-id 110 its document form (sub-id 111) opens modally
  // with this form as its opener, and the form reloads afterwards keeping its record numbers.
  virtual void ActDocNewExecute();
  virtual void ActDocEditExecute();
  // The function links of the form and sub-id: one action and one item of pmLink per row;
  // without a row the link action is hidden.
  void LoadFuncLinks();
  // Opens the target of link `indexId`; answers the window opened (nullptr when none).
  QWidget* RunFuncLink(int indexId);

  TToolBarEx* TBatMain;
  TToolBarEx* TBarHelp;
  QStatusBar* StatusBar;
  QLabel* RzClockStatus;
  QLabel* RzStatusPnl;
  QLabel* RzStatusPR;
  QMenu* pmSelected;
  QMenu* pmPrint;
  QMenu* pmClose;
  QMenu* pmLink;
  QToolButton* selectButton() const { return selectButton_; }
  int DocMode = dmNone;

 protected:
  void FormShow() override;
  // Where the subclasses put their panels.
  QWidget* body() const { return body_; }
  void makeToolBars();
  // After the document form closed: every region reloads, each table back on its record.
  void reloadKeepingPlaces();
  // Every region's tables read again from the database; the reload flag is down afterwards,
  // also when a table fails.
  void reloadTables();

 private:
  void openDocumentForm();
  QWidget* body_;
  QTimer* clock_;
  QToolButton* selectButton_ = nullptr;
};

extern const char* const kOpenerClosed;    // "取数窗体已关闭"
extern const char* const kDataExported;    // "数据集导出完成."

}  // namespace fis::app
