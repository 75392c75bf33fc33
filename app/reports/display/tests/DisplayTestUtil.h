// Shared by the display tests: the screenshot folder and a grid in a shown view.
#pragma once

#include <QApplication>
#include <QDir>
#include <QWidget>
#include <memory>

#include <gtest/gtest.h>

#include "../../../core/tests/FakeData.h"
#include "SheetView.h"

namespace fis::reports::testing {

// The program's QApplication before any fixture makes a widget.
class QtAppEnvironment : public ::testing::Environment {
 public:
  // Google Test runs this before the first test's fixture is built, so a fixture may hold widgets
  // as plain members.
  void SetUp() override { app::testing::ensureQtApp(); }
};
// AddGlobalTestEnvironment takes ownership, hence the bare new. An inline variable registers it
// once per program, however many test sources include the header.
inline ::testing::Environment* const kQtApp = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

// With FISCANA_BIN at /b/bin the pictures go to /b/screenshots.
inline QString screenshotDir() {
  const QString bin = qEnvironmentVariable("FISCANA_BIN", QStringLiteral("."));
  const QString dir = QDir(bin + QStringLiteral("/..")).absoluteFilePath(QStringLiteral("screenshots"));
  QDir().mkpath(dir);
  return dir;
}

inline void shoot(QWidget& w, const QString& name) {
  w.show();
  // Showing a widget posts layout and paint events that can post more, so several rounds run
  // before the grab.
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  w.grab().save(screenshotDir() + u'/' + name);
}

struct ShownGrid {
  explicit ShownGrid(int rows = 20, int columns = 8)
      : model(std::make_unique<sheet::SheetModel>(rows, columns)), view(std::make_unique<sheet::SheetView>(model.get())) {
    model->setAutoRecalculate(false);
    view->resize(800, 500);
  }
  // The view keeps a raw pointer to the model, so the model is declared first and destroyed last.
  std::unique_ptr<sheet::SheetModel> model;
  std::unique_ptr<sheet::SheetView> view;
  // QPoint takes x first, so the column goes before the row.
  void select(int top, int left, int bottom, int right) { view->selectArea(QRect(QPoint(left, top), QPoint(right, bottom))); }
};

}  // namespace fis::reports::testing
