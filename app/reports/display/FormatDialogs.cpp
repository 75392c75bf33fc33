/*
 * Edits the program's cell-format record in modal tabbed dialogs: a base with colour, alignment
 * and number-format pages, and derived dialogs, two of which add a page of their own for rows or a
 * column. The constructors copy the record into members and controls, and edits stay there, shown
 * on sample labels, until OK. confirm() then calls the virtual store(), which writes everything
 * back, and closes with the dialog's own result number. Cancelling skips store(), so the record
 * stays as it was.
 */
#include "FormatDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "NumberFormat.h"

namespace fis::reports {

namespace {

// The value becomes the combo item's data and is read with currentData(), so it need not equal the
// item's position: "靠右" sits at index 3 but stands for 1.
struct Choice {
  const char* text;
  int value;
};
// The alignment choices and the record's numbers they stand for.
const Choice kHorizontal[] = {{"常规", 0}, {"靠左", 0}, {"居中", 2}, {"靠右", 1}};
// Here value and position agree, and buildAlignment() relies on it when it uses the record's
// vAlign directly as an index.
const Choice kVertical[] = {{"靠上", 0}, {"居中", 1}, {"靠下", 2}};

// An invalid QColor means no colour is set and shows as an empty dashed frame; a valid one fills
// the label.
void setSwatch(QLabel* l, const QColor& c) {
  l->setAutoFillBackground(true);
  l->setStyleSheet(c.isValid() ? QStringLiteral("background:%1;border:1px solid gray").arg(c.name())
                               : QStringLiteral("border:1px dashed gray"));
}

// Numbers outside the known ones fall back, h to left and v to centre. For example (1, 2) gives
// right and bottom.
Qt::Alignment alignmentOf(int h, int v) {
  Qt::Alignment a = h == 1 ? Qt::AlignRight : h == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
  a |= v == 0 ? Qt::AlignTop : v == 2 ? Qt::AlignBottom : Qt::AlignVCenter;
  return a;
}

}  // namespace

// Entry i is row i of the category list, so buildNumbers() indexes the table by the list's current
// row. A record's format is found again by its exact text, so changing a spelling here means
// records with the former one no longer match.
const std::vector<std::pair<QString, QStringList>>& TFrmGridFormat::numberFormatTable() {
  static const std::vector<std::pair<QString, QStringList>> table{
      {QStringLiteral("常规"), {QStringLiteral("0")}},
      {QStringLiteral("数值"),
       {QStringLiteral("0.00"), QStringLiteral("#,##0.00;-0.00"), QStringLiteral("###,##0.00;-###,##0.00; ")}},
      {QStringLiteral("货币"), {QStringLiteral("￥0.00"), QStringLiteral("￥#,##0.00;-￥0.00")}},
      {QStringLiteral("百分比"), {QStringLiteral("0.00%"), QStringLiteral("#,##0.00%;-0.00%")}},
  };
  // A reference to the one static table, so repeated calls in loops and handlers copy nothing.
  return table;
}

// exec() returns the confirm result after OK. Of the numbers passed below (1, 2, 3) just 1 equals
// QDialog::Accepted, so a caller should compare with confirmResult() instead.
TFrmGridFormat::TFrmGridFormat(const QString& caption, int confirmResult, QWidget* parent)
    : TFTsBase(parent), result_(confirmResult) {
  setAttribute(Qt::WA_DeleteOnClose, false);  // modal, owned by the caller
  setWindowTitle(caption);
  setModal(true);
  auto* lay = new QVBoxLayout(workArea());
  pages_ = new QTabWidget(workArea());
  lay->addWidget(pages_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = new QPushButton(QStringLiteral("确定"), workArea());
  ok->setObjectName(QStringLiteral("BtnOk"));
  auto* cancel = new QPushButton(QStringLiteral("取消"), workArea());
  cancel->setObjectName(QStringLiteral("BtnCancel"));
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  lay->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &TFrmGridFormat::confirm);
  connect(cancel, &QPushButton::clicked, this, &TFrmGridFormat::reject);
  // Copied before the pages are built, because the swatches, samples and format lists start from
  // these members. The controls then change the copies, and the record gets them in store().
  const TCellFormat& r = CellFormatRecord();
  font_ = r.fontColor, start_ = r.startColor, end_ = r.endColor, numberFormat_ = r.numberFormat;
  buildColours();
  buildAlignment();
  buildNumbers();
  resize(440, 400);
}

// Tabs appear in the order of the calls. The page comes back without a layout, so the caller has
// to install one.
QWidget* TFrmGridFormat::addPage(const QString& title) {
  auto* page = new QWidget(pages_);
  pages_->addTab(page, title);
  return page;
}

// The click handler keeps a reference to `colour` after this returns, so it must be a member of
// the dialog and not a local. Reading it at click time passes the latest choice to the chooser.
QPushButton* TFrmGridFormat::colourButton(QWidget* page, const QString& text, QColor& colour, QLabel*& swatch,
                                          int row) {
  // The cast is unchecked: the page needs its QGridLayout before the first call, as buildColours()
  // arranges.
  auto* grid = static_cast<QGridLayout*>(page->layout());
  auto* b = new QPushButton(text, page);
  swatch = new QLabel(page);
  swatch->setFixedSize(60, 22);
  setSwatch(swatch, colour);
  grid->addWidget(b, row, 0);
  grid->addWidget(swatch, row, 1);
  QLabel* s = swatch;
  connect(b, &QPushButton::clicked, this, [this, &colour, s, text] {
    const QColor c = chooseColor(colour, text);
    // An invalid answer leaves the colour, its swatch and the samples unchanged.
    if (!c.isValid()) return;
    colour = c;
    setSwatch(s, c);
    updateSamples();
  });
  return b;
}

void TFrmGridFormat::buildColours() {
  QWidget* page = addPage(QStringLiteral("颜色"));
  auto* grid = new QGridLayout(page);
  colourButton(page, QStringLiteral("字体颜色"), font_, fontSwatch_, 0);
  colourButton(page, QStringLiteral("起始颜色"), start_, startSwatch_, 1);
  colourButton(page, QStringLiteral("终止颜色"), end_, endSwatch_, 2);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(3, 1);
}

void TFrmGridFormat::buildAlignment() {
  QWidget* page = addPage(QStringLiteral("对齐方式"));
  auto* grid = new QGridLayout(page);
  grid->addWidget(new QLabel(QStringLiteral("水平对齐:"), page), 0, 0);
  hAlign_ = new QComboBox(page);
  for (const Choice& c : kHorizontal) hAlign_->addItem(QString::fromUtf8(c.text), c.value);
  grid->addWidget(hAlign_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("垂直对齐:"), page), 1, 0);
  vAlign_ = new QComboBox(page);
  for (const Choice& c : kVertical) vAlign_->addItem(QString::fromUtf8(c.text), c.value);
  grid->addWidget(vAlign_, 1, 1);
  merge_ = new QCheckBox(QStringLiteral("合并单元格"), page);
  grid->addWidget(merge_, 2, 0, 1, 2);
  const TCellFormat& r = CellFormatRecord();
  // From the record's number to the row: 2 selects row 2 and 1 selects row 3. 0 is shared by the
  // first two choices and shows as the first.
  hAlign_->setCurrentIndex(r.hAlign == 2 ? 2 : r.hAlign == 1 ? 3 : 0);
  // The clamp keeps a selection for numbers out of range: 5 selects row 2, -1 selects row 0.
  vAlign_->setCurrentIndex(std::clamp(r.vAlign, 0, 2));
  merge_->setChecked(r.merge);
  auto* box = new QGroupBox(page);
  auto* samples = new QGridLayout(box);
  // The sample texts are fixed. updateSamples() changes their alignment and colours, while the
  // number format has its own sample on the next page.
  const std::pair<const char*, const char*> texts[] = {{"文字", "文字"}, {"正数", "123"}, {"零", "0"}, {"负数", "-123"}};
  int i = 0;
  for (const auto& [label, sample] : texts) {
    samples->addWidget(new QLabel(QString::fromUtf8(label), box), i, 0);
    auto* s = new QLabel(QString::fromUtf8(sample), box);
    s->setFixedSize(120, 30);
    s->setFrameShape(QFrame::Box);
    samples->addWidget(s, i, 1);
    samples_.push_back(s);
    ++i;
  }
  grid->addWidget(box, 0, 2, 4, 1);
  grid->setRowStretch(3, 1);
  // Connected after the initial selections, so setting those does not redraw the samples; the
  // direct call below draws them once.
  connect(hAlign_, &QComboBox::currentIndexChanged, this, &TFrmGridFormat::updateSamples);
  connect(vAlign_, &QComboBox::currentIndexChanged, this, &TFrmGridFormat::updateSamples);
  updateSamples();
}

