// The main window: the group bar of functions on the left, the launch pad of pictures and
// labels, the help / exit tool bar and the status bar with a marquee and a clock.
#pragma once

#include <QMainWindow>
#include <QPolygonF>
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
  // The status bar's user and account set, once the login has filled the session.
  void ShowSessionFields();
  // The launch pad's connecting lines and what they must keep clear of, in pad coordinates.
  const std::vector<QPolygonF>& launchLinks() const;
  std::vector<QRect> launchLabelRects() const;
  std::vector<QRect> launchPictureRects() const;

 protected:
  void changeEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void setAnalysisGroupsExpanded(bool on);
  void maximise();
  // After the window was maximised: the analysis groups open on a screen wider than 900 pixels.
  void afterMaximise();
  GroupBar* groups_;
  LaunchPad* pad_;
  QLabel* marquee_;
  QLabel* field_;
  QLabel* clock_;
  QTimer* timer_;
  bool firstPending_ = true;
  bool restoring_ = false;
  QRect remembered_;
};

}  // namespace fis::app
