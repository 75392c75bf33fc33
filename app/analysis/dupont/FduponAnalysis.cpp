/*
 * Shows, calculates, prints and saves the DuPont report of the month chosen in the two spin boxes.
 * Analyse looks for the stored report: if there is one, loadAndShow reads it, pairs it with the
 * relation rows and fills the print row and the diagram; if not, computeAndStore calculates it
 * from the layout and the cell formulas. Printing and saving a picture do nothing until
 * loadAndShow has succeeded once. The buttons and applyOpenArgs lead to the same methods, so both
 * keep the same rules.
 */
#include "FduponAnalysis.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "DataClient.h"
#include "DataSetHelpers.h"
#include "DupontDiagram.h"
#include "DupontFigures.h"
#include "FileDialogs.h"
#include "FormulaContext.h"
#include "Launcher.h"
#include "MessageService.h"
#include "ReportCalcGrid.h"
#include "ReportStore.h"
#include "SilentAbort.h"
#include "TextRoutines.h"
#include "NumberFormat.h"
#include "text/Strings.h"

namespace fis::analysis {

namespace {
constexpr const char* kReport = "DUPON";
constexpr const char* kCompany = "001";
// The month is not padded: 2008 and 5 give "2008年5月".
std::string monthText(int year, int month) { return std::to_string(year) + "年" + std::to_string(month) + "月"; }
}  // namespace

// The order of the table decides which message appears when several reports are missing, because
// the first gap ends the search.
std::string MissingDupontPrerequisite(int year, int month) {
  static const struct {
    const char* report;
    const char* message;
  } needed[] = {
      {"CASHFLOW", "现金流量表数据不存在，请计算或导入！"},
      {"ANALYSIS", "财务分析数据不存在，请计算或导入！"},
      {"BALANCE", "资产负债表数据不存在，请计算或导入！"},
      {"PROFIT", "利润表数据不存在，请计算或导入！"},
  };
  for (const auto& n : needed)
    if (!reports::ReportDataExists(year, month, n.report, kCompany)) return monthText(year, month) + n.message;
  return {};
}

std::string DupontPictureFile(const std::string& chosen) {
  const QString path = QString::fromStdString(chosen);
  // The folder is split off first so that a dot in it cannot cut the path: "/w/my.reports/pic.x"
  // keeps "/w/my.reports/" and only "pic.x" is shortened. Without a slash the whole text is the
  // file name.
  const int slash = path.lastIndexOf('/');
  QString folder = slash >= 0 ? path.left(slash + 1) : QString();
  QString name = slash >= 0 ? path.mid(slash + 1) : path;
  const int dot = name.indexOf('.');
  if (dot >= 0) name = name.left(dot);
  return (folder + name + ".bmp").toStdString();
}

std::string DupontPictureProposal(int year, int month) { return "杜邦分析(" + monthText(year, month) + ")"; }

TFduponAnalysis::TFduponAnalysis(QWidget* parent) : QDialog(parent) {
  setObjectName("FduponAnalysis");
  setWindowTitle("杜邦分析");
  // Closing the dialog deletes it, so it has to be created with new; an owner that deletes it
  // itself must switch this attribute off first.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(4, 4, 4, 4);
  auto* bar = new QToolBar(this);
  bar->setObjectName("ToolBar");
  year_ = new QSpinBox(this);
  year_->setObjectName("SpYear");
  year_->setRange(2000, 2500);
  year_->setValue(2006);
  month_ = new QSpinBox(this);
  month_->setObjectName("SpMonth");
  month_->setRange(1, 12);
  month_->setValue(1);
  bar->addWidget(new QLabel(" 年 ", this));
  bar->addWidget(year_);
  bar->addWidget(new QLabel(" 月 ", this));
  bar->addWidget(month_);
  bar->addSeparator();
  auto* btnAnalyse = addButton("BtnAnalyse", "分析");
  auto* btnRecompute = addButton("BtnRecompute", "重新计算");
  auto* btnPrint = addButton("BtnPrint", "预览打印");
  auto* btnPicture = addButton("BtnPicture", "引出图片");
  auto* btnHelp = addButton("BtnHelp", "帮助");
  auto* btnExit = addButton("BtnExit", "Exit");
  for (auto* b : {btnAnalyse, btnRecompute, btnPrint, btnPicture, btnHelp, btnExit}) bar->addWidget(b);
  lay->addWidget(bar);
  auto* scroll = new QScrollArea(this);
  diagram_ = new TDupontDiagram;
  // The scroll area takes ownership of the diagram, which was created without a parent; diagram_
  // is just a reference to it.
  scroll->setWidget(diagram_);
  scroll->setAlignment(Qt::AlignCenter);
  lay->addWidget(scroll, 1);

  connect(btnAnalyse, &QToolButton::clicked, this, [this] { app::guarded([this] { Analyse(); }); });
  connect(btnRecompute, &QToolButton::clicked, this, [this] { app::guarded([this] { Recompute(); }); });
  connect(btnPrint, &QToolButton::clicked, this, [this] { app::guarded([this] { PreviewPrint(); }); });
  connect(btnPicture, &QToolButton::clicked, this, [this] { app::guarded([this] { ExportPicture(); }); });
  connect(btnHelp, &QToolButton::clicked, this, [] { app::ShowHelpTopic("\\zq.chm::/h1015.htm"); });
  connect(btnExit, &QToolButton::clicked, this, [this] {
    printRow_.close();
    close();
  });
  resize(TDupontDiagram::kWidth + 40, TDupontDiagram::kHeight + 80);
}

TFduponAnalysis::~TFduponAnalysis() = default;

QToolButton* TFduponAnalysis::addButton(const char* name, const QString& caption) {
  auto* b = new QToolButton(this);
  b->setObjectName(name);
  b->setText(caption);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}

// A negative id means that the month has no stored report. In that case the report is calculated
// and stored but not displayed, and the result is false; the next call finds it and shows it.
bool TFduponAnalysis::Analyse() {
  const int id = reports::GetReportDataId(year_->value(), month_->value(), kReport, kCompany);
  if (id >= 0) {
    loadAndShow(id);
    return true;
  }
  const std::string missing = MissingDupontPrerequisite(year_->value(), month_->value());
  if (!missing.empty()) {
    app::ShowInfoMsg(missing);
    return false;
  }
  computeAndStore();
  return false;
}

// The window is disabled during the work, and each way out, including an exception, has to enable
// it again. True means that the calculation ran, even if the user declined to overwrite the stored
// report. The diagram keeps its former figures until Analyse is called.
bool TFduponAnalysis::Recompute() {
  setEnabled(false);
  const std::string missing = MissingDupontPrerequisite(year_->value(), month_->value());
  if (!missing.empty()) {
    app::ShowInfoMsg(missing);
    setEnabled(true);
    return false;
  }
  try {
    computeAndStore();
  } catch (...) {
    setEnabled(true);
    throw;
  }
  setEnabled(true);
  app::ShowInfoMsg("计算完毕!", 3000);
  return true;
}

bool TFduponAnalysis::computeAndStore() {
  // These are shared variables of the reports code, not members of this window. They must name the
  // month before the calculation starts, and this method does not put the earlier values back.
  reports::FormulaYear = year_->value();
  reports::FormulaMonth = month_->value();
  reports::FormulaCompany = kCompany;
  sheet::SheetModel grid(20, 4);
  LoadReportLayout(kReport, grid);
  LoadCompanyFormulas(kReport, kCompany, grid);
  ReportCalculator calc;
  calc.recalculate(grid, 6);
  const bool saved = reports::SaveReportData(year_->value(), month_->value(), kReport, kCompany, grid);
  // calc is declared after grid and is therefore destroyed first; clearing the engine leaves the
  // grid with no pointer to it.
  grid.setFormulaEngine(nullptr);
  return saved;
}

// Replaces the figures, the print row and the label texts with those of one stored report.
void TFduponAnalysis::loadAndShow(int interId) {
  dataset::ClientDataSet cells, relations;
  // Both in their store order, so that the n-th cell meets the n-th relation row whatever order
  // the database would answer in.
  app::OpenDataSetBySQL(cells, "select * from zq_FinanceDataEntry where finterid=" + std::to_string(interId) +
                                   " order by fentryid");
  app::OpenDataSetBySQL(relations, "select * from zq_dupontprintrelation order by Fxh");
  std::vector<DupontCell> c;
  std::vector<DupontRelation> r;
  if (cells.active())
    for (cells.first(); !cells.eof(); cells.next()) {
      double v = 0;
      const auto& f = cells.fieldByName("Fvalue");
      // A null value counts as 0 but still becomes a cell. Leaving it out would move every later
      // cell to the wrong relation row.
      if (!f.isNull()) text::readNumber(f.asString(), v);
      c.push_back({cells.fieldByName("fentryid").asInteger(), v});
    }
  if (relations.active())
    for (relations.first(); !relations.eof(); relations.next())
      r.push_back({relations.fieldByName("Fxh").asInteger(), relations.fieldByName("FfieldName").asString()});
  figures_ = PairDupontFigures(std::move(c), std::move(r));

  // The condition is false for every row, so the query brings the columns without data, and the
  // one row is appended here. Figures without a column of their name are skipped.
  app::OpenDataSetBySQL(printRow_, "select * from zq_showPrintdupont where 1=2");
  printRow_.append();
  for (const auto& [field, value] : figures_)
    if (auto* f = printRow_.findField(field)) f->setAsFloat(value);
  printRow_.post();
  diagram_->setValues(figures_);
  // Set last, so that a failure in the first load leaves printing and saving blocked.
  shown_ = true;
}

std::string TFduponAnalysis::printDate() const { return monthText(year_->value(), month_->value()); }

// Writes the headings from the top down, with y as the next free position, and gives the remaining
// height to the diagram. The preview and the PDF both use it, so they show the same page.
void TFduponAnalysis::paintPage(QPrinter* printer) {
  QPainter p(printer);
  const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
  // The painter's origin is already the corner of the printable area, so the rectangle starts at
  // 0,0 and not at the margins.
  const QRect area(0, 0, page.width(), page.height());
  QFont f = font();
  f.setPointSize(18);
  f.setBold(true);
  p.setFont(f);
  const int line = p.fontMetrics().height();
  p.drawText(QRect(0, 0, area.width(), line), Qt::AlignCenter, "杜邦分析");
  f.setPointSize(11);
  f.setBold(false);
  p.setFont(f);
  const int small = p.fontMetrics().height();
  int y = line + small / 2;
  if (!printTitle().empty()) {
    p.drawText(QRect(0, y, area.width(), small), Qt::AlignCenter, QString::fromStdString(printTitle()));
    y += small;
  }
  p.drawText(QRect(0, y, area.width(), small), Qt::AlignRight, QString::fromStdString(printDate()));
  y += small * 2;
  // The smaller ratio lets both sides fit. With 3000 by 2000 pixels and y at 300, the ratios are
  // about 2.97 and 2.43; 2.43 is used, and the unused width puts about 274 pixels on either side.
  const double scale = std::min(double(area.width()) / diagram_->width(), double(area.height() - y) / diagram_->height());
  // The shift comes before the scaling because it is measured in page pixels.
  p.translate((area.width() - diagram_->width() * scale) / 2, y);
  p.scale(scale, scale);
  QFont diagramFont = diagram_->font();
  diagramFont.setPixelSize(12);  // in the diagram's own pixels, which the page scales
  p.setFont(diagramFont);
  diagram_->paintDiagram(p, true);
}

void TFduponAnalysis::PreviewPrint() {
  if (!shown_) return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageOrientation(QPageLayout::Landscape);
  QPrintPreviewDialog preview(&printer, this);
  preview.setWindowTitle("打印预览");
  // The preview asks for its page through this signal and may do so repeatedly, so paintPage must
  // not change the window's state. The printer can live on the stack because exec returns only
  // after the dialog is closed.
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* pr) { paintPage(pr); });
  preview.exec();
}

