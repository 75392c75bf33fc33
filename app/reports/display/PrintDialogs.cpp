/*
 * Keeps print settings for each table view, edits them in a tabbed dialog, stores them in INI
 * files, and previews and prints the grid. PrintSettingsOf() hands out the view's entry, which
 * both the settings dialog and the preview start from. A sheet view is previewed from its own
 * sheet, while another table is first copied into a temporary one by SheetOfTable(). Some print
 * fields are computed from others by applyDerived(), which has to run after those change. Real
 * printing goes to one shared printer, so the setup dialog and the preview's print button work on
 * the same choices.
 */
#include "PrintDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <map>

#include "IniFile.h"

namespace fis::reports {

using sheet::PrintPlace;

namespace {

// The position is the PrintPlace number: the combos cast their index to the enum and back, and INI
// files store it. Reordering would change the meaning of saved files, and a new entry also needs
// the upper limit 6 in LoadPrintSettings() raised.
const char* const kPlaces[] = {"无", "页眉左", "页眉中", "页眉右", "页脚左", "页脚中", "页脚右"};
// Suggestions only, as the combo they fill is editable.
const char* const kDateFormats[] = {"yyyy-MM-dd", "yyyy年M月d日", "yyyy/MM/dd", "dd/MM/yyyy"};
constexpr const char* kSection = "PrintSettings";

// toControls() and fromControls() use the index as the PrintPlace number, so nothing else may be
// inserted into this list.
QComboBox* placeCombo(QWidget* parent) {
  auto* c = new QComboBox(parent);
  for (const char* p : kPlaces) c->addItem(QString::fromUtf8(p));
  return c;
}

// One decimal, the same precision SavePrintSettings() writes. A value beyond the range is clamped
// when shown: a margin of 120 becomes 100 and is stored so on confirming.
QDoubleSpinBox* mmSpin(QWidget* parent, double max = 100) {
  auto* s = new QDoubleSpinBox(parent);
  s->setRange(0, max);
  s->setDecimals(1);
  s->setSuffix(QStringLiteral(" mm"));
  return s;
}

QString u(const char* s) { return QString::fromUtf8(s); }

// The key is QObject* because the destroyed signal passes that type, and the pointer is used just
// as a key there. std::map keeps its elements in place, so a reference to one grid's settings
// stays valid while entries for others come and go.
std::map<QObject*, GridPrintSettings>& settingsTable() {
  static std::map<QObject*, GridPrintSettings> t;
  return t;
}

// Recomputes the print fields that depend on others, so call it after changing the border style or
// the page texts. With prefix "第", separator "页/共" and suffix "页" the format becomes "第%1页/共%2页";
// the two placeholders are filled in at printing.
void applyDerived(GridPrintSettings& s) {
  s.print.gridLines = s.borderStyle != 0;
  s.print.pageNumberFormat = s.pagePrefix + QStringLiteral("%1") + s.pageSeparator + QStringLiteral("%2") + s.pageSuffix;
}

// The preview and the printing of a grid: a sheet grid prints itself, any other table as a sheet.
void previewOf(const sheet::SheetModel& sheet, QTableView& grid) {
  TFPreview dlg(sheet, PrintSettingsOf(grid), grid.window());
  dlg.exec();
}

}  // namespace

// Creates the entry with default settings on first use. The reference is to the stored entry, so
// changes through it last until the grid is destroyed.
GridPrintSettings& PrintSettingsOf(QTableView& grid) {
  auto& t = settingsTable();
  auto it = t.find(&grid);
  if (it == t.end()) {
    it = t.emplace(&grid, GridPrintSettings{}).first;
    applyDerived(it->second);
    // Without this the entry would outlive its grid, and a new grid created at the same address
    // would inherit the old settings.
    QObject::connect(&grid, &QObject::destroyed, [](QObject* o) { settingsTable().erase(o); });
  }
  return it->second;
}

// Created on the first call, when the application object exists, as QPrinter needs one. A printer
// chosen in one dialog stays chosen for the next use in this run.
QPrinter& ProgramPrinter() {
  static QPrinter printer(QPrinter::HighResolution);
  return printer;
}

// Flags and places are written as numbers, fonts as QFont::toString() texts. previewOn is not
// written. Each key here has its counterpart in LoadPrintSettings(), so a new setting must be
// added to both.
void SavePrintSettings(const GridPrintSettings& s, const QString& file) {
  fis::text::IniFile ini(file.toStdString());
  auto str = [&](const char* k, const QString& v) { ini.writeString(kSection, k, v.toStdString()); };
  auto num = [&](const char* k, int v) { ini.writeInteger(kSection, k, v); };
  auto mm = [&](const char* k, qreal v) { str(k, QString::number(v, 'f', 1)); };
  const auto& p = s.print;
  mm("MarginLeft", p.marginsMm.left());
  mm("MarginTop", p.marginsMm.top());
  mm("MarginRight", p.marginsMm.right());
  mm("MarginBottom", p.marginsMm.bottom());
  num("Landscape", p.orientation == QPageLayout::Landscape);
  str("Title", p.title);
  num("TitlePlace", static_cast<int>(p.titlePlace));
  num("DatePlace", static_cast<int>(p.datePlace));
  str("DateFormat", p.dateFormat);
  num("TimePlace", static_cast<int>(p.timePlace));
  num("PagePlace", static_cast<int>(p.pageNumberPlace));
  str("PagePrefix", s.pagePrefix);
  str("PageSeparator", s.pageSeparator);
  str("PageSuffix", s.pageSuffix);
  str("HeaderFont", p.headerFont.toString());
  str("FooterFont", p.footerFont.toString());
  str("FixedFont", p.fixedFont.toString());
  str("TableFont", s.tableFont.toString());
  num("Border", s.borderStyle);
  num("LineWidth", s.lineWidth);
  num("RepeatRows", p.repeatRows);
  num("RepeatColumns", p.repeatColumns);
  num("FitRows", p.fitToHeight);
  num("FitColumns", p.fitToWidth);
  num("Center", p.centerHorizontally);
  num("Pictures", s.printPictures);
  num("DisplayTexts", s.displayTexts);
  mm("TitleSpacing", p.lineSpacingMm);
  mm("RowSpacing", s.rowSpacingMm);
  mm("ColumnSpacing", s.columnSpacingMm);
  // Saved once, after the last key has been set.
  ini.save();
}

// Overlays the file on `s`: the present values serve as defaults, so a missing key leaves its
// field alone. Without the section it returns false before touching `s`.
bool LoadPrintSettings(GridPrintSettings& s, const QString& file) {
  fis::text::IniFile ini(file.toStdString());
  ini.load();
  if (!ini.sectionExists(kSection)) return false;
  auto str = [&](const char* k, const QString& def) {
    return QString::fromStdString(ini.readString(kSection, k, def.toStdString()));
  };
  auto num = [&](const char* k, int def) { return ini.readInteger(kSection, k, def); };
  // Reads an empty text for a missing key. That fails to convert just as "abc" does, and both keep
  // the default.
  auto mm = [&](const char* k, qreal def) {
    bool ok = false;
    const qreal v = str(k, QString()).toDouble(&ok);
    return ok ? v : def;
  };
  // The clamp keeps the cast inside the places the combos offer: 9 becomes 6, -1 becomes 0.
  auto place = [&](const char* k, PrintPlace def) {
    return static_cast<PrintPlace>(std::clamp(num(k, static_cast<int>(def)), 0, 6));
  };
  // A missing or empty entry keeps the present font.
  auto font = [&](const char* k, QFont& f) {
    const QString t = str(k, QString());
    if (!t.isEmpty()) f.fromString(t);
  };
  auto& p = s.print;
  p.marginsMm = QMarginsF(mm("MarginLeft", p.marginsMm.left()), mm("MarginTop", p.marginsMm.top()),
                          mm("MarginRight", p.marginsMm.right()), mm("MarginBottom", p.marginsMm.bottom()));
  // Saved as 1 or 0; any nonzero number reads as landscape.
  p.orientation = num("Landscape", p.orientation == QPageLayout::Landscape) ? QPageLayout::Landscape : QPageLayout::Portrait;
  p.title = str("Title", p.title);
  p.titlePlace = place("TitlePlace", p.titlePlace);
  p.datePlace = place("DatePlace", p.datePlace);
  p.dateFormat = str("DateFormat", p.dateFormat);
  p.timePlace = place("TimePlace", p.timePlace);
  p.pageNumberPlace = place("PagePlace", p.pageNumberPlace);
  s.pagePrefix = str("PagePrefix", s.pagePrefix);
  s.pageSeparator = str("PageSeparator", s.pageSeparator);
  s.pageSuffix = str("PageSuffix", s.pageSuffix);
  font("HeaderFont", p.headerFont);
  font("FooterFont", p.footerFont);
  font("FixedFont", p.fixedFont);
  font("TableFont", s.tableFont);
  s.borderStyle = num("Border", s.borderStyle);
  s.lineWidth = num("LineWidth", s.lineWidth);
  // A negative count becomes 0, the lower limit of the dialog's spin box as well.
  p.repeatRows = std::max(0, num("RepeatRows", p.repeatRows));
  p.repeatColumns = std::max(0, num("RepeatColumns", p.repeatColumns));
  p.fitToHeight = num("FitRows", p.fitToHeight);
  p.fitToWidth = num("FitColumns", p.fitToWidth);
  p.centerHorizontally = num("Center", p.centerHorizontally);
  s.printPictures = num("Pictures", s.printPictures);
  s.displayTexts = num("DisplayTexts", s.displayTexts);
  p.lineSpacingMm = mm("TitleSpacing", p.lineSpacingMm);
  s.rowSpacingMm = mm("RowSpacing", s.rowSpacingMm);
  s.columnSpacingMm = mm("ColumnSpacing", s.columnSpacingMm);
  // The border style and page texts may have changed, and the grid-line flag and page number
  // format have to follow them.
  applyDerived(s);
  return true;
}

// Uses the print dialog just to choose a printer: nothing is printed here, and the result is not
// needed because the dialog works on the shared printer itself.
void ShowPrinterSetup() {
  QPrintDialog dlg(&ProgramPrinter(), QApplication::activeWindow());
  dlg.setWindowTitle(QStringLiteral("打印机设置"));
  dlg.setOption(QAbstractPrintDialog::PrintToFile);
  dlg.exec();
}

// The dialog works on the grid's stored entry and writes it on confirming. previewOn is set only
// then; a cancel returns false and leaves it as it was.
static bool showSettings(QTableView& grid) {
  GridPrintSettings& s = PrintSettingsOf(grid);
  TFPrintSettings dlg(s, grid.window());
  if (dlg.exec() != QDialog::Accepted) return false;
  s.previewOn = true;
  return true;
}

// A sheet view is passed on as its QTableView base, so both functions use the same settings table.
bool ShowSheetPrintSettings(sheet::SheetView& grid) { return showSettings(grid); }
bool ShowGridPrintSettings(QTableView& grid) { return showSettings(grid); }

void ShowSheetPreview(sheet::SheetView& grid) { previewOf(*grid.sheet(), grid); }

// The local pointer owns the temporary sheet and keeps it alive until the modal preview has
// closed.
void ShowGridPreview(QTableView& grid) {
  const auto sheet = SheetOfTable(grid);
  previewOf(*sheet, grid);
}

// Copies what the table displays: texts, sizes, hidden rows and columns, and spans, but no fonts
// or colours. The model counts from 0 and the sheet from 1, so model cell (0, 0) becomes sheet
// cell (1, 1). The caller owns the result.
std::unique_ptr<sheet::SheetModel> SheetOfTable(const QTableView& table) {
  const QAbstractItemModel* m = table.model();
  const int rows = m ? m->rowCount() : 0, cols = m ? m->columnCount() : 0;
  // At least one row and column: a view without a model gives an empty 1 by 1 sheet, and 3 rows
  // without columns give 3 by 1.
  auto s = std::make_unique<sheet::SheetModel>(std::max(1, rows), std::max(1, cols));
  // Switched off before the cells are filled one by one.
  s->setAutoRecalculate(false);
  for (int r = 0; r < rows; ++r) {
    s->setRowHeight(r + 1, table.rowHeight(r));
    s->setRowHidden(r + 1, table.isRowHidden(r));
    for (int c = 0; c < cols; ++c) {
      const QModelIndex i = m->index(r, c);
      s->setText(r + 1, c + 1, m->data(i, Qt::DisplayRole).toString());
      const int rs = table.rowSpan(r, c), cs = table.columnSpan(r, c);
      if (rs > 1 || cs > 1) s->mergeCells(r + 1, c + 1, rs, cs);
    }
  }
  for (int c = 0; c < cols; ++c) {
    s->setColumnWidth(c + 1, table.columnWidth(c));
    s->setColumnHidden(c + 1, table.isColumnHidden(c));
  }
  return s;
}

// ---- 页面设置

TFPrintSettings::TFPrintSettings(GridPrintSettings& settings, QWidget* parent)
    : QDialog(parent), target_(settings), work_(settings) {
  setWindowTitle(QStringLiteral("页面设置"));
  setModal(true);
  auto* lay = new QVBoxLayout(this);
  // The page builders create the controls and leave them unfilled. toControls() below touches
  // controls on each of the four pages, so it has to come after the last builder.
  pages_ = new QTabWidget(this);
  pages_->addTab(general(), QStringLiteral("常规"));
  pages_->addTab(headerFooter(), QStringLiteral("页眉/页脚"));
  pages_->addTab(margins(), QStringLiteral("页边"));
  pages_->addTab(personal(), QStringLiteral("个性选择"));
  lay->addWidget(pages_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = new QPushButton(QStringLiteral("确认"), this);
  auto* cancel = new QPushButton(QStringLiteral("放弃"), this);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  lay->addLayout(buttons);
  // The one place that writes to target_. Until then edits live in the controls and, for the
  // fonts, in work_, so a cancel has nothing to undo.
  connect(ok, &QPushButton::clicked, this, [this] {
    fromControls(target_);
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  toControls(work_);
  resize(520, 420);
}

QWidget* TFPrintSettings::general() {
  auto* page = new QWidget;
  auto* lay = new QGridLayout(page);
  auto* borders = new QGroupBox(QStringLiteral("边框设置"), page);
  auto* b = new QGridLayout(borders);
  border_ = new QComboBox(borders);
  // The index is the border style: 0 for none, 1 for grid lines, from which applyDerived() sets
  // the grid-line flag.
  border_->addItems({QStringLiteral("无"), QStringLiteral("网格线")});
  lineWidth_ = new QSpinBox(borders);
  lineWidth_->setRange(1, 5);
  b->addWidget(new QLabel(QStringLiteral("边框"), borders), 0, 0);
  b->addWidget(border_, 0, 1);
  b->addWidget(new QLabel(QStringLiteral("线条"), borders), 1, 0);  // under "边框"
  b->addWidget(lineWidth_, 1, 1);
  auto* common = new QGroupBox(QStringLiteral("常规设置"), page);
  auto* c = new QGridLayout(common);
  scope_ = new QComboBox(common);
  scope_->addItem(QStringLiteral("当前表格"));
  c->addWidget(new QLabel(QStringLiteral("适用范围"), common), 0, 0);
  c->addWidget(scope_, 0, 1);
  fitRows_ = new QCheckBox(QStringLiteral("自适应行"), common);
  fitColumns_ = new QCheckBox(QStringLiteral("自适应列"), common);
  center_ = new QCheckBox(QStringLiteral("页居中"), common);
  pictures_ = new QCheckBox(QStringLiteral("打印图"), common);
  displayTexts_ = new QCheckBox(QStringLiteral("使用显示字符"), common);
  c->addWidget(fitRows_, 1, 0);
  c->addWidget(fitColumns_, 1, 1);
  c->addWidget(center_, 2, 0);
  c->addWidget(pictures_, 2, 1);
  c->addWidget(displayTexts_, 3, 0, 1, 2);
  auto* fonts = new QGroupBox(QStringLiteral("字体设置"), page);
  auto* f = new QGridLayout(fonts);
  // Pointers into work_, kept by the click handlers for as long as the dialog lives. Loading a
  // file assigns to work_ as a whole, which keeps the fields at their addresses, so the pointers
  // stay good.
  const std::pair<const char*, QFont*> fontButtons[] = {{"页眉字体", &work_.print.headerFont},
                                                        {"页脚字体", &work_.print.footerFont},
                                                        {"表格字体", &work_.tableFont},
                                                        {"固定行列字体", &work_.print.fixedFont}};
  int i = 0;
  for (const auto& [text, font] : fontButtons) {
    auto* btn = new QPushButton(u(text), fonts);
    QFont* target = font;
    connect(btn, &QPushButton::clicked, this, [this, target, text] {
      bool ok = false;
      // A cancel sets ok to false and the font stays. A chosen font goes into work_, as there is
      // no control to hold it, and fromControls() takes it from there.
      const QFont chosen = QFontDialog::getFont(&ok, *target, this, u(text));
      if (ok) *target = chosen;
    });
    // Fills two columns row by row: the third button (i = 2) lands in row 1, column 0.
    f->addWidget(btn, i / 2, i % 2);
    ++i;
  }
  lay->addWidget(borders, 0, 0);
  lay->addWidget(common, 0, 1);
  lay->addWidget(fonts, 1, 0, 1, 2);
  lay->setRowStretch(2, 1);
  return page;
}

QWidget* TFPrintSettings::headerFooter() {
  auto* page = new QWidget;
  auto* lay = new QGridLayout(page);
  auto* title = new QGroupBox(QStringLiteral("标题"), page);
  auto* t = new QGridLayout(title);
  titlePlace_ = placeCombo(title);
  title_ = new QLineEdit(title);
  title_->setObjectName(QStringLiteral("Title"));
  t->addWidget(new QLabel(QStringLiteral("标题位置"), title), 0, 0);
  t->addWidget(titlePlace_, 0, 1);
  t->addWidget(new QLabel(QStringLiteral("标题内容"), title), 1, 0);
  t->addWidget(title_, 1, 1);
  auto* date = new QGroupBox(QStringLiteral("日期/时间"), page);
  auto* d = new QGridLayout(date);
  datePlace_ = placeCombo(date);
  dateFormat_ = new QComboBox(date);
  // Editable, so setCurrentText() in toControls() can show a format from a file that is not among
  // the suggestions; a fixed list would ignore it.
  dateFormat_->setEditable(true);
  for (const char* fmt : kDateFormats) dateFormat_->addItem(u(fmt));
  timePlace_ = placeCombo(date);
  d->addWidget(new QLabel(QStringLiteral("日期位置"), date), 0, 0);
  d->addWidget(datePlace_, 0, 1);
  d->addWidget(new QLabel(QStringLiteral("日期格式"), date), 1, 0);
  d->addWidget(dateFormat_, 1, 1);
  d->addWidget(new QLabel(QStringLiteral("时间位置"), date), 2, 0);
  d->addWidget(timePlace_, 2, 1);
  auto* pageNo = new QGroupBox(QStringLiteral("页码"), page);
  auto* p = new QGridLayout(pageNo);
  pagePlace_ = placeCombo(pageNo);
  // The three texts are kept separately in the settings, and applyDerived() joins them around the
  // page number placeholders.
  prefix_ = new QLineEdit(pageNo);
  separator_ = new QLineEdit(pageNo);
  suffix_ = new QLineEdit(pageNo);
  p->addWidget(new QLabel(QStringLiteral("页码位置"), pageNo), 0, 0);
  p->addWidget(pagePlace_, 0, 1, 1, 5);
  p->addWidget(new QLabel(QStringLiteral("前导"), pageNo), 1, 0);
  p->addWidget(prefix_, 1, 1);
  p->addWidget(new QLabel(QStringLiteral("分割"), pageNo), 1, 2);
  p->addWidget(separator_, 1, 3);
  p->addWidget(new QLabel(QStringLiteral("结尾"), pageNo), 1, 4);
  p->addWidget(suffix_, 1, 5);
  lay->addWidget(title, 0, 0, 1, 2);
  lay->addWidget(date, 1, 0);
  lay->addWidget(pageNo, 1, 1);
  lay->setRowStretch(2, 1);
  return page;
}

QWidget* TFPrintSettings::margins() {
  auto* page = new QWidget;
  auto* lay = new QGridLayout(page);
  auto* edges = new QGroupBox(QStringLiteral("边距"), page);
  auto* e = new QGridLayout(edges);
  top_ = mmSpin(edges), bottom_ = mmSpin(edges), left_ = mmSpin(edges), right_ = mmSpin(edges);
  e->addWidget(new QLabel(QStringLiteral("上"), edges), 0, 0);
  e->addWidget(top_, 0, 1);
  e->addWidget(new QLabel(QStringLiteral("下"), edges), 1, 0);
  e->addWidget(bottom_, 1, 1);
  e->addWidget(new QLabel(QStringLiteral("左"), edges), 2, 0);
  e->addWidget(left_, 2, 1);
  e->addWidget(new QLabel(QStringLiteral("右"), edges), 3, 0);
  e->addWidget(right_, 3, 1);
  auto* spacing = new QGroupBox(QStringLiteral("间距"), page);
  auto* s = new QGridLayout(spacing);
  // Spacings have tighter limits than the margins, 20 mm between rows and columns and 50 mm for
  // the title.
  rowSpacing_ = mmSpin(spacing, 20), columnSpacing_ = mmSpin(spacing, 20), titleSpacing_ = mmSpin(spacing, 50);
  s->addWidget(new QLabel(QStringLiteral("行间距"), spacing), 0, 0);
  s->addWidget(rowSpacing_, 0, 1);
  s->addWidget(new QLabel(QStringLiteral("    列间距"), spacing), 0, 2);
  s->addWidget(columnSpacing_, 0, 3);
  s->addWidget(new QLabel(QStringLiteral("标题间距"), spacing), 1, 0);  // under "行间距"
  s->addWidget(titleSpacing_, 1, 1);
  auto* orientation = new QGroupBox(QStringLiteral("方位"), page);
  auto* o = new QVBoxLayout(orientation);
  // Radio buttons with the same parent exclude each other, so toControls() checks just one and
  // fromControls() needs to ask only landscape_.
  portrait_ = new QRadioButton(QStringLiteral("纵向"), orientation);
  landscape_ = new QRadioButton(QStringLiteral("横向"), orientation);
  o->addWidget(portrait_);
  o->addWidget(landscape_);
  lay->addWidget(edges, 0, 0, 2, 1);
  lay->addWidget(spacing, 0, 1);
  lay->addWidget(orientation, 1, 1);
  lay->setRowStretch(2, 1);
  return page;
}

QWidget* TFPrintSettings::personal() {
  auto* page = new QWidget;
  auto* lay = new QGridLayout(page);
  repeatRows_ = new QSpinBox(page);
  repeatColumns_ = new QSpinBox(page);
  // 0 means that nothing is repeated. Larger counts than 100 from a file are cut to 100 when
  // shown.
  repeatRows_->setRange(0, 100);
  repeatColumns_->setRange(0, 100);
  lay->addWidget(new QLabel(QStringLiteral("重复行"), page), 0, 0);
  lay->addWidget(repeatRows_, 0, 1);
  lay->addWidget(new QLabel(QStringLiteral("重复列"), page), 1, 0);
  lay->addWidget(repeatColumns_, 1, 1);
  auto* save = new QGroupBox(QStringLiteral("保存设置"), page);
  auto* sv = new QHBoxLayout(save);
  auto* load = new QPushButton(QStringLiteral("装载"), save);
  auto* store = new QPushButton(QStringLiteral("保存"), save);
  sv->addWidget(load);
  sv->addWidget(store);
  const QString filter = QStringLiteral("设置文件 (*.ini)");
  // Loading changes work_ and the controls, not the grid's settings, which still wait for the
  // confirm button.
  connect(load, &QPushButton::clicked, this, [this, filter] {
    const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("装载"), QString(), filter);
    if (f.isEmpty()) return;
    // Starts from what the controls show now, so a key missing in the file keeps the user's
    // unconfirmed entry and not the value from opening. Working on a copy leaves work_ alone when
    // the file has no settings section.
    GridPrintSettings s = work_;
    fromControls(s);
    if (LoadPrintSettings(s, f)) {
      work_ = s;
      toControls(work_);
    }
  });
  // Saves the state shown in the dialog, confirmed or not, and changes neither work_ nor target_.
  connect(store, &QPushButton::clicked, this, [this, filter] {
    const QString f = QFileDialog::getSaveFileName(this, QStringLiteral("保存"), QString(), filter);
    if (f.isEmpty()) return;
    GridPrintSettings s = work_;
    fromControls(s);
    SavePrintSettings(s, f);
  });
  lay->addWidget(save, 2, 0, 1, 2);
  lay->setRowStretch(3, 1);
  lay->setColumnStretch(2, 1);
  return page;
}

// Fonts have no control and are left out here. Spin boxes clamp to their ranges, so a line width
// of 0 shows as 1, and that is what fromControls() reads back.
void TFPrintSettings::toControls(const GridPrintSettings& s) {
  const auto& p = s.print;
  // Any nonzero style shows as grid lines, so a 7 from a file becomes 1 once the controls are read
  // back.
  border_->setCurrentIndex(s.borderStyle ? 1 : 0);
  lineWidth_->setValue(s.lineWidth);
  fitRows_->setChecked(p.fitToHeight);
  fitColumns_->setChecked(p.fitToWidth);
  center_->setChecked(p.centerHorizontally);
  pictures_->setChecked(s.printPictures);
  displayTexts_->setChecked(s.displayTexts);
  titlePlace_->setCurrentIndex(static_cast<int>(p.titlePlace));
  title_->setText(p.title);
  datePlace_->setCurrentIndex(static_cast<int>(p.datePlace));
  dateFormat_->setCurrentText(p.dateFormat);
  timePlace_->setCurrentIndex(static_cast<int>(p.timePlace));
  pagePlace_->setCurrentIndex(static_cast<int>(p.pageNumberPlace));
  prefix_->setText(s.pagePrefix);
  separator_->setText(s.pageSeparator);
  suffix_->setText(s.pageSuffix);
  top_->setValue(p.marginsMm.top());
  bottom_->setValue(p.marginsMm.bottom());
  left_->setValue(p.marginsMm.left());
  right_->setValue(p.marginsMm.right());
  rowSpacing_->setValue(s.rowSpacingMm);
  columnSpacing_->setValue(s.columnSpacingMm);
  titleSpacing_->setValue(p.lineSpacingMm);
  (p.orientation == QPageLayout::Landscape ? landscape_ : portrait_)->setChecked(true);
  repeatRows_->setValue(p.repeatRows);
  repeatColumns_->setValue(p.repeatColumns);
}

// The reverse of toControls(), with the fonts taken from work_. Fields the dialog does not offer,
// such as previewOn, keep the value `s` had, which is why callers pass a filled record.
void TFPrintSettings::fromControls(GridPrintSettings& s) const {
  s.tableFont = work_.tableFont;
  s.print.headerFont = work_.print.headerFont;
  s.print.footerFont = work_.print.footerFont;
  s.print.fixedFont = work_.print.fixedFont;
  auto& p = s.print;
  s.borderStyle = border_->currentIndex();
  s.lineWidth = lineWidth_->value();
  p.fitToHeight = fitRows_->isChecked();
  p.fitToWidth = fitColumns_->isChecked();
  p.centerHorizontally = center_->isChecked();
  s.printPictures = pictures_->isChecked();
  s.displayTexts = displayTexts_->isChecked();
  p.titlePlace = static_cast<PrintPlace>(titlePlace_->currentIndex());
  p.title = title_->text();
  p.datePlace = static_cast<PrintPlace>(datePlace_->currentIndex());
  p.dateFormat = dateFormat_->currentText();
  p.timePlace = static_cast<PrintPlace>(timePlace_->currentIndex());
  p.pageNumberPlace = static_cast<PrintPlace>(pagePlace_->currentIndex());
  s.pagePrefix = prefix_->text();
  s.pageSeparator = separator_->text();
  s.pageSuffix = suffix_->text();
  // QMarginsF takes left, top, right, bottom, unlike the order of the controls on the page.
  p.marginsMm = QMarginsF(left_->value(), top_->value(), right_->value(), bottom_->value());
  s.rowSpacingMm = rowSpacing_->value();
  s.columnSpacingMm = columnSpacing_->value();
  p.lineSpacingMm = titleSpacing_->value();
  p.orientation = landscape_->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
  p.repeatRows = repeatRows_->value();
  p.repeatColumns = repeatColumns_->value();
  // Comes last, since it builds on the border style and page texts read above.
  applyDerived(s);
}

// ---- 预览

TFPreview::TFPreview(const sheet::SheetModel& sheet, const GridPrintSettings& settings, QWidget* parent)
    : QDialog(parent), sheet_(sheet), settings_(settings) {
  setWindowTitle(QStringLiteral("预览"));
  // A printer of the preview's own, so laying out pages here does not alter the shared one.
  printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer_->setOutputFormat(QPrinter::PdfFormat);  // the preview lays out on a PDF page of the settings
  auto* lay = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  auto* prev = new QPushButton(QStringLiteral("上一页"), this);
  auto* next = new QPushButton(QStringLiteral("下一页"), this);
  auto* print = new QPushButton(QStringLiteral("打印"), this);
  auto* close = new QPushButton(QStringLiteral("关闭"), this);
  for (QPushButton* b : {prev, next, print, close}) bar->addWidget(b);
  bar->addStretch();
  lay->addLayout(bar);
  // The page layout is set before the preview widget is created on this printer, so its first
  // pages already have the right paper and margins.
  sheet::SheetPrinter(sheet_, settings_.print).applyPageLayout(*printer_);
  preview_ = new QPrintPreviewWidget(printer_.get(), this);
  lay->addWidget(preview_, 1);
  // The widget asks for its pages through this signal. Drawing them with the same SheetPrinter
  // call as the print button keeps preview and paper alike.
  connect(preview_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) {
    sheet::SheetPrinter(sheet_, settings_.print).print(*p);
  });
  // Pages count from 1. The two buttons stop at the ends: on page 1 this stays at 1, and on page 3
  // of 3 the next button stays at 3.
  connect(prev, &QPushButton::clicked, this,
          [this] { preview_->setCurrentPage(std::max(1, preview_->currentPage() - 1)); });
  connect(next, &QPushButton::clicked, this,
          [this] { preview_->setCurrentPage(std::min(preview_->pageCount(), preview_->currentPage() + 1)); });
  // Prints on the shared printer, because the preview's own one produces PDF output. A cancelled
  // dialog prints nothing.
  connect(print, &QPushButton::clicked, this, [this] {
    QPrintDialog dlg(&ProgramPrinter(), this);
    if (dlg.exec() == QDialog::Accepted) sheet::SheetPrinter(sheet_, settings_.print).print(ProgramPrinter());
  });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  preview_->setViewMode(QPrintPreviewWidget::SinglePageView);
  preview_->fitInView();
  // Centred on the screen, at most 1000 by 760.
  const QRect screen = (parent ? parent->screen() : QGuiApplication::primaryScreen())->availableGeometry();
  // An available area of 1920 by 1040 gives 1000 by 760, one of 1024 by 700 gives 984 by 660,
  // which keeps 20 pixels free on each side.
  const QSize size(std::min(1000, screen.width() - 40), std::min(760, screen.height() - 40));
  // The centre is taken in desktop coordinates, so the window also lands on the right monitor when
  // that one does not start at (0, 0).
  setGeometry(QRect(screen.center() - QPoint(size.width() / 2, size.height() / 2), size));
}

// Defined here, where QPrinter is a complete type, as the unique_ptr needs that to delete it.
TFPreview::~TFPreview() = default;

// The widget's own count, so it reflects the pages drawn by the paintRequested handler.
int TFPreview::pageCount() const { return preview_->pageCount(); }

}  // namespace fis::reports
