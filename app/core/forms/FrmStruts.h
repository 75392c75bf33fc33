// The list form TFrmStruts: up to three frames (left, top, bottom) split by two splitters, and
// the query view, or the query frame in a modal dialog.
#pragma once

#include "FrmBaseEx.h"

class QSplitter;

namespace fis::app {

class TFrameBase;
class TFrmCls;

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
  // The export dialog, then ExportFrames.
  void ActExportExecute();
  // The bottom and left frames export first (not last), the top frame last; "导出完成" when the
  // top frame wrote its file. Answers whether it did.
  bool ExportFrames(const std::string& fileName, int filterIndex);
  // The query frame in a modal dialog (FQryCtrl 4 or 1024): OK (1) searches as the query view
  // does, Cancel (2) or closing the dialog leaves the tables as they are. Answers the result.
  int RunModalQuery();
  bool modalQuery() const { return (FormSet.FQryCtrl & (4 | 1024)) != 0; }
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
  bool makeQueryFrame();
  // After a search: the frames built once, the panes shown and, unless cancelled, the reload.
  void searchDone();
  void setSplitSizes();
  void showPanes();
  std::vector<TFrameBase*> framesInOrder() const;  // bottom, left, top
  TFrameBase* left_ = nullptr;
  TFrameBase* top_ = nullptr;
  TFrameBase* bottom_ = nullptr;
  TFrameBase* query_ = nullptr;
  bool framesBuilt_ = false;
  bool queryView_ = false;
  TFrmCls* queryDialog_ = nullptr;
};

// Registers the list form and the document form with the launcher: list-form ids open a
// TFrmStruts, document-form ids a TFrmDocSmp.
void registerListForms();

extern const char* const kDocDeleteQuestion;  // "数据删除将不能恢复,是否继续?"
extern const char* const kExported;           // "导出完成"

}  // namespace fis::app
