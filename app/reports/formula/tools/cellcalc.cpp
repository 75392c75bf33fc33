// cellcalc: lays a CSV out from A1, recalculates it with the cell formula language and prints
// the value of one formula, or saves a picture of the sheet.
//
//   cellcalc [--cells FILE.csv] [--at CELL] [--passes N] [--decimal-comma] [--screenshot OUT.png]
//            [--merge A1:B2]... [--comment CELL TEXT]... [FORMULA]
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QTextStream>
#include <cstdio>
#include <iostream>

#include "GridFormula.h"
#include "SheetModel.h"
#include "SheetView.h"
#include "Variant.h"

using fis::reports::RecordingFormulaEntry;
using fis::reports::TGridFormula;
using fis::sheet::CellValue;
using fis::sheet::SheetModel;

namespace {

// Answers the exit code 2, so a bad argument can end main with a single return; --help ignores it
// and ends with 0.
int usage() {
  std::cerr << "usage: cellcalc [--cells FILE.csv] [--at CELL] [--passes N] [--decimal-comma] "
               "[--screenshot OUT.png] [--merge A1:B2]... [--comment CELL TEXT]... [FORMULA]\n";
  return 2;
}

// CSV rows: one line a row (empty lines included), fields quoted as CSV quotes them.
std::vector<QStringList> readCsv(const QString& text) {
  std::vector<QStringList> rows;
  QStringList row;
  QString field;
  // quoted is set between the quotes of a field. pending says that a row has been started but not
  // yet closed by a line end.
  bool quoted = false, pending = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    QChar c = text[i];
    if (quoted) {
      // A doubled quote inside a quoted field stands for one quote, so "a""b" gives a"b. The
      // second one is skipped, or it would end the field.
      if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
        field += u'"';
        ++i;
      } else if (c == u'"') {
        quoted = false;
      } else {
        field += c;
      }
      continue;
    }
    // A quote opens a quoted field only at its start; later in a plain field it is an ordinary
    // character.
    if (c == u'"' && field.isEmpty()) {
      quoted = true;
      pending = true;
    } else if (c == u',') {
      row << field;
      field.clear();
      pending = true;
    } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      // The CR of a CR LF pair is dropped and the LF ends the row. Taking both would add an empty
      // row after each line.
      continue;
    } else if (c == u'\n' || c == u'\r') {
      row << field;
      // An empty line would otherwise become a row with one empty field. It is still pushed, so
      // the lines after it keep their row numbers.
      rows.push_back(row == QStringList{QString()} ? QStringList() : row);
      row.clear();
      field.clear();
      pending = false;
    } else {
      field += c;
      pending = true;
    }
  }
  // Closes a last line without a line end. "a," there yields two fields, the second empty, while a
  // text that ends in a line end adds no further row.
  if (pending || !field.isEmpty()) {
    row << field;
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform when it is built. A value already set
  // is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Read from the application and not from argv, because Qt takes out the options it handles
  // itself.
  QStringList args = app.arguments().mid(1);
  QString cellsFile, at, screenshot, formula;
  QStringList merges;
  QList<QPair<QString, QString>> comments;
  int passes = 1;
  bool decimalComma = false, haveFormula = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    // Moves i past the value, so the loop does not read it as an argument of its own. It answers
    // false when the option is the last argument.
    auto value = [&](QString& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    QString n;
    if (a == "--cells") {
      if (!value(cellsFile)) return usage();
    } else if (a == "--at") {
      if (!value(at)) return usage();
    } else if (a == "--passes") {
      bool ok = false;
      // The comma operator makes toInt set ok before it is tested; 0, 1001 and "x" all end in the
      // usage text.
      if (!value(n) || (passes = n.toInt(&ok), !ok) || passes < 1 || passes > 1000) return usage();
    } else if (a == "--merge") {
      if (!value(n)) return usage();
      merges << n;
    } else if (a == "--comment") {
      QString text;
      if (!value(n) || !value(text)) return usage();
      comments.append({n, text});
    } else if (a == "--decimal-comma") {
      decimalComma = true;
    } else if (a == "--screenshot") {
      if (!value(screenshot)) return usage();
    } else if (a == "--help" || a == "-h") {
      usage();
      return 0;
    } else if (!haveFormula && !(a.startsWith("--") && a.size() > 2)) {
      // A single leading minus is allowed, so -2^2 is a formula. Longer words starting with "--"
      // are refused as unknown options, and so is a second formula.
      formula = a;
      haveFormula = true;
    } else {
      return usage();
    }
  }

  std::vector<QStringList> rows;
  if (!cellsFile.isEmpty()) {
    QFile f(cellsFile);
    if (!f.open(QIODevice::ReadOnly)) {
      std::cerr << "cellcalc: cannot read " << cellsFile.toStdString() << "\n";
      return 2;
    }
    rows = readCsv(QString::fromUtf8(f.readAll()));
  }
  int dataColumns = 0;
  for (const QStringList& r : rows) dataColumns = std::max<int>(dataColumns, static_cast<int>(r.size()));
  // Without --at the formula goes into column A just below the data: after three CSV rows that is
  // A4.
  int atRow = static_cast<int>(rows.size()) + 1, atColumn = 1;
  if (!at.isEmpty() && !SheetModel::parseCellName(at, atRow, atColumn)) {
    std::cerr << "cellcalc: not a cell name: " << at.toStdString() << "\n";
    return 2;
  }
  // Never smaller than 100 x 26, and large enough for all the data and for the target cell.
  SheetModel sheet(std::max({100, static_cast<int>(rows.size()) + 1, atRow}), std::max({26, dataColumns, atColumn}));
  sheet.setValueFormat("%.2f");
  for (size_t r = 0; r < rows.size(); ++r)
    for (qsizetype c = 0; c < rows[r].size(); ++c)
      if (!rows[r][c].isEmpty()) sheet.setText(static_cast<int>(r) + 1, static_cast<int>(c) + 1, rows[r][c]);
  // Written after the CSV cells, so it replaces whatever the file has in that place. The equals
  // sign may be left out on the command line.
  if (haveFormula) sheet.setText(atRow, atColumn, formula.startsWith(u'=') ? formula : u'=' + formula);
  for (const QString& m : merges) {
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    QStringList ends = m.split(u':');
    if (ends.size() != 2 || !SheetModel::parseCellName(ends[0], r1, c1) ||
        !SheetModel::parseCellName(ends[1], r2, c2)) {
      std::cerr << "cellcalc: not a range: " << m.toStdString() << "\n";
      return 2;
    }
    // The corners may come in any order: B2:A1 merges two rows and two columns from A1.
    sheet.mergeCells(std::min(r1, r2), std::min(c1, c2), std::abs(r2 - r1) + 1, std::abs(c2 - c1) + 1);
  }
  for (const auto& [name, text] : comments) {
    int r = 0, c = 0;
    // The name is parsed first, so setComment sees only a valid name; it answers false for a cell
    // outside the sheet.
    if (!SheetModel::parseCellName(name, r, c) || !sheet.setComment(r, c, text)) {
      std::cerr << "cellcalc: not a cell of the sheet: " << name.toStdString() << "\n";
      return 2;
    }
  }

  RecordingFormulaEntry entry;
  TGridFormula engine(&entry);
  engine.setDecimalComma(decimalComma);
  sheet.setFormulaEngine(&engine);
  try {
    // An exception ends the run with 2. An error in a formula is not thrown but stored as the
    // value of its cell, and is printed further down.
    sheet.recalculate(passes);
  } catch (const std::exception& e) {
    std::cerr << "cellcalc: " << e.what() << "\n";
    return 2;
  }

  if (!screenshot.isEmpty()) {
    fis::sheet::SheetView view(&sheet);
    int w = view.verticalHeader()->sizeHint().width() + 4, h = view.horizontalHeader()->sizeHint().height() + 4;
    int lastRow = std::max(atRow, static_cast<int>(rows.size()));
    int lastColumn = std::max(atColumn, dataColumns);
    for (int c = 1; c <= lastColumn + 1; ++c) w += sheet.columnWidth(c);
    for (int r = 1; r <= lastRow + 1; ++r) h += sheet.rowHeight(r);
    view.resize(std::max(w, 200), std::max(h, 80));
    view.setCurrentIndex(sheet.index(atRow - 1, atColumn - 1));
    view.show();
    // Lets Qt handle the events raised by showing the view before its picture is taken.
    app.processEvents();
    if (!view.grab().save(screenshot)) {
      std::cerr << "cellcalc: cannot write " << screenshot.toStdString() << "\n";
      return 2;
    }
  }

  // With neither a formula nor a cell there is nothing to print, as when only a picture was
  // wanted.
  if (!haveFormula && at.isEmpty()) return 0;
  const fis::sheet::Cell& cell = sheet.cell(atRow, atColumn);
  if (!cell.isFormula()) {
    std::cout << cell.text.toStdString() << "\n";
    return 0;
  }
  const CellValue& v = cell.value;
  switch (v.kind) {
    case CellValue::Kind::Number:
      // Prints the number itself, not in the two-decimal format that the sheet and the picture
      // use.
      std::cout << fis::com::formatFloatGeneral(v.number) << "\n";
      return 0;
    case CellValue::Kind::Text:
      std::cout << v.text.toStdString() << "\n";
      return 0;
    case CellValue::Kind::Error:
      // Prints, for example, "error 13 at 3 FOO". The exit code 1 sets a formula error apart from
      // the 2 of bad arguments and files.
      std::cout << "error " << v.errorCode << " at " << v.errorPosition
                << (v.errorName.isEmpty() ? "" : " " + v.errorName.toStdString()) << "\n";
      return 1;
    case CellValue::Kind::None:
      break;
  }
  std::cout << "\n";
  return 0;
}
