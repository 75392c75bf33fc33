// The main window: the group bar of functions on the left, the launch pad of pictures and
// labels, the help / exit tool bar and the status bar with a marquee and a clock.
#pragma once

#include <QMainWindow>
#include <QRect>
#include <vector>

class QLabel;
class QToolButton;
class QListWidget;
class QTimer;

namespace fis::app {

struct StartLayout {
  int leftPanelWidth;
  int bottomPanelHeight;
  int analysisSpacing;
  double scale;
};
// The layout rules for a window `width` pixels wide (s = width / 800).
StartLayout computeStartLayout(int width);

struct LaunchItem {
  const char* caption;
  int id;
};
struct LaunchGroup {
  const char* caption;
  std::vector<LaunchItem> items;
};
const std::vector<LaunchGroup>& launchGroups();

class GroupBar;
class LaunchPad;

class TFstart : public QMainWindow {
 public:
  explicit TFstart(QWidget* parent = nullptr);

  GroupBar* groupBar() const { return groups_; }
  LaunchPad* launchPad() const { return pad_; }
  bool groupExpanded(int index) const;
  void RecomputeLayout();
  // The first-activation and maximise / restore rules.
  void firstActivation();
  void maximiseCommand();
  void restoreCommand();
  const QRect& rememberedBounds() const { return remembered_; }

 protected:
  void changeEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void setAnalysisGroupsExpanded(bool on);
  void maximise();
  GroupBar* groups_;
  LaunchPad* pad_;
  QLabel* marquee_;
  QLabel* field_;
  QLabel* clock_;
  QTimer* timer_;
  bool firstPending_ = true;
  QRect remembered_;
};

}  // namespace fis::app
