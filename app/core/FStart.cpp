/*
 * Builds the main window: a bar of collapsible groups on the left and a pad of labels, pictures
 * and connecting lines on the right, whose entries start functions through LaunchFunction by id.
 * One scale, the window width over 800, drives the layout. RecomputeLayout hands it to both
 * panels, and the pad then places labels, pictures and lines in that order, since each step reads
 * the positions of the one before. Activation and window state changes arrive in changeEvent,
 * which maximises the window, opens or closes the last two groups and recomputes. The bounds
 * remembered at the first activation are the basis for every later restore.
 */
#include "FStart.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>
#include <cmath>

#include "AppTexts.h"
#include "FTsBase.h"
#include "FunctionId.h"
#include "Launcher.h"
#include "LinkRoute.h"
#include "SilentAbort.h"
#include "ToolBarEx.h"
#include "UserInfo.h"

namespace fis::app {

// A width of 800 gives 178, 30, 22 and scale 1; a width of 1600 gives 356, 230, 42 and scale 2.
StartLayout computeStartLayout(int width) {
  const double s = width / 800.0;
  return {static_cast<int>(std::floor(178 * s)), static_cast<int>(std::floor(200 * s - 200)) + 30,
          static_cast<int>(std::floor(20 * s - 18)) + 20, s};
}

// The order of the groups matters: the bar opens group 0 at the start, and
// TFstart::setAnalysisGroupsExpanded addresses groups 4 and 5 by position.
const std::vector<LaunchGroup>& launchGroups() {
  static const std::vector<LaunchGroup> g = {
      {"报表导入导出", {{"报表格式导出", -9500}, {"报表数据导入", -2100}, {"报表档案透视", -3100}, {"公式设定", -9300}}},
      {"报表数据维护", {{"报表数据修改", -3200}, {"报表数据删除", -3300}, {"报表数据管理", -9600}, {"公司信息维护", -1100}}},
      {"财务分析指标", {{"现金流量表", -9100}, {"财务指标", -9000}, {"杜邦分析指标", -8200}}},
      {"经典财务分析", {{"同比分析", -5100}, {"结构分析", -5500}, {"趋势分析", -5300}, {"环比分析", -5400}}},
      {"财务分析报告", {{"图文分析报告", -9400}, {"公司信息维护", -9700}, {"读取税务报表", -9800}}},
      {"评估", {{"企业绩效评估", -21000}, {"企业纳税评估", -20000}}},
  };
  return g;
}

// ---- group bar ------------------------------------------------------------------------

class GroupBar : public QWidget {
 public:
  explicit GroupBar(QWidget* parent) : QWidget(parent) {
    setObjectName("GroupBar");
    // A child widget shows its parent's background unless it fills its own, so the palette colour
    // set below needs this.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xDD, 0xE7, 0xF5));
    setPalette(pal);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->setSpacing(2);
    for (const LaunchGroup& g : launchGroups()) {
      auto* head = new QToolButton(this);
      head->setText(QString::fromUtf8(g.caption));
      head->setCheckable(true);
      head->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
      head->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      head->setStyleSheet(
          "QToolButton { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #3A6FB7, stop:1 #1F4E8C);"
          " color: white; font-weight: bold; padding: 4px; border: none; text-align: left; }");
      auto* list = new QListWidget(this);
      list->setFrameShape(QFrame::NoFrame);
      // Without mouse tracking, itemEntered would come only while a button is held, and the
      // highlight would not follow the pointer.
      list->setMouseTracking(true);
      list->setStyleSheet("QListWidget { background: #F4F8FD; } QListWidget::item { padding: 3px; }"
                          " QListWidget::item:selected { background: #FFE9A8; color: black; }");
      for (const LaunchItem& it : g.items) {
        auto* item = new QListWidgetItem(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QString::fromUtf8(it.caption));
        item->setData(Qt::UserRole, it.id);
        list->addItem(item);
      }
      // The height fits all rows, so the list needs no scroll bar. It has to be set after the
      // items are added, because an empty list has no row to measure.
      list->setFixedHeight(list->sizeHintForRow(0) * list->count() + 6);
      list->setVisible(false);
      connect(head, &QToolButton::toggled, list, &QWidget::setVisible);
      connect(list, &QListWidget::itemEntered, list, [list](QListWidgetItem* i) { list->setCurrentItem(i); });
      connect(list, &QListWidget::itemClicked, list, [](QListWidgetItem* i) { LaunchFunction(i->data(Qt::UserRole).toInt()); });
      // The pointer's Leave event goes to the viewport, not to the list, so the filter is
      // installed there.
      list->viewport()->installEventFilter(this);
      lay->addWidget(head);
      lay->addWidget(list);
      heads_.push_back(head);
      lists_.push_back(list);
    }
    lay->addStretch();
    // This comes after the connections: checking the head emits toggled, and that signal is what
    // shows the first list.
    if (!heads_.empty()) heads_[0]->setChecked(true);
  }
  // An index outside the groups is ignored here and answers false in expanded(), whereas list()
  // throws std::out_of_range.
  void setExpanded(int i, bool on) {
    if (i >= 0 && i < static_cast<int>(heads_.size())) heads_[static_cast<size_t>(i)]->setChecked(on);
  }
  bool expanded(int i) const {
    return i >= 0 && i < static_cast<int>(heads_.size()) && heads_[static_cast<size_t>(i)]->isChecked();
  }
  int count() const { return static_cast<int>(heads_.size()); }
  QListWidget* list(int i) const { return lists_.at(static_cast<size_t>(i)); }

