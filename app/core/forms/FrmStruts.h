// The concrete metadata windows. TFrmBaseEx adds to the base form its tool bars, status bar with
// clock and the selection actions of a lookup form; TFrmStruts is the list form: up to three
// frames (left, top, bottom) split by two splitters, and the query view.
#pragma once

#include "FrmBase.h"

class QLabel;
class QMenu;
class QSplitter;
class QStatusBar;
class QTimer;
class QToolButton;

namespace fis::app {

class TToolBarEx;
class TFrameBase;

// A link's condition without its "&...&" segments (the ampersands included).
std::string StripLinkSegments(const std::string& filter);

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

 protected:
  void FormShow() override;
  // Where the subclasses put their panels.
  QWidget* body() const { return body_; }
  void makeToolBars();

 private:
  QWidget* body_;
  QTimer* clock_;
  QToolButton* selectButton_ = nullptr;
};

class TFrmStruts : public TFrmBaseEx {
  Q_OBJECT
 public:
  TFrmStruts(int funcId, const std::string& paramText, QWidget* parent = nullptr);
  ~TFrmStruts() override { FormClose(); }
  // Create() and the form's own start: the frames, or the query view first.
  void FormCreate();

  void ArrangeFrames(QObject* sender) override;
  void RefreshFrames() override;
  void SetLanguage(int lcid) override;
  void SyncFrames(dataset::ClientDataSet* ds, int index, const std::string& key, int pageIndex) override;
  void CollectSelection() override;
  void ActSearchExecute();
  void ActDocDelExecute();
  // The form became active: each frame puts the focus back on its control.
  void FormActivate();

  TFrameBase* frame(int region) const;
  bool framesBuilt() const { return framesBuilt_; }
  QWidget *PnlBack, *PnlQuery, *PnlLeft, *PnlTop, *PnlBottom;
  QSplitter *SplitH, *SplitV;

 protected:
  void FormShow() override;
  void FormClose() override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void buildFrames();
  void setSplitSizes();
  void showPanes();
  std::vector<TFrameBase*> framesInOrder() const;  // bottom, left, top
  TFrameBase* left_ = nullptr;
  TFrameBase* top_ = nullptr;
  TFrameBase* bottom_ = nullptr;
  TFrameBase* query_ = nullptr;
  bool framesBuilt_ = false;
  bool queryView_ = false;
};

// Registers the list form with the launcher: list-form ids open a TFrmStruts.
void registerListForms();

extern const char* const kOpenerClosed;      // "取数窗体已关闭"
extern const char* const kDocDeleteQuestion;  // "数据删除将不能恢复,是否继续?"

}  // namespace fis::app
