// The picture lists every form shares: the tool-bar pictures (enabled, and the same greyed for
// disabled buttons) and the 24 x 24 pictures of the chart tool bars. The pictures are the
// program's own, kept as a Qt resource (pictures/pictures.qrc).
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <vector>

namespace fis::app {

class TImageList {
 public:
  explicit TImageList(QSize size = QSize(16, 16)) : size_(size) {}
  QSize size() const { return size_; }
  int Count() const { return static_cast<int>(images_.size()); }
  // A null pixmap for an index outside the list.
  QPixmap Image(int index) const;
  void Add(const QPixmap& picture);  // scaled to the list's size when it differs

 private:
  QSize size_;
  std::vector<QPixmap> images_;
};

// Tool-bar pictures by index; the indexes are fixed, forms and dialogs refer to them.
namespace toolbar {
enum : int {
  kHelp = 0, kHelpOff = 1, kReturn = 2, kReturnOff = 3, kNew = 4, kNoPicture = 5, kImport = 6, kExport = 7,
  kEdit = 8, kDelete = 9, kSave = 10, kCancel = 11, kRefresh = 12, kFirst = 13, kPrior = 14, kNext = 15,
  kLast = 16, kQuery = 17, kPrint = 18, kPreview = 19, kCopy = 20, kPaste = 21, kFind = 22, kOk = 23,
  kNo = 24, kChart = 25, kTable = 26, kClear = 27, kExpand = 28, kCollapse = 29, kSwap = 30, kLink = 31,
  kFilter = 32, kCheck = 33, kLanguage = 34, kExit = 35, kCount = 36
};
}  // namespace toolbar

// Chart tool-bar pictures by index (24 x 24): the chart kinds, then the frame's buttons.
namespace chartbar {
enum : int {
  kLine = 0, kBar = 1, kHorizontalBar = 2, kArea = 3, kPoint = 4, kPie = 5, kFastLine = 6, kSwapRows = 7,
  k3D = 8, kSavePicture = 9, kPareto = 10, kCount = 11
};
}  // namespace chartbar

// Fills the three lists from the resource; the disabled pictures are the enabled ones greyed.
void LoadToolbarPictures(TImageList& enabled, TImageList& disabled, TImageList& chart);

// Copies picture `index` of the enabled tool-bar list of DmMain into `bitmap` (a null
// pixmap when there is no DmMain or no such picture).
void GetToolbarBitmap(int index, QPixmap& bitmap);
// The same picture as an icon for a tool-bar action (a null icon when there is none).
QIcon ToolbarIcon(int index);

}  // namespace fis::app