 protected:
  // Takes the highlight off when the pointer leaves a list. The event is only watched and goes on
  // to its receiver.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Leave)
      for (QListWidget* l : lists_)
        if (l->viewport() == o) l->clearSelection();
    return QWidget::eventFilter(o, e);
  }

 private:
  // The two vectors run parallel, a head and its list at the same index. The widgets belong to
  // this bar as their Qt parent, so the pointers are never deleted here.
  std::vector<QToolButton*> heads_;
  std::vector<QListWidget*> lists_;
};

// ---- launch pad -----------------------------------------------------------------------

namespace {

// x and y are multiplied by the scale. In section 1 only a y above 0 is a position and starts the
// column; the other labels of that section, and those of section 2, are counted down from the
// label before them.
struct PadLabel {
  const char* caption;
  int id;
  int x, y;  // at scale 1, inside the pad
  int section;  // 1: the analysis column, spaced by the rule
};
struct PadPicture {
  const char* name;
  int id;
  int labelIndex;  // the label the picture stands over
  int above;       // 60, the indicator picture 55
  QColor color;
  QStyle::StandardPixmap glyph;
};

// Rows are referred to by position: labelIndex of a picture points into this list, and the
// analysis column is counted in list order. A row inserted in the middle shifts both.
const std::vector<PadLabel>& padLabels() {
  static const std::vector<PadLabel> l = {
      {"现金流量表", -3200, 40, 120, 0},   {"资产负债表", -3200, 40, 140, 0},
      {"报表档案", -3100, 40, 290, 0},     {"财务指标计算", -9000, 230, 120, 0},
      {"财务指标计算", -9000, 230, 290, 0}, {"同比分析", -5100, 430, 70, 1},
      {"结构分析", -5500, 430, 0, 1},      {"趋势分析", -5300, 430, 0, 1},
      {"环比分析", -5400, 430, 0, 1},      {"杜邦分析", -8200, 430, 0, 2},
      {"图文分析报告", -9400, 40, 420, 0}, {"财务分析报告", -9400, 40, 440, 0},
      {"企业纳税评测", -20000, 230, 440, 0}, {"企业绩效评估", -21000, 430, 440, 0},
      {"报表数据导入", -2100, 130, 205, 0}, {"报表格式导出", -9500, 330, 205, 0},
  };
  return l;
}

// LaunchPad::routeLinks names its link ends by position in this list, so a new order here needs
// new pairs there.
const std::vector<PadPicture>& padPictures() {
  static const std::vector<PadPicture> p = {
      {"PicReportEdit", -3200, 0, 60, QColor(0x2F, 0x7D, 0xC9), QStyle::SP_FileDialogContentsView},
      {"PicReportImport", -2100, 14, 60, QColor(0x3B, 0xA5, 0x5C), QStyle::SP_ArrowDown},
      {"PicArchive", -3100, 2, 60, QColor(0xC9, 0x8A, 0x2F), QStyle::SP_DirIcon},
      {"PicIndicator", -9000, 3, 55, QColor(0x8E, 0x44, 0xAD), QStyle::SP_FileDialogDetailedView},
      {"PicAnalysisReport", -9400, 10, 60, QColor(0xC0, 0x39, 0x2B), QStyle::SP_FileIcon},
      {"PicFormatExport", -9500, 15, 60, QColor(0x16, 0xA0, 0x85), QStyle::SP_ArrowUp},
      {"PicTaxTest", -20000, 12, 60, QColor(0xD3, 0x54, 0x00), QStyle::SP_DialogApplyButton},
      {"PicGrade", -21000, 13, 60, QColor(0x27, 0xAE, 0x60), QStyle::SP_DialogYesButton},
  };
  return p;
}

QPixmap tilePixmap(const PadPicture& p, const QStyle* style, int size) {
  QPixmap pm(size, size);
  // A new pixmap has undefined content; the transparent fill keeps the corners outside the rounded
  // tile clear.
  pm.fill(Qt::transparent);
  QPainter g(&pm);
  g.setRenderHint(QPainter::Antialiasing);
  QLinearGradient grad(0, 0, 0, size);
  grad.setColorAt(0, p.color.lighter(140));
  grad.setColorAt(1, p.color);
  g.setBrush(grad);
  g.setPen(p.color.darker(130));
  g.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), 8, 8);
  // The icon may come out smaller than asked, so the centring below uses its real size. A full
  // glyph of 24 in a tile of 48 starts at 12.
  const QPixmap glyph = style->standardIcon(p.glyph).pixmap(size / 2, size / 2);
  g.drawPixmap((size - glyph.width()) / 2, (size - glyph.height()) / 2, glyph);
  return pm;
}

}  // namespace