// Rebuilds each label's whole style from the current members, so no earlier colour lingers. Start
// and end colours together give a gradient from top to bottom, a start colour alone a plain fill,
// and an end colour without a start has no effect.
void TFrmGridFormat::updateSamples() {
  // hAlign_ is null until buildAlignment() runs, and the colour page with its handlers is built
  // before that.
  if (!hAlign_) return;
  const Qt::Alignment a = alignmentOf(hAlign_->currentData().toInt(), vAlign_->currentData().toInt());
  for (QLabel* s : samples_) {
    s->setAlignment(a);
    QString css = QStringLiteral("border:1px solid gray;");
    if (font_.isValid()) css += QStringLiteral("color:%1;").arg(font_.name());
    if (start_.isValid())
      css += end_.isValid() ? QStringLiteral("background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 %1,stop:1 %2);")
                                  .arg(start_.name(), end_.name())
                            : QStringLiteral("background:%1;").arg(start_.name());
    s->setStyleSheet(css);
  }
}

// Two linked lists: the current category refills the formats, and the current format goes into
// numberFormat_ and the sample.
void TFrmGridFormat::buildNumbers() {
  QWidget* page = addPage(QStringLiteral("数字格式"));
  auto* grid = new QGridLayout(page);
  categories_ = new QListWidget(page);
  formats_ = new QListWidget(page);
  for (const auto& [category, list] : numberFormatTable()) categories_->addItem(category);
  numberSample_ = new QLabel(page);
  numberSample_->setFrameShape(QFrame::Box);
  numberSample_->setMinimumHeight(28);
  grid->addWidget(new QLabel(QStringLiteral("分类"), page), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("格式"), page), 0, 1);
  grid->addWidget(categories_, 1, 0);
  grid->addWidget(formats_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("示例"), page), 2, 0);
  grid->addWidget(numberSample_, 2, 1);
  auto showSample = [this] {
    numberSample_->setText(QString::fromStdString(fis::text::formatNumber(numberFormat_.toStdString(), 123456789.00)));
  };
  // Connected before the selections below, since setCurrentRow() has to run this handler to fill
  // the format list.
  connect(categories_, &QListWidget::currentRowChanged, this, [this](int row) {
    formats_->clear();
    if (row >= 0) formats_->addItems(numberFormatTable()[row].second);
  });
  connect(formats_, &QListWidget::currentTextChanged, this, [this, showSample](const QString& f) {
    // Refilling the list can leave no current item and so an empty text. Ignoring it keeps the
    // format chosen so far until another is picked.
    if (f.isEmpty()) return;
    numberFormat_ = f;
    showSample();
  });
  // The category and format of the record's number format, else the first.
  int cat = 0, fmt = -1;
  // "#,##0.00;-0.00" gives cat 1 and fmt 1. A format that is not in the table leaves cat 0 and fmt
  // -1: the first category opens with no format selected, and numberFormat_ keeps the record's own
  // text.
  for (size_t i = 0; i < numberFormatTable().size(); ++i) {
    const int at = numberFormatTable()[i].second.indexOf(numberFormat_);
    if (at >= 0) cat = static_cast<int>(i), fmt = at;
  }
  // The category goes first, because its handler fills the list in which the format's row is then
  // selected.
  categories_->setCurrentRow(cat);
  if (fmt >= 0) formats_->setCurrentRow(fmt);
  showSample();
}

