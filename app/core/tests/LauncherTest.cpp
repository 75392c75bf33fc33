/*
 * Checks how a numeric function id becomes an open window, together with the layout, link-drawing
 * and drop-down editor code around it. The plain tests feed tables of inputs to free functions: id
 * decoding, rights masks, placement and routing. The launcher tests use real widgets and a
 * scripted data object: an id is decoded, the user's right is looked up, and the matching window
 * is created or an open one is reused. The editor tests replace modal execution with a hook that
 * plays the user. Session and user record are shared globals, so the base fixture renews them and
 * a test sets its user before it opens a window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <fstream>
#include <iterator>

#include "FStart.h"
#include "FTsBase.h"
#include "FakeData.h"
#include "FrmDown.h"
#include "FrmPhoto.h"
#include "FrmRichEdit.h"
#include "FunctionId.h"
#include "Launcher.h"
#include "LinkRoute.h"
#include "ModalValue.h"
#include "RightsMask.h"
#include "SilentAbort.h"
#include "ToolBarEx.h"
#include "UserInfo.h"

namespace fis::app {
namespace {

using com::Variant;
using com::VariantList;
using testing::FakeDataObj;
using testing::makeDemoDataObj;

// A positive id is form number * 100000 plus a key in whole hundreds plus a kind below 100:
// 1200111 gives form 12, key 100, kind 11. A negative id is cut toward zero to whole hundreds, so
// -3750 has key -3700, and -99 has key 0 and is therefore not builtin. In these rows kind 11 means
// a document, kinds 0, 1 and 10 a list, and kinds 5 and -99 no form class.
TEST(FunctionIdTest, Decoding) {
  struct {
    int id, key;
    bool builtin;
    int form, kind;
    MetaFormClass cls;
  } cases[] = {
      {-1100, -1100, true, 0, 0, MetaFormClass::None},
      {-3750, -3700, true, 0, 0, MetaFormClass::None},
      {-20000, -20000, true, 0, 0, MetaFormClass::None},
      {100201, 200, false, 1, 1, MetaFormClass::List},
      {12 * 100000 + 11, 0, false, 12, 11, MetaFormClass::Document},
      {12 * 100000 + 5, 0, false, 12, 5, MetaFormClass::None},
      {12 * 100000 + 10, 0, false, 12, 10, MetaFormClass::List},
      {12 * 100000, 0, false, 12, 0, MetaFormClass::List},
      {12 * 100000 + 110, 100, false, 12, 10, MetaFormClass::List},
      {12 * 100000 + 111, 100, false, 12, 11, MetaFormClass::Document},
      {0, 0, false, 0, 0, MetaFormClass::List},
      {-99, 0, false, 0, -99, MetaFormClass::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const DecodedFunction d = DecodeFunctionId(c.id);
    EXPECT_EQ(d.key, c.key);
    EXPECT_EQ(d.builtin, c.builtin);
    // The form number and kind of a builtin id are not checked, so the zeros in those rows make no
    // promise about them.
    if (!c.builtin) {
      EXPECT_EQ(d.formNumber, c.form);
      EXPECT_EQ(d.formKind, c.kind);
    }
    EXPECT_EQ(d.metaClass, c.cls);
  }
}

// Several ids share one window class and differ only in the mode they set: -3200, -3750 and -3800
// all open TFreportEdit, with mode values 0, 1 and 100. The mode kind and its value therefore
// matter as much as the class name. For the calculation windows the value is the id without its
// sign, as -6500 gives 6500.
TEST(FunctionIdTest, BuiltinWindowsAndModeValues) {
  struct {
    int id;
    const char* cls;
    ModeValue mode;
    int value;
  } cases[] = {
      {-1100, "TFwhCompany", ModeValue::HideConsolidated, 0}, {-9700, "TFwhCompany", ModeValue::HideConsolidated, 1},
      {-3200, "TFreportEdit", ModeValue::ReportWindowMode, 0}, {-3750, "TFreportEdit", ModeValue::ReportWindowMode, 1},
      {-3800, "TFreportEdit", ModeValue::ReportWindowMode, 100}, {-3900, "TFReportInput", ModeValue::ReportWindowMode, 1},
      {-6500, "TFevaluationCredit", ModeValue::CalculationKind, 6500}, {-9100, "TFEditAndCacu", ModeValue::CalculationKind, 9100},
      {-5100, "TFsameCompare", ModeValue::HideConsolidated, 1}, {-21000, "TFtestGrade", ModeValue::None, 0},
      {-9600, "TFDataFileDr", ModeValue::None, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The lookup takes the decoded key, not the raw id: -3750 is found through its key -3700.
    const BuiltinWindow* w = FindBuiltinWindow(DecodeFunctionId(c.id).key);
    ASSERT_TRUE(w);
    EXPECT_STREQ(w->className, c.cls);
    EXPECT_EQ(w->mode, c.mode);
    EXPECT_EQ(w->modeValue, c.value);
  }
  // An id in the builtin range without an entry yields null, which callers have to handle.
  EXPECT_EQ(FindBuiltinWindow(-4000), nullptr);
  EXPECT_EQ(FindBuiltinWindow(-9900), nullptr);
  // Pins the size of the table, so adding or removing a builtin window means changing this number
  // too.
  EXPECT_EQ(BuiltinWindows().size(), 34u);
}

// Positions count differently by direction: from the left they start at 1, from the right at 0. In
// "10100" position 3 from the left is the middle 1, which is also position 2 from the right. A
// position outside the mask, such as 0 from the left or 5 from the right, reads as not set.
TEST(RightsMaskTest, BitsAndMerges) {
  struct {
    const char* mask;
    int p;
    bool left, expected;
  } bits[] = {{"10100", 3, true, true}, {"10100", 2, true, false}, {"10100", 0, false, false}, {"10100", 2, false, true},
              {"10100", 4, false, true}, {"10100", 9, true, false}, {"10100", 9, false, false}, {"10100", 0, true, false},
              {"10100", 5, false, false}, {"", 1, true, false}, {"1", -1, false, false}};
  for (const auto& b : bits)
    EXPECT_EQ(MaskBitSet(b.mask, b.p, b.left), b.expected) << b.mask << " " << b.p << " " << b.left;
  // A shorter mask counts as filled up with zeros on its right, and the result has the longer
  // length. "1100" with "10" is "1100" with "1000", which gives "1000" in and-mode and "1100" in
  // or-mode.
  struct {
    const char *a, *b;
    bool andMode;
    const char* expected;
  } merges[] = {{"1100", "10", true, "1000"}, {"1100", "10", false, "1100"}, {"10", "1101", false, "1101"},
                {"10", "1101", true, "1000"}, {"", "", true, ""}, {"0101", "0011", true, "0001"}, {"0101", "0011", false, "0111"}};
  for (const auto& m : merges) EXPECT_EQ(MergeRightsMasks(m.a, m.b, m.andMode), m.expected) << m.a << "/" << m.b;
  // Kind 100 with sub 0 and kind 200 with sub 1 give the same mask. The mask for 100/10 has 21
  // characters while the other rows have 20, so the length of a mask is not fixed.
  struct {
    int kind, sub;
    const char* mask;
  } defaults[] = {{100, 1, "11100000111111111000"}, {100, 10, "101110001111100000001"}, {100, 11, "01110001111110000000"},
                  {100, 0, "10100000111110000000"}, {100, 7, "10000000111110000000"}, {200, 1, "10100000111110000000"}};
  for (const auto& d : defaults) EXPECT_EQ(DefaultRightsMask(d.kind, d.sub), d.mask) << d.kind << "/" << d.sub;
  // Here bits count from 0 at the low end of a number: 5 is binary 101, so bit 0 is set and bit 1
  // is not. Position 70 must answer false, because a plain shift by more than the width of the
  // integer is undefined.
  EXPECT_TRUE(BitSet(5, 0));
  EXPECT_FALSE(BitSet(5, 1));
  EXPECT_TRUE(BitSet(1024 | 2, 10));
  EXPECT_FALSE(BitSet(5, 70));
}

// The expected sizes follow the width in whole numbers: the left panel is width * 178 / 800, the
// bottom panel 30 plus a quarter of the width above 800, and the spacing 22 plus a fortieth of it.
// For 1024 that is 227 (from 227.84), 30 + 56 = 86 and 22 + 5 = 27.
TEST(LayoutTest, MainWindowAndToolWindowRules) {
  struct {
    int width, left, bottom, spacing;
  } cases[] = {{800, 178, 30, 22}, {1024, 227, 86, 27}, {1280, 284, 150, 34}, {1600, 356, 230, 42}};
  for (const auto& c : cases) {
    const StartLayout l = computeStartLayout(c.width);
    EXPECT_EQ(l.leftPanelWidth, c.left) << c.width;
    EXPECT_EQ(l.bottomPanelHeight, c.bottom) << c.width;
    EXPECT_EQ(l.analysisSpacing, c.spacing) << c.width;
  }
  const QRect main(10, 20, 790, 560);
  // On the 800 and 900 wide screens the tool window takes the bounds of the main window. On the
  // wider ones it is 800 by 600 and centred: for 1280 by 1024 the corner is (1280 - 800) / 2 = 240
  // and (1024 - 600) / 2 = 212.
  EXPECT_EQ(toolWindowRestoreBounds(QRect(0, 0, 800, 600), main), main);
  EXPECT_EQ(toolWindowRestoreBounds(QRect(0, 0, 900, 700), main), main);
  EXPECT_EQ(toolWindowRestoreBounds(QRect(0, 0, 1280, 1024), main), QRect(240, 212, 800, 600));
  EXPECT_EQ(toolWindowRestoreBounds(QRect(0, 0, 1024, 768), main), QRect(112, 84, 800, 600));
}

// The popup goes one pixel under the control: top 100 + height 22 + 1 = 123. If it would leave the
// work area on the right it moves left, here to 1024 - 300 = 724. If it does not fit below, it
// ends at the control's top, 700 - 200 = 500. What still sticks out is cut: 700 high above a
// control at 600 becomes 600 high from 0.
TEST(LayoutTest, DropDownPlacement) {
  const QRect work(0, 0, 1024, 740);
  struct {
    const char* name;
    QRect control;
    QSize size;
    QRect expected;
  } cases[] = {
      {"under the control", QRect(100, 100, 120, 22), QSize(300, 200), QRect(100, 123, 300, 200)},
      {"moved left to end inside", QRect(900, 100, 120, 22), QSize(300, 200), QRect(724, 123, 300, 200)},
      {"above at the bottom of the screen", QRect(100, 700, 120, 22), QSize(300, 200), QRect(100, 500, 300, 200)},
      {"wider than the work area", QRect(10, 10, 50, 20), QSize(2000, 100), QRect(0, 31, 1024, 100)},
      {"cut at the top", QRect(100, 600, 120, 22), QSize(300, 700), QRect(100, 0, 300, 600)},
  };
  for (const auto& c : cases) EXPECT_EQ(dropDownPlacement(c.control, c.size, work), c.expected) << c.name;
}

class LauncherTest : public testing::SessionTest {
 protected:
  // The base set-up renews the session, so the data object must be assigned after it. The Qt
  // application has to exist before any widget is made.
  void SetUp() override {
    testing::ensureQtApp();
    SessionTest::SetUp();
    data = makeDemoDataObj();
    session().DataObj = data;
  }
  // Windows opened by the launcher would otherwise stay open and be reused by the next test. They
  // are collected first as guarded pointers: if deleting one window also destroys another, its
  // pointer turns null and the later delete does nothing.
  void TearDown() override {
    std::vector<QPointer<QWidget>> open;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->property("fisClass").isValid()) open.emplace_back(w);
    for (auto& w : open) delete w.data();
    SessionTest::TearDown();
  }
  std::shared_ptr<FakeDataObj> data;
};

// The administrator is recognised without regard to case, as other tests use "ADMIN". No
// GetDataList call is made, so the right is granted without asking the data object.
TEST_F(LauncherTest, AdminPassesWithoutRightsRows) {
  UserInfo.UserCode = "admin";
  QWidget* w = OpenFunction(-5100);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->property("fisClass").toString().toStdString(), "TFsameCompare");
  EXPECT_EQ(data->count("GetDataList"), 0);
  // The mode belonging to -5100 is already in force when OpenFunction returns.
  EXPECT_TRUE(HideConsolidated);
  // Not built yet: the base tool form says so.
  auto* base = dynamic_cast<TFTsBase*>(w);
  ASSERT_TRUE(base);
  EXPECT_EQ(w->windowTitle().toStdString(), "同比分析");
  ASSERT_TRUE(w->findChild<QLabel*>("NotBuilt"));
}

// The refusal comes in two parts: a box that closes after three seconds, then SilentAbort, which
// stops the launch with no second message. No window may be left behind.
TEST_F(LauncherTest, UserWithoutTheRightSeesTheRefusal) {
  UserInfo.UserCode = "clerk";
  UserInfo.UserID = 7;
  EXPECT_THROW(OpenFunction(-5100), SilentAbort);
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(messages->shown[0].text, "对不起,你没有访问权限.");
  EXPECT_EQ(messages->shown[0].timeoutMs, 3000);
  EXPECT_EQ(messages->shown[0].icon, com::MsgIcon::Error);
  ASSERT_EQ(data->count("GetDataList"), 1);
  // The query is compared letter for letter, trailing blank included. It names both the user id
  // and the function id, so the demo object's empty answer means no right, and a single row is
  // enough to grant it.
  EXPECT_EQ(data->calls.back().args[1], Variant("Select FormID from V_S_UserFormList Where FUserID=7 and FormID=-5100 "));
  EXPECT_EQ(FindOpenWindow("TFsameCompare"), nullptr);
  // With the row the window opens.
  data->on("GetDataList", [](VariantList&) { return Variant::counted({Variant::counted({Variant(-5100)})}); });
  EXPECT_TRUE(OpenFunction(-5100));
}

// A window is identified by its class, not by the id that opened it. -1100 and -9700 both lead to
// TFwhCompany, so the second launch returns the same pointer and changes only the mode variable.
TEST_F(LauncherTest, SecondLaunchReusesTheWindowAndSetsTheMode) {
  UserInfo.UserCode = "ADMIN";
  QWidget* a = OpenFunction(-5100);
  QWidget* b = OpenFunction(-5100);
  EXPECT_EQ(a, b);
  QWidget* c = OpenFunction(-1100);
  EXPECT_FALSE(HideConsolidated);
  EXPECT_EQ(OpenFunction(-9700), c);  // same class: the open window, with the mode set first
  EXPECT_TRUE(HideConsolidated);
  OpenFunction(-3750);
  EXPECT_EQ(ReportWindowMode, 1);
  OpenFunction(-6300);
  EXPECT_EQ(CalculationKind, 6300);
  // An unknown builtin id answers null and does not throw, unlike the metadata id with an unknown
  // kind in the next test.
  EXPECT_EQ(OpenFunction(-4000), nullptr);
}

TEST_F(LauncherTest, RegisteredMakersAndMetadataForms) {
  UserInfo.UserCode = "ADMIN";
  int made = 0;
  // A registered maker takes the place of the base tool form for its class. It returns a bare
  // widget, so the class name that FindOpenWindow matches further down has to be attached by the
  // launcher.
  registerBuiltinWindow("TFDfMain", [&](int, const std::string&) {
    ++made;
    return new QWidget();
  });
  QWidget* w = OpenFunction(-1000);
  ASSERT_TRUE(w);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(dynamic_cast<TFTsBase*>(w), nullptr);
  EXPECT_EQ(FindOpenWindow("tfdfmain"), w);  // class names compare without case

  // Metadata forms are reused by form number together with form class. Form 12 with kind 11 is the
  // document; kinds 1 and 10 share one list; form 13 gets a list of its own.
  QWidget* doc = OpenFunction(12 * 100000 + 11);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->property("fisClass").toString().toStdString(), "TFrmDocSmp");
  EXPECT_EQ(OpenFunction(12 * 100000 + 11), doc);
  QWidget* list = OpenFunction(12 * 100000 + 1);
  EXPECT_NE(list, doc);
  EXPECT_EQ(OpenFunction(12 * 100000 + 10), list);  // same form number, same list form
  EXPECT_NE(OpenFunction(13 * 100000), list);
  // Kind 5 has no form class, so the launch ends with SilentAbort and, as the next line checks,
  // without a box.
  EXPECT_THROW(OpenFunction(12 * 100000 + 5), SilentAbort);
  EXPECT_TRUE(messages->shown.empty());
}

// The archive name becomes a folder under help and the part after "::/" the page in it. A topic
// given as third argument replaces that page, and with neither the path ends in index.htm.
TEST(HelpTest, PagePaths) {
  EXPECT_EQ(helpPagePath("/opt/f", "\\zq.chm::/h1001.htm", ""), "/opt/f/help/zq/h1001.htm");
  EXPECT_EQ(helpPagePath("/opt/f", "\\zq.chm::/h1001.htm", "h2002.htm"), "/opt/f/help/zq/h2002.htm");
  EXPECT_EQ(helpPagePath("/opt/f", "\\zq.chm", ""), "/opt/f/help/zq/index.htm");
}

TEST_F(LauncherTest, MissingHelpFileShowsTheError) {
  // Points the program folder at an empty directory, so no help page can be found whatever is
  // installed on the machine.
  setenv("FISCANA_BIN", testing::freshFolder("nohelp").c_str(), 1);
  ShowHelpTopic("\\zq.chm::/h1001.htm");
  EXPECT_EQ(messages->texts(), std::vector<std::string>{"help.chm 帮助文件不存在或者文件格式损坏！"});
}

TEST_F(LauncherTest, MainWindowGroupsAndFirstActivation) {
  TFstart main;
  ASSERT_EQ(launchGroups().size(), 6u);
  EXPECT_EQ(main.windowTitle().toStdString(), "财税分析评估");
  EXPECT_TRUE(HideConsolidated);
  main.resize(1280, 900);
  main.firstActivation();
  EXPECT_TRUE(main.isVisible());
  // Groups 4 and 5 are expected open only above a width of 900, and the window may not get that
  // wide on a small screen, so the check depends on the real width.
  if (main.width() > 900) {
    EXPECT_TRUE(main.groupExpanded(4));
    EXPECT_TRUE(main.groupExpanded(5));
  }
  EXPECT_EQ(main.rememberedBounds(), main.geometry());
  EXPECT_EQ(MainFormBounds, main.geometry());
  // Restoring closes both groups again, whatever their state was before.
  main.restoreCommand();
  EXPECT_FALSE(main.groupExpanded(4));
  EXPECT_FALSE(main.groupExpanded(5));
  main.close();
}

TEST_F(LauncherTest, TheWindowsOwnMaximiseOpensTheAnalysisGroups) {
  // Without a screen wider than 900 the maximised window could not reach the width at which the
  // groups open, and the test would fail for the wrong reason.
  ASSERT_GT(QGuiApplication::primaryScreen()->geometry().width(), 900);
  TFstart main;
  main.show();
  main.firstActivation();
  main.restoreCommand();
  ASSERT_FALSE(main.groupExpanded(4));
  // The real maximise path (title bar, window manager), not a call of our own.
  main.setWindowState(Qt::WindowMaximized);
  QApplication::processEvents();
  // The second pass gives events posted late in the first a chance to run before the groups are
  // checked.
  QApplication::processEvents();
  EXPECT_TRUE(main.groupExpanded(4));
  EXPECT_TRUE(main.groupExpanded(5));
  main.close();
}

// Two rounds show that maximising is not tied to the first activation. Each round puts the window
// back to its normal state and lets another window take the activation, so the maximised state at
// the end can only come from being activated again.
TEST_F(LauncherTest, EveryActivationMaximises) {
  TFstart main;
  main.show();
  main.firstActivation();
  QWidget other;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    main.setWindowState(Qt::WindowNoState);
    other.show();
    other.activateWindow();
    QApplication::processEvents();
    main.activateWindow();
    QApplication::processEvents();
    EXPECT_TRUE(main.isActiveWindow());
    EXPECT_TRUE(main.windowState() & Qt::WindowMaximized);
  }
  main.close();
}

// The launch pad's lines run from picture edge to picture edge and cross no label and no other
// picture, at the narrowest and a wide window.
TEST_F(LauncherTest, LaunchPadLinesCrossNoLabel) {
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{800, 560}, Case{1024, 700}, Case{1280, 960}}) {
    SCOPED_TRACE(c.width);
    TFstart main;
    main.show();
    // Activation maximises the window, so it is set back to normal first; otherwise the requested
    // size would not hold.
    main.setWindowState(Qt::WindowNoState);
    main.resize(c.width, c.height);
    QApplication::processEvents();
    // Lays the launch pad out for the new size before the rectangles and lines are read, so that
    // all three belong to the same layout.
    main.RecomputeLayout();
    ASSERT_EQ(main.width(), c.width);
    const auto labels = main.launchLabelRects();
    const auto pictures = main.launchPictureRects();
    ASSERT_EQ(main.launchLinks().size(), 5u);
    for (const QPolygonF& path : main.launchLinks()) {
      ASSERT_GE(path.size(), 2);
      // True when the point lies in a band 1.5 pixels to either side of a picture's border. For a
      // left border at x = 100 that is 98.5 to 101.5; a point well inside the picture does not
      // count.
      auto onEdgeOfAPicture = [&](const QPointF& p) {
        for (const QRect& r : pictures) {
          const QRectF f(r);
          const bool inside = f.adjusted(-1.5, -1.5, 1.5, 1.5).contains(p);
          const bool deep = f.adjusted(1.5, 1.5, -1.5, -1.5).contains(p);
          if (inside && !deep) return true;
        }
        return false;
      };
      EXPECT_TRUE(onEdgeOfAPicture(path.front()));
      EXPECT_TRUE(onEdgeOfAPicture(path.back()));
      for (int i = 1; i < path.size(); ++i) {
        for (const QRect& l : labels)
          EXPECT_FALSE(segmentHitsRect(path[i - 1], path[i], QRectF(l)))
              << "line (" << path[i - 1].x() << "," << path[i - 1].y() << ")-(" << path[i].x() << "," << path[i].y()
              << ") crosses the label at " << l.x() << "," << l.y();
        int pictureHits = 0;
        // The pictures are shrunk by 2 pixels because a line may end up to 1.5 pixels inside the
        // picture it joins. That contact is allowed, while running through a picture is not.
        for (const QRect& r : pictures)
          if (segmentHitsRect(path[i - 1], path[i], QRectF(r).adjusted(2, 2, -2, -2))) ++pictureHits;
        EXPECT_EQ(pictureHits, 0);
      }
    }
    main.close();
  }
}

// The number of points tells the shape of the route. In the second case the line between the
// centres (20,20) and (210,110) is near y = 63 at x = 110, inside the label from 50 to 75, so one
// bend is needed. Pictures at the same height gain nothing from a single bend, so the last two
// cases need two.
TEST(LinkRouteTest, StraightWhenFreeElseAroundTheObstacle) {
  struct Case {
    const char* name;
    QRectF from, to;
    std::vector<QRectF> obstacles;
    int points;  // 2 straight, 3 one bend, 4 two bends
  };
  const QRectF area(0, 0, 400, 300);
  const Case cases[] = {
      {"free", {10, 10, 20, 20}, {200, 10, 20, 20}, {}, 2},
      {"label on the straight way", {10, 10, 20, 20}, {200, 100, 20, 20}, {{95, 50, 30, 25}}, 3},
      {"label between aligned pictures", {10, 10, 20, 20}, {200, 10, 20, 20}, {{100, 12, 40, 16}}, 4},
      {"wall in the way", {10, 100, 20, 20}, {200, 100, 20, 20}, {{100, 40, 10, 200}}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QPolygonF p = routeLink(c.from, c.to, c.obstacles, area);
    EXPECT_EQ(p.size(), c.points);
    // The shape alone is not enough: each piece of the route must also keep clear of each
    // obstacle.
    for (int i = 1; i < p.size(); ++i)
      for (const QRectF& o : c.obstacles) EXPECT_FALSE(segmentHitsRect(p[i - 1], p[i], o));
  }
}

// A parent that paints its own background, like a gradient panel.
class PaintedPanel : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(200, 30, 30)); }
};

TEST(ToolBarExTest, TransparentPaintsNoBackground) {
  testing::ensureQtApp();
  PaintedPanel parent;
  parent.resize(200, 60);
  auto* bar = new TToolBarEx(&parent);
  bar->setGeometry(0, 0, 200, 40);
  bar->addAction("x");
  // The pixel (190, 35) lies inside the 200 by 40 bar but far to the right of its only action, so
  // it shows the bar's background or, when transparent, the red of the parent.
  auto sample = [&] { return parent.grab().toImage().pixelColor(190, 35).rgb(); };
  bar->setTransparent(true);
  EXPECT_EQ(sample(), QColor(200, 30, 30).rgb());
  bar->setTransparent(false);
  EXPECT_NE(sample(), QColor(200, 30, 30).rgb());
}

// ---- drop-down editors ----------------------------------------------------------------

class EditorTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    testing::ensureQtApp();
    SessionTest::SetUp();
  }
  // The hook is global and holds the lambda of the finished test, so it is removed before the next
  // one starts.
  void TearDown() override {
    setModalRunner(nullptr);
    SessionTest::TearDown();
  }
  // Runs the dialog modally through the hook; `act` plays the user.
  void play(const std::function<void(QDialog*)>& act) {
    // The hook stands in for exec(): it shows the dialog, lets `act` click a button at once, and
    // returns the result that click left. It stays installed until the next play() or the
    // tear-down.
    setModalRunner([act](QDialog* d) {
      d->setModal(true);
      d->show();
      act(d);
      const int r = d->result();
      d->hide();
      return r;
    });
  }
};

// The text is trimmed at both ends before it becomes the result. After a cancel the result must be
// empty, or the caller could take the "new text" of the previous edit for an answer.
TEST_F(EditorTest, RichEditReturnsTheTrimmedTextAndCancelLeavesNothing) {
  play([](QDialog* d) {
    auto* e = dynamic_cast<TFrmRichEdit*>(d);
    EXPECT_EQ(e->editor()->toPlainText().toStdString(), "old");
    e->editor()->setPlainText("  new text \n");
    e->okButton()->click();
  });
  EXPECT_TRUE(EditFieldValue(1, Variant("old")));
  EXPECT_EQ(ModalValue, Variant("new text"));
  play([](QDialog* d) { dynamic_cast<TFrmDown*>(d)->cancelButton()->click(); });
  EXPECT_FALSE(EditFieldValue(1, Variant("old")));
  EXPECT_TRUE(ModalValue.isEmptyOrNull());
  EXPECT_FALSE(EditFieldValue(3, Variant("x")));
}

// Two zero bytes do not make an icon: 0, 0, 1, 0 is one, but 0, 0, 7, 7 is raw data. Fewer than
// two bytes are too short to judge.
TEST(PhotoSniffTest, Kinds) {
  struct {
    com::Bytes data;
    BlobKind kind;
  } cases[] = {
      {{0xFF, 0xD8, 0xFF, 0xE0}, BlobKind::Jpeg}, {{'B', 'M', 0, 0}, BlobKind::Bitmap}, {{0, 0, 1, 0, 1, 0}, BlobKind::Icon},
      {{0, 0, 7, 7}, BlobKind::Raw}, {{'G', 'I', 'F', '8'}, BlobKind::Gif}, {{0x89, 'P', 'N', 'G'}, BlobKind::Png},
      {{'P', 'K', 3, 4}, BlobKind::Raw}, {{1}, BlobKind::TooShort}, {{}, BlobKind::TooShort},
  };
  for (const auto& c : cases) EXPECT_EQ(sniffBlob(c.data), c.kind) << c.data.size();
}

TEST_F(EditorTest, PhotoKeepsUnreadPicturesAndClearEmpties) {
  const com::Bytes png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 1, 2, 3};
  // The test keeps its own pointer to the stream inside the input value, so it sees directly what
  // the editor does to the blob.
  auto stream = std::make_shared<BlobStream>();
  stream->data = png;
  const Variant input = Variant::arrayOf({Variant(""), Variant(com::DispatchPtr(stream))});
  // OK without a change: the PNG blob stays, no result.
  play([](QDialog* d) { dynamic_cast<TFrmDown*>(d)->okButton()->click(); });
  // True says only that OK was pressed. An empty ModalValue, checked below, tells the caller that
  // the picture was not changed.
  EXPECT_TRUE(EditFieldValue(2, input));
  EXPECT_EQ(stream->data, png);
  EXPECT_TRUE(ModalValue.isEmptyOrNull());
  // Clear, then OK: the blob is emptied and the result is 1.
  play([](QDialog* d) {
    auto* p = dynamic_cast<TFrmPhoto*>(d);
    p->clear();
    p->okButton()->click();
  });
  EXPECT_TRUE(EditFieldValue(2, input));
  EXPECT_TRUE(stream->data.empty());
  EXPECT_EQ(ModalValue, Variant(1));
  // A raw file is kept whole and exported as it is.
  const com::Bytes raw = {'P', 'K', 3, 4, 9, 9, 9};
  stream->data = raw;
  play([](QDialog* d) {
    auto* p = dynamic_cast<TFrmPhoto*>(d);
    EXPECT_TRUE(p->isRawFile());
    const std::string out = testing::freshFolder("photo") + "/out.bin";
    EXPECT_TRUE(p->exportTo(QString::fromStdString(out)));
    std::ifstream in(out, std::ios::binary);
    // The extra parentheses round the first iterator keep this from being read as a function
    // declaration, and those round the second value keep its commas from splitting the macro's
    // arguments.
    EXPECT_EQ(com::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), (com::Bytes{'P', 'K', 3, 4, 9, 9, 9}));
    p->cancelButton()->click();
  });
  EXPECT_FALSE(EditFieldValue(2, input));
  EXPECT_EQ(stream->data, raw);
}

TEST_F(EditorTest, DropDownAtWaitsForTheAnswer) {
  QWidget host;
  host.setGeometry(100, 100, 300, 200);
  auto* edit = new QTextEdit(&host);
  edit->setGeometry(10, 10, 120, 22);
  host.show();
  struct {
    bool ok;
    bool expected;
  } cases[] = {{true, true}, {false, false}};
  for (const auto& c : cases) {
    TFrmRichEdit dlg;
    // A leftover value is planted so that the test can tell that an accepted drop-down clears
    // ModalValue after handing its text over.
    ModalValue = Variant("typed");
    // DropDownAt does not return until the user answers, so the click has to be scheduled
    // beforehand. With the dialog as context, the timer does nothing once the dialog is gone.
    QTimer::singleShot(150, &dlg, [&] {
      dlg.editor()->setPlainText(" picked ");
      (c.ok ? dlg.okButton() : dlg.cancelButton())->click();
    });
    Variant value;
    EXPECT_EQ(dlg.DropDownAt(edit, value), c.expected);
    if (c.ok) {
      EXPECT_EQ(value, Variant("picked"));
      EXPECT_TRUE(ModalValue.isEmpty());
    } else {
      EXPECT_TRUE(value.isEmpty());
    }
  }
}

TEST_F(EditorTest, DropDownClosesWhenItLosesActivation) {
  TFrmRichEdit dlg;
  dlg.show();
  EXPECT_TRUE(dlg.closeOnDeactivation());
  dlg.activateWindow();
  QWidget other;
  other.show();
  other.activateWindow();
  // activateWindow() is only a request to the window system, so the other window is also made
  // active directly.
  QApplication::setActiveWindow(&other);
  QApplication::processEvents();
  EXPECT_FALSE(dlg.isVisible());
}

}  // namespace
}  // namespace fis::app