// labels_ and pictures_ follow the order of padLabels() and padPictures(), so one index serves
// both the widget and its data. The property "fisId" carries the function id, and the event filter
// uses it to recognise the pad's entries.
class LaunchPad : public QWidget {
 public:
  explicit LaunchPad(QWidget* parent) : QWidget(parent) {
    setObjectName("LaunchPad");
    setMouseTracking(true);
    for (const PadLabel& l : padLabels()) {
      auto* lab = new QLabel(QString::fromUtf8(l.caption), this);
      lab->setProperty("fisId", l.id);
      lab->setCursor(Qt::PointingHandCursor);
      lab->setStyleSheet("QLabel { color: #123A6B; font-weight: bold; } QLabel:hover { color: #C0392B; }");
      lab->installEventFilter(this);
      labels_.push_back(lab);
    }
    for (const PadPicture& p : padPictures()) {
      auto* pic = new QLabel(this);
      pic->setObjectName(p.name);
      pic->setProperty("fisId", p.id);
      pic->setCursor(Qt::PointingHandCursor);
      pic->installEventFilter(this);
      pictures_.push_back(pic);
    }
  }

  // Places everything for scale s and can be repeated at will, as each position is worked out
  // afresh from the tables. bottomHeight is kept for painting the band and for keeping the lines
  // out of it.
  void relayout(double s, int bottomHeight) {
    s_ = s;
    bottom_ = bottomHeight;
    const int spacing = static_cast<int>(std::floor(20 * s - 18)) + 20;
    int analysisY = 0;
    for (size_t i = 0; i < labels_.size(); ++i) {
      const PadLabel& l = padLabels()[i];
      int y = static_cast<int>(l.y * s);
      // At scale 1 the spacing is 22 and the column starts at 70, so section 1 stands at 70, 92,
      // 114 and 136. Section 2 follows at 136 + 22 + 50 = 208.
      if (l.section == 1 && l.y > 0) analysisY = y;
      else if (l.section == 1) y = (analysisY += spacing);
      else if (l.section == 2) y = (analysisY += spacing + 50);
      // The label takes the size of its text now, because routeLinks treats its geometry as an
      // obstacle.
      labels_[i]->adjustSize();
      labels_[i]->move(static_cast<int>(l.x * s), y);
    }
    const int tile = 48;  // stands 60 (55) pixels above its label at any scale
    for (size_t i = 0; i < pictures_.size(); ++i) {
      const PadPicture& p = padPictures()[i];
      pictures_[i]->setPixmap(tilePixmap(p, style(), tile));
      pictures_[i]->resize(tile, tile);
      const QLabel* under = labels_[static_cast<size_t>(p.labelIndex)];
      // The offsets are not scaled; only the label's own position carries the scale.
      pictures_[i]->move(under->x() + 15, under->y() - p.above);
    }
    // The lines start from the final places of labels and pictures, so they are routed last.
    routeLinks();
    update();
  }