// Writes the fields common to the dialogs. An override has to call this as well, or the edits on
// the base pages are lost.
void TFrmGridFormat::store(TCellFormat& r) const {
  r.fontColor = font_, r.startColor = start_, r.endColor = end_;
  r.hAlign = hAlign_->currentData().toInt();
  r.vAlign = vAlign_->currentData().toInt();
  r.merge = merge_->isChecked();
  r.numberFormat = numberFormat_;
}

// store() is virtual, so OK in a row or column dialog also writes the fields of its extra page.
void TFrmGridFormat::confirm() {
  store(CellFormatRecord());
  done(result_);
}

TFormatUnit::TFormatUnit(QWidget* parent) : TFrmGridFormat(QStringLiteral("单元属性"), 1, parent) {}

TFormatRow::TFormatRow(QWidget* parent) : TFrmGridFormat(QStringLiteral("行属性"), 2, parent) {
  QWidget* page = addPage(QStringLiteral("行设置"));
  auto* grid = new QGridLayout(page);
  firstRow = new QSpinBox(page);
  lastRow = new QSpinBox(page);
  height = new QSpinBox(page);
  // Spin boxes clamp what they are given. With the height range below, a record height of 0 shows
  // as 1, and OK then stores 1.
  for (QSpinBox* s : {firstRow, lastRow}) s->setRange(1, 10000);
  height->setRange(1, 1000);
  defaultHeight = new QCheckBox(QStringLiteral("缺省行高"), page);
  hidden = new QCheckBox(QStringLiteral("行隐藏"), page);
  grid->addWidget(new QLabel(QStringLiteral("行号:"), page), 0, 0);
  grid->addWidget(firstRow, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("至"), page), 0, 2);
  grid->addWidget(lastRow, 0, 3);
  grid->addWidget(new QLabel(QStringLiteral("行高:"), page), 1, 0);
  grid->addWidget(height, 1, 1);
  grid->addWidget(defaultHeight, 1, 3);
  grid->addWidget(hidden, 2, 0, 1, 2);
  grid->setRowStretch(3, 1);
  grid->setColumnStretch(4, 1);
  const TCellFormat& r = CellFormatRecord();
  firstRow->setValue(std::max(1, r.firstRow));
  lastRow->setValue(std::max(1, r.lastRow));
  height->setValue(r.rowHeight);
  hidden->setChecked(r.rowHidden);
  // Ticking sets 21 and locks the box; unticking unlocks it and leaves 21 there. The tick itself
  // is not stored, just the height it produced.
  connect(defaultHeight, &QCheckBox::toggled, this, [this](bool on) {
    height->setEnabled(!on);
    if (on) height->setValue(21);
  });
  // Opens on the dialog's own page instead of the first base page.
  pages()->setCurrentWidget(page);
}