bool TFduponAnalysis::PrintTo(const std::string& pdfFile) {
  if (!shown_) return false;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageOrientation(QPageLayout::Landscape);
  printer.setOutputFileName(QString::fromStdString(pdfFile));
  // The painter in paintPage ends when that method returns, which completes the PDF before the
  // file is looked for.
  paintPage(&printer);
  return QFileInfo::exists(QString::fromStdString(pdfFile));
}

void TFduponAnalysis::ExportPicture() {
  if (!shown_) return;
  std::string name = app::WorkFolder() + "/" + DupontPictureProposal(year_->value(), month_->value());
  // name goes in as the proposal and comes back as the choice; a cancelled dialog or an empty name
  // ends the export.
  if (!app::SaveFileDialog("", name, "bmp", "图形文件(*.bmp)|*.bmp") || name.empty()) return;
  SavePicture(name);
}

bool TFduponAnalysis::SavePicture(const std::string& chosenName) {
  if (!shown_ || chosenName.empty()) return false;
  QImage picture(diagram_->size(), QImage::Format_RGB32);
  picture.fill(Qt::white);
  // Renders the widget with its child labels, so captions and values are included, and at full
  // size even when the scroll area shows just a part. The format is BMP whatever extension was
  // typed.
  diagram_->render(&picture);
  return picture.save(QString::fromStdString(DupontPictureFile(chosenName)), "BMP");
}

// Unknown keys are refused before anything happens, and the period is set before the other items
// wherever it stands in the list. A "run" for a month without a stored report only stores it, so a
// "print" straight after it in a new window throws.
void TFduponAnalysis::applyOpenArgs(const app::OpenArgs& args) {
  args.requireKnown({"period", "run", "recompute", "print", "picture"});
  if (const auto p = args.period("period")) {
    year_->setValue(p->first);
    month_->setValue(p->second);
  }
  // Items apply in the order given, as clicks would.
  for (const auto& item : args.items()) {
    if (item.key == "run") Analyse();
    else if (item.key == "recompute") Recompute();
    else if (item.key == "print" && !PrintTo(item.value)) throw app::OpenArgError("print: no DuPont report is shown");
    else if (item.key == "picture" && !SavePicture(item.value))
      throw app::OpenArgError("picture: no DuPont report is shown");
  }
}

void registerDupontWindow() {
  app::registerBuiltinWindow("TFduponAnalysis", [](int, const std::string&) -> QWidget* { return new TFduponAnalysis; });
}

}  // namespace fis::analysis