  const std::vector<QPolygonF>& links() const { return links_; }
  std::vector<QRect> labelRects() const {
    std::vector<QRect> out;
    for (const QLabel* l : labels_) out.push_back(l->geometry());
    return out;
  }
  std::vector<QRect> pictureRects() const {
    std::vector<QRect> out;
    for (const QLabel* p : pictures_) out.push_back(p->geometry());
    return out;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter g(this);
    QLinearGradient bg(0, 0, width(), height());
    bg.setColorAt(0, QColor(0xF7, 0xFA, 0xFF));
    bg.setColorAt(1, QColor(0xC9, 0xDB, 0xF2));
    g.fillRect(rect(), bg);
    // The bottom panel: a band with the product's name.
    const QRect band(0, height() - bottom_, width(), bottom_);
    QLinearGradient bb(0, band.top(), 0, band.bottom());
    bb.setColorAt(0, QColor(0x3A, 0x6F, 0xB7));
    bb.setColorAt(1, QColor(0x1F, 0x4E, 0x8C));
    g.fillRect(band, bb);
    g.setPen(Qt::white);
    g.drawText(band.adjusted(16, 0, -16, 0), Qt::AlignVCenter | Qt::AlignRight, QString::fromUtf8(texts::kMainCaption));
    g.setRenderHint(QPainter::Antialiasing);
    // The line is 2 pixels wide at scale 1 and never thinner than 1: a scale of 0.4 would give
    // 0.8.
    QPen pen(QColor(0x5B, 0x86, 0xC5), std::max(1.0, 2 * s_));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    g.setPen(pen);
    // Connecting lines with arrows, picture edge to picture edge, around the labels.
    for (const QPolygonF& path : links_) {
      if (path.size() < 2) continue;
      g.drawPolyline(path);
      // The last segment alone gives the arrow its direction, whatever bends come before it.
      const QPointF tip = path.back(), from = path[path.size() - 2];
      const QPointF d = tip - from;
      const double len = std::hypot(d.x(), d.y());
      // A last segment shorter than a pixel has no usable direction, and a length of 0 would be a
      // division by zero below.
      if (len < 1) continue;
      // u points along the segment and n across it. For a line running right at scale 1, u is (1,
      // 0) and n is (0, 1), so the two strokes end 8 pixels back and 4 to either side of the tip.
      const QPointF u = d / len, n(-u.y(), u.x());
      const double a1 = 8 * s_;
      g.drawLine(tip, tip - u * a1 + n * (a1 / 2));
      g.drawLine(tip, tip - u * a1 - n * (a1 / 2));
    }
  }
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    routeLinks();  // the free ways depend on the pad's size
  }
  // Handles the mouse for labels and pictures alike. Button releases and context menu requests on
  // them are consumed, while other events, and objects without the property, go to the base class.
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || !w->property("fisId").isValid()) return QWidget::eventFilter(o, e);
    const int id = w->property("fisId").toInt();
    if (e->type() == QEvent::MouseButtonRelease) {
      const auto* me = static_cast<QMouseEvent*>(e);
      // The id alone is not enough: two labels share -9000 and start the function directly, while
      // the picture offers the menu, whichever button was released.
      if (id == -9000 && w->objectName() == "PicIndicator") {
        analysisMenu(w);
        return true;
      }
      // Other buttons start nothing, but their release is consumed too.
      if (me->button() == Qt::LeftButton) LaunchFunction(id);
      return true;
    }
    if (e->type() == QEvent::ContextMenu) {
      if (w->objectName() == "PicIndicator") analysisMenu(w);
      if (w->objectName() == "PicAnalysisReport") {
        // Its one entry opens the analysis report, as a left click and the group bar do: the
        // id 0 would name list form 0, which no account set holds.
        QMenu m;
        m.addAction("图文分析报告", [] { LaunchFunction(-9400); });
        m.exec(w->mapToGlobal(QPoint(w->width(), 0)));
      }
      return true;
    }
    return QWidget::eventFilter(o, e);
  }

 private:
  // Report edit -> indicators -> analysis report, and the imports and exports around them.
  void routeLinks() {
    // Each pair holds positions in padPictures(), start first: {1, 0} runs from the import picture
    // to the report edit picture. The order counts, as later links give way to earlier ones.
    static constexpr std::pair<int, int> kLinks[] = {{1, 0}, {0, 3}, {2, 3}, {3, 4}, {0, 5}};
    links_.clear();
    // The band at the bottom is left out, so that no line is asked to run over it.
    const QRectF area(0, 0, width(), height() - bottom_);
    std::vector<QRectF> earlierRuns;  // kept off where possible, so that lines do not run together
    for (auto [a, b] : kLinks) {
      std::vector<QRectF> obstacles;
      for (const QLabel* l : labels_) obstacles.push_back(QRectF(l->geometry()));
      // The two pictures being joined are not obstacles, since the line has to begin and end at
      // them.
      for (size_t i = 0; i < pictures_.size(); ++i)
        if (static_cast<int>(i) != a && static_cast<int>(i) != b) obstacles.push_back(QRectF(pictures_[i]->geometry()));
      const QRectF from(pictures_[static_cast<size_t>(a)]->geometry()), to(pictures_[static_cast<size_t>(b)]->geometry());
      std::vector<QRectF> apart = obstacles;
      apart.insert(apart.end(), earlierRuns.begin(), earlierRuns.end());
      bool found = false;
      // Up to three tries: first around labels, other pictures and the runs of earlier links; then
      // with the earlier runs allowed; last with routeLink's default for the final distance
      // argument. The result of the last try is taken without asking whether a way was found.
      QPolygonF route = routeLink(from, to, apart, area, 6, &found);
      if (!found) route = routeLink(from, to, obstacles, area, 6, &found);
      if (!found) route = routeLink(from, to, obstacles, area);
      const std::vector<QRectF> runs = runsOf(route, 2);
      earlierRuns.insert(earlierRuns.end(), runs.begin(), runs.end());
      // One entry is stored for each pair, even a route with too few points; paintEvent passes
      // over those.
      links_.push_back(route);
    }
  }
  // exec() returns only after the menu closes, so the menu can live on the stack. It opens at the
  // top right corner of the picture.
  void analysisMenu(QWidget* w) {
    QMenu m;
    m.addAction("杜邦分析", [] { LaunchFunction(-8200); });
    m.addSeparator();
    m.addAction("同比分析", [] { LaunchFunction(-5100); });
    m.addAction("结构分析", [] { LaunchFunction(-5500); });
    m.addAction("趋势分析", [] { LaunchFunction(-5300); });
    m.addAction("环比分析", [] { LaunchFunction(-5400); });
    m.exec(w->mapToGlobal(QPoint(w->width(), 0)));
  }
  std::vector<QLabel*> labels_;
  std::vector<QLabel*> pictures_;
  std::vector<QPolygonF> links_;
  // These hold until the first relayout and equal the values for a window 800 wide.
  double s_ = 1;
  int bottom_ = 30;
};