void TFormatRow::store(TCellFormat& r) const {
  TFrmGridFormat::store(r);
  r.firstRow = firstRow->value(), r.lastRow = lastRow->value(), r.rowHeight = height->value();
  r.rowHidden = hidden->isChecked();
}

TFormatCol::TFormatCol(QWidget* parent) : TFrmGridFormat(QStringLiteral("列设置"), 3, parent) {
  QWidget* page = addPage(QStringLiteral("列设置"));
  auto* grid = new QGridLayout(page);
  column = new QSpinBox(page);
  // The range also lifts a record column of 0 to 1, so the setValue() below needs no separate
  // minimum.
  column->setRange(1, 10000);
  width = new QSpinBox(page);
  width->setRange(1, 1000);
  defaultWidth = new QCheckBox(QStringLiteral("缺省列宽"), page);
  hidden = new QCheckBox(QStringLiteral("列隐藏"), page);
  grid->addWidget(new QLabel(QStringLiteral("列号:"), page), 0, 0);
  grid->addWidget(column, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("列宽:"), page), 1, 0);
  grid->addWidget(width, 1, 1);
  grid->addWidget(defaultWidth, 1, 2);
  grid->addWidget(hidden, 2, 0, 1, 2);
  grid->setRowStretch(3, 1);
  grid->setColumnStretch(3, 1);
  const TCellFormat& r = CellFormatRecord();
  column->setValue(r.column);
  width->setValue(r.columnWidth);
  hidden->setChecked(r.columnHidden);
  // Works like the default row height, with 64. The disabled box still holds its value, which
  // store() reads as usual.
  connect(defaultWidth, &QCheckBox::toggled, this, [this](bool on) {
    width->setEnabled(!on);
    if (on) width->setValue(64);
  });
  pages()->setCurrentWidget(page);
}

void TFormatCol::store(TCellFormat& r) const {
  TFrmGridFormat::store(r);
  r.column = column->value(), r.columnWidth = width->value(), r.columnHidden = hidden->isChecked();
}

}  // namespace fis::reports
