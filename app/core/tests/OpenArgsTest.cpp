/*
 * Checks how the text that opens a preset is read, from the switch on the command line to the
 * picture of the window. OpenArgs::parse cuts the text into items, and value, list, period and has
 * then look them up by key. The picture test stands apart: it needs the Qt application running,
 * and it counts pixels of known colours.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPixmap>

#include "FakeData.h"
#include "OpenArgs.h"
#include "OpenSwitch.h"
#include "StartUp.h"

namespace fis::app {
namespace {

TEST(OpenArgs, ItemsFlagsListsAndPeriods) {
  // The closing semicolon adds no sixth item, and the empty piece after "002," is dropped from the
  // list. Blanks around keys are trimmed, so "Save " is found as save.
  const OpenArgs a = OpenArgs::parse(" report=BALANCE; companies=001, 002,;period=2006-12;run;Save ;");
  ASSERT_EQ(a.items().size(), 5u);
  EXPECT_EQ(a.value("report"), "BALANCE");
  EXPECT_EQ(a.list("companies"), (std::vector<std::string>{"001", "002"}));
  EXPECT_EQ(a.period("period"), std::make_pair(2006, 12));
  EXPECT_TRUE(a.has("run"));
  EXPECT_TRUE(a.has("save"));  // keys compare in lower case
  EXPECT_FALSE(a.value("to").has_value());
  EXPECT_FALSE(a.period("to").has_value());
  EXPECT_NO_THROW(a.requireKnown({"report", "companies", "period", "run", "save"}));
  EXPECT_THROW(a.requireKnown({"report"}), OpenArgError);
}

TEST(OpenArgs, MalformedItemsAreClearErrors) {
  for (const char* bad : {"period=2006-13", "period=06-12", "period=2006/12", "period=2006-1x"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(OpenArgs::parse(bad).period("period"), OpenArgError);
  }
  EXPECT_THROW(OpenArgs::parse("=x"), OpenArgError);
}

TEST(StartOptions, OpenSwitch) {
  // The value after --open may itself begin with a dash.
  const StartOptions o = parseStartOptions({"--open", "-9600", "--open-arg", "run"});
  EXPECT_EQ(o.openId, -9600);
  EXPECT_EQ(o.openArg, "run");
  EXPECT_THROW(parseStartOptions({"--open", "x12"}), std::invalid_argument);
  // Leading digits are not enough; the whole value must be a number.
  EXPECT_THROW(parseStartOptions({"--open", "12x"}), std::invalid_argument);
}

void paint(QWidget* w, Qt::GlobalColor c) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, c);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

// A preset that opens a dialog (a standards window over its report) shows it in the picture.
TEST(OpenSwitchPicture, OpenDialogsAreDrawnOverTheWindow) {
  testing::ensureQtApp();
  QWidget w;
  paint(&w, Qt::red);
  w.resize(300, 200);
  w.show();
  // The window owns both dialogs and deletes them when it goes out of scope.
  auto* open = new QDialog(&w);
  paint(open, Qt::green);
  open->resize(80, 60);
  auto* closed = new QDialog(&w);
  paint(closed, Qt::blue);
  open->show();
  // Pending show and paint events run before the picture is taken.
  QApplication::processEvents();
  const QImage pic = WindowPicture(&w).toImage();
  ASSERT_EQ(pic.size(), QSize(300, 200));
  int green = 0, blue = 0;
  for (int y = 0; y < pic.height(); ++y)
    for (int x = 0; x < pic.width(); ++x) {
      const QColor c = pic.pixelColor(x, y);
      green += c == QColor(Qt::green);
      blue += c == QColor(Qt::blue);
    }
  // All 4800 pixels count only if the dialog is drawn whole and unscaled.
  EXPECT_EQ(green, 80 * 60);
  EXPECT_EQ(blue, 0);
}

}  // namespace
}  // namespace fis::app