// ---- main window ----------------------------------------------------------------------

TFstart::TFstart(QWidget* parent) : QMainWindow(parent) {
  setObjectName("Fstart");
  setWindowTitle(QString::fromUtf8(texts::kMainCaption));
  QFont f = font();
  f.setPointSize(9);
  setFont(f);
  HideConsolidated = true;

  auto* bar = new TToolBarEx(this);
  bar->setObjectName("ToolBar");
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  QAction* help = bar->addAction(style()->standardIcon(QStyle::SP_DialogHelpButton), "帮助");
  QAction* quit = bar->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), "退出");
  addToolBar(Qt::TopToolBarArea, bar);
  connect(help, &QAction::triggered, this, [] { guarded([] { ShowHelpTopic(texts::kMainHelpTopic); }); });
  connect(quit, &QAction::triggered, this, [this] { close(); });

  auto* central = new QWidget(this);
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  groups_ = new GroupBar(central);
  pad_ = new LaunchPad(central);
  row->addWidget(groups_);
  // The stretch gives the pad all the width that the group bar, fixed by RecomputeLayout, leaves
  // over.
  row->addWidget(pad_, 1);
  setCentralWidget(central);

  marquee_ = new QLabel(this);
  marquee_->setObjectName("Marquee");
  field_ = new QLabel(this);
  field_->setObjectName("StatusField");
  clock_ = new QLabel(this);
  clock_->setObjectName("Clock");
  statusBar()->addWidget(marquee_, 1);
  statusBar()->addPermanentWidget(field_);
  statusBar()->addPermanentWidget(clock_);
  ShowSessionFields();
  const QString scroll = QString::fromUtf8("欢迎使用财税分析评估系统    ");
  timer_ = new QTimer(this);
  // The lambda keeps its own copy of the text and the position, hence mutable. Each tick shows the
  // text turned by one more character: "ABCD" at position 1 reads "BCDA", and after the last
  // position it starts again at 0.
  connect(timer_, &QTimer::timeout, this, [this, scroll, pos = 0]() mutable {
    clock_->setText(QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"));
    marquee_->setText(scroll.mid(pos) + scroll.left(pos));
    pos = (pos + 1) % scroll.size();
  });
  timer_->start(1000);
  // The first tick comes only after a second, so both fields are filled by hand.
  clock_->setText(QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"));
  marquee_->setText(scroll);
  resize(800, 600);
  // Qt delivers no resize event while the window is hidden, so the layout for the size just set is
  // worked out here.
  RecomputeLayout();
}

bool TFstart::groupExpanded(int index) const { return groups_->expanded(index); }

void TFstart::ShowSessionFields() {
  // The user's code stands in when the name is empty.
  field_->setText(QString::fromStdString(UserInfo.UserName.empty() ? UserInfo.UserCode : UserInfo.UserName) + "  " +
                  QString::fromStdString(UserInfo.AcctSetName));
}

const std::vector<QPolygonF>& TFstart::launchLinks() const { return pad_->links(); }
std::vector<QRect> TFstart::launchLabelRects() const { return pad_->labelRects(); }
std::vector<QRect> TFstart::launchPictureRects() const { return pad_->pictureRects(); }

void TFstart::setAnalysisGroupsExpanded(bool on) {
  groups_->setExpanded(4, on);
  groups_->setExpanded(5, on);
}

// Reads the window's present width, so callers change the geometry first and call this afterwards.
// The same scale reaches both panels.
void TFstart::RecomputeLayout() {
  const StartLayout l = computeStartLayout(width());
  groups_->setFixedWidth(l.leftPanelWidth);
  pad_->relayout(l.scale, l.bottomPanelHeight);
}

void TFstart::maximise() {
  showMaximized();
  // Without a window manager (a bare X server) the request has no effect: take the work area.
  const QScreen* sc = screen() ? screen() : QGuiApplication::primaryScreen();
  // Nine tenths of the work area tell whether the request took effect: with 1920 pixels available,
  // a window narrower than 1728 is set to the whole area by hand.
  if (sc && width() < sc->availableGeometry().width() * 9 / 10) setGeometry(sc->availableGeometry());
}

void TFstart::firstActivation() {
  if (!firstPending_) return;
  // Cleared before maximising, because that can send further events to changeEvent, which must not
  // start this again.
  firstPending_ = false;
  maximise();
  if (width() > 900) setAnalysisGroupsExpanded(true);
  RecomputeLayout();
  setVisible(true);
  // Taken after maximising, so the remembered bounds are those of the large window; the restore
  // paths pass them to toolWindowRestoreBounds.
  remembered_ = geometry();
  MainFormBounds = remembered_;
}

// Judges by the screen's width, where firstActivation judges by the window's. Repeating it does no
// harm: the groups are already open and the layout comes out the same.
void TFstart::afterMaximise() {
  const QScreen* sc = screen() ? screen() : QGuiApplication::primaryScreen();
  if (sc && sc->geometry().width() > 900) setAnalysisGroupsExpanded(true);
  RecomputeLayout();
}

void TFstart::maximiseCommand() {
  hide();
  maximise();
  // changeEvent may schedule the same step for the state change; doing it here has the layout
  // ready before the window is shown.
  afterMaximise();
  show();
}

void TFstart::restoreCommand() {
  // While this is set, an activation arriving in changeEvent does not maximise the window again.
  restoring_ = true;
  hide();
  setAnalysisGroupsExpanded(false);
  // The window leaves the maximised state first, so that the bounds set below apply to a normal
  // window.
  showNormal();
  const QScreen* sc = screen() ? screen() : QGuiApplication::primaryScreen();
  // Without any screen a size of 1024 by 768 is assumed.
  const QRect screenRect = sc ? sc->geometry() : QRect(0, 0, 1024, 768);
  setGeometry(toolWindowRestoreBounds(screenRect, remembered_));
  RecomputeLayout();
  show();
  restoring_ = false;
}

void TFstart::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  // The same event type also reports the loss of activation, so the window's present state is
  // asked as well.
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
    // Every activation maximises the window; the first one also opens the analysis groups.
    if (firstPending_) firstActivation();
    else if (!restoring_ && !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))) maximise();
  } else if (e->type() == QEvent::WindowStateChange && !firstPending_) {
    const auto* sc = static_cast<QWindowStateChangeEvent*>(e);
    // Comparing the old state with the present one separates real changes from others: maximised
    // to minimised counts as neither maximising nor restoring.
    const bool wasMax = sc->oldState() & Qt::WindowMaximized, isMax = windowState() & Qt::WindowMaximized;
    if (!wasMax && isMax) {
      // The window manager's maximise (title bar, system menu) takes the same way as ours.
      QTimer::singleShot(0, this, [this] { afterMaximise(); });
    } else if (wasMax && !isMax && !(windowState() & Qt::WindowMinimized)) {
      // The zero timer puts the work off until the current event is done, so it sees the geometry
      // after the change. With the window as context, the call is dropped if the window is
      // destroyed first.
      QTimer::singleShot(0, this, [this] {
        setAnalysisGroupsExpanded(false);
        const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        if (s) setGeometry(toolWindowRestoreBounds(s->geometry(), remembered_));
        RecomputeLayout();
      });
    }
  }
}

void TFstart::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  // The scale depends on the width, so each resize places everything anew.
  RecomputeLayout();
}

void TFstart::closeEvent(QCloseEvent* e) {
  // The clock and the running text stop once the window is asked to close.
  timer_->stop();
  QMainWindow::closeEvent(e);
}

}  // namespace fis::app
