/*
 * Edits one report template at a time: the tree chooses an industry, the industry fills the
 * template list, and ReadTemplate loads the listed template's pages into details_, which feeds the
 * grids and editors. Edits gather in the datasets of details_ until SaveAll calls its Save. The
 * list cursor in templates_ and the template held in details_ are separate, so moving in the list
 * leaves the pages as they are, and saving, export and deletion have to reconcile the two numbers.
 * Editing stays disabled until a template has been read, and deleting the held template disables
 * it again.
 */
#include "FDfWordReport.h"

#include <QComboBox>
#include <QDate>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "DataClient.h"
#include "DataSetHelpers.h"
#include "FCWZBindex.h"
#include "FDBLink.h"
#include "FileDialogs.h"
#include "FormulaContext.h"
#include "FormulaWizards.h"
#include "IniFile.h"
#include "Launcher.h"
#include "LedgerLinks.h"
#include "LocalCds.h"
#include "MessageService.h"
#include "ScriptParams.h"
#include "ScriptRuns.h"
#include "SilentAbort.h"
#include "TextRoutines.h"
#include "ToolBarEx.h"
#include "WordTemplateFile.h"
#include "text/Strings.h"

namespace fis::analysis {

namespace {

constexpr const char* kNoIndustry = "未选行业";
constexpr const char* kNoTemplate = "未选模板,或模板记录为空";
constexpr const char* kEmptyList = "模板集为空";
constexpr const char* kChooseWordPage = "请选择word模板页";
constexpr const char* kPreviewCompany = "001";

// A missing field gives an empty string instead of an error, so callers need only test for empty.
std::string trimmed(dataset::ClientDataSet& ds, const char* field) {
  dataset::Field* f = ds.findField(field);
  return f ? text::trim(f->asString()) : std::string();
}

// The chart rows' colours by 图轴号.
QColor seriesColour(int series) {
  switch (series) {
    case 1:
    case 4: return QColor(0xAC, 0xE8, 0xC9);
    case 2: return QColor(0xEF, 0xED, 0xF1);
    case 3: return QColor(0xFA, 0xF7, 0xAF);
    default: return {};
  }
}

// Tints a whole row by its FseriesNo, whichever column is being painted; roles other than the
// background go to the base model unchanged.
class ChartRowsModel : public app::CdsTableModel {
 public:
  using CdsTableModel::CdsTableModel;
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::BackgroundRole) return CdsTableModel::data(index, role);
    dataset::Field* f = dataSet().findField("FseriesNo");
    if (!f) return {};
    // The field index doubles as the model column. Reading through the base model gets the value
    // of the row being painted, without moving the dataset cursor.
    const QVariant v = CdsTableModel::data(this->index(index.row(), f->index()), Qt::DisplayRole);
    const QColor c = seriesColour(v.toInt());
    // Series 2 gives a colour, but 0, 5 or text that is no number ends in an invalid QColor; the
    // empty variant then leaves the view's normal background.
    return c.isValid() ? QVariant(c) : QVariant();
  }
};

// A column with a pick list edits through a combo box that also takes other text.
class PickListDelegate : public QStyledItemDelegate {
 public:
  PickListDelegate(QStringList picks, QObject* parent) : QStyledItemDelegate(parent), picks_(std::move(picks)) {}
  // The editor is a QComboBox in every case, which the static casts in the two methods below
  // depend on.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->addItems(picks_);
    return box;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    // An editable box shows text that is not among its items, so a stored value outside the pick
    // list survives opening the editor.
    static_cast<QComboBox*>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
  }

 private:
  QStringList picks_;
};

// Matches the caption exactly and gives nullptr when no page has it. The loop takes references
// because the result points at the element itself; a copy would be gone on return.
const TemplatePage* pageByCaption(const std::string& caption) {
  for (const auto& p : TemplatePages())
    if (caption == p.caption) return &p;
  return nullptr;
}

}  // namespace

TFDfWordReport::TFDfWordReport(QWidget* parent) : TFS3Base(parent) {
  setObjectName("FDfWordReport");
  setWindowTitle("分析报告定义");
  setWindowState(windowState() | Qt::WindowMaximized);
  auto* bar = toolBar();
  // Buttons inserted before this action keep the order of the list and stand ahead of the
  // inherited ones. On an empty bar the null action makes insertWidget append.
  QAction* first = bar->actions().isEmpty() ? nullptr : bar->actions().first();
  for (auto [name, caption] : std::initializer_list<std::pair<const char*, const char*>>{
           {"BtnRead", "读取"}, {"BtnAdd", "增加记录"}, {"BtnDelete", "删除记录"}, {"BtnSave", "保存"},
           {"BtnPreview", "预览"}, {"BtnExport", "导出模板"}, {"BtnDeleteTemplate", "删除模板"}})
    bar->insertWidget(first, app::textToolButton(bar, name, caption));
  for (auto [name, caption] : std::initializer_list<std::pair<const char*, const char*>>{
           {"BtnAcct", "Acct"}, {"BtnGett", "Gett"}, {"BtnLink", "帐套连接"}, {"BtnImportWord", "引入Word"},
           {"BtnExportWord", "引出Word"}, {"BtnOpenWord", "打开Word"}, {"BtnCloseWord", "关闭Word"}})
    ToolBar2->addWidget(app::textToolButton(ToolBar2, name, caption));

  // Left: industries and product lines.
  auto* left = new QVBoxLayout(pnLeft);
  left->setContentsMargins(2, 2, 2, 2);
  industries_ = new QTreeWidget(pnLeft);
  industries_->setObjectName("TvIndustry");
  industries_->setHeaderHidden(true);
  left->addWidget(industries_, 3);
  left->addWidget(new QLabel("产品线", pnLeft));
  productLines_ = new QListWidget(pnLeft);
  productLines_->setObjectName("ClbProductLine");
  left->addWidget(productLines_, 1);

  // Top: the templates of the industry.
  auto* top = new QVBoxLayout(PnTop);
  top->setContentsMargins(2, 2, 2, 2);
  templateModel_ = new app::CdsTableModel(templates_, this);
  templateModel_->setReadOnly(true);
  templateView_ = new QTableView(PnTop);
  templateView_->setObjectName("GdTemplates");
  templateView_->setModel(templateModel_);
  templateView_->setSelectionBehavior(QAbstractItemView::SelectRows);
  templateView_->setSelectionMode(QAbstractItemView::SingleSelection);
  top->addWidget(templateView_);

  // Bottom: the pages and the formula box.
  auto* bottom = new QVBoxLayout(PnBottom);
  bottom->setContentsMargins(2, 2, 2, 2);
  pages_ = new QTabWidget(PnBottom);
  pages_->setObjectName("PcPages");
  for (int p = 0; p < kTemplatePageCount; ++p) pages_->addTab(makePage(p), TemplatePageAt(p).caption);
  bottom->addWidget(pages_, 1);
  formula_ = new QPlainTextEdit(PnBottom);
  formula_->setObjectName("MemoFormula");
  formula_->setReadOnly(true);
  formula_->setMaximumHeight(60);
  bottom->addWidget(formula_);
  SpliV->setSizes({200, 500});

  industryLabel_ = new QLabel(this);
  industryLabel_->setObjectName("LblIndustry");
  templateLabel_ = new QLabel(this);
  templateLabel_->setObjectName("LblTemplate");
  statusBar()->addWidget(industryLabel_, 1);
  statusBar()->addWidget(templateLabel_, 1);

  // The run is given the preview button, so it can be created only after the toolbar loop has made
  // that button.
  preview_ = std::make_unique<WindowScriptRun>(this, button("BtnPreview"));

  // Handlers are attached by object name through button(), so a name here must match one in the
  // two lists above. The wrapper runs each handler inside app::guarded.
  auto on = [this](const char* name, std::function<void()> f) {
    connect(button(name), &QToolButton::clicked, this, [f = std::move(f)] { app::guarded(f); });
  };
  on("BtnRead", [this] { ReadTemplate(); });
  on("BtnAdd", [this] { AddRecord(); });
  on("BtnDelete", [this] { DeleteRecord(); });
  on("BtnSave", [this] { SaveAll(); });
  on("BtnPreview", [this] { Preview(); });
  on("BtnExport", [this] { ExportTemplate(); });
  on("BtnDeleteTemplate", [this] { DeleteTemplate(); });
  on("BtnAcct", [this] { AcctWizard(); });
  on("BtnGett", [this] { GettWizard(); });
  on("BtnLink", [this] { OpenLinks(); });
  on("BtnImportWord", [this] {
    int p = 0;
    if (onWordPage(p)) ChooseWordFile(p);
  });
  on("BtnExportWord", [this] { ExportWord(); });
  on("BtnOpenWord", [this] { OpenWord(); });
  on("BtnCloseWord", [this] { CloseWord(); });
  connect(industries_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* node) { app::guarded([this, node] { IndustryChanged(node); }); });
  // The selection model belongs to the model set earlier on this view; setting another model would
  // replace it and drop this connection.
  connect(templateView_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
    // Grid rows count from 0 and record numbers from 1, so row 0 is record 1. The bounds check
    // keeps out signals from a list that is closed or shorter than the view believes.
    if (templates_.active() && i.isValid() && i.row() < templates_.recordCount()) templates_.setRecNo(i.row() + 1);
  });
  // Keeps at most one product line checked: checking one unchecks the rest, while unchecking the
  // last leaves none. setCheckState raises itemChanged again, and checking_ makes those nested
  // calls return at once.
  connect(productLines_, &QListWidget::itemChanged, this, [this](QListWidgetItem* changed) {
    if (checking_ || changed->checkState() != Qt::Checked) return;
    checking_ = true;
    for (int i = 0; i < productLines_->count(); ++i)
      if (productLines_->item(i) != changed) productLines_->item(i)->setCheckState(Qt::Unchecked);
    checking_ = false;
  });
  connect(pages_, &QTabWidget::currentChanged, this, [this] { pageChanged(); });

  resize(1100, 720);
  app::guarded([this] {
    if (reports::LocalCds) {
      reports::LocalCds->RefreshLookups();
      app::OpenDataSetBySQL(reports::LocalCds->cds_Comp,
                            "select Fnumber,FName from zq_Company where Fnumber<>" + app::QuotedSql("000"));
    }
    loadIndustries();
    app::OpenDataSetBySQL(products_, "select * from vx_productLine");
    app::FillCodeNameCheckList(products_, productLines_);
    // The pages need their empty datasets before refreshGrids, which takes columns and captions
    // from the datasets' fields.
    details_.OpenEmpty();
    refreshGrids();
  });
  // Needs the pages built, as it walks the models and the three editors. ReadTemplate turns
  // editing on.
  enableEditing(false);
  button("BtnCloseWord")->setEnabled(false);
}

TFDfWordReport::~TFDfWordReport() = default;

QToolButton* TFDfWordReport::button(const char* name) const { return findChild<QToolButton*>(name); }

// Gives nullptr for a page without a path box, so callers check isWordPage before they use the
// result.
QLineEdit* TFDfWordReport::wordPath(int page) const {
  return page == kWordPage ? wordPaths_[0] : page == kTestWordPage ? wordPaths_[1] : nullptr;
}

// Builds one of three layouts: a short grid above a text editor for script and knowledge pages, a
// grid with a path row for Word pages, and a plain grid for the rest. It also fills models_,
// grids_, the editor pointers and wordPaths_, which the other methods use without a null check, so
// it has to run for every page before any of them.
QWidget* TFDfWordReport::makePage(int p) {
  auto* w = new QWidget;
  w->setObjectName(QString("Page%1").arg(p));
  auto* lay = new QVBoxLayout(w);
  lay->setContentsMargins(0, 0, 0, 0);
  app::CdsTableModel* model =
      p == 3 ? new ChartRowsModel(details_.page(p), this) : new app::CdsTableModel(details_.page(p), this);
  models_[static_cast<size_t>(p)] = model;
  auto* grid = new QTableView(w);
  grid->setObjectName(QString("Grid%1").arg(p));
  // The model is set before the connection below because setModel gives the view a new selection
  // model.
  grid->setModel(model);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grids_[static_cast<size_t>(p)] = grid;
  // The page number is captured, so a row change on a hidden page moves that page's own dataset.
  connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this, p](const QModelIndex& now) { rowChanged(p, now.row()); });
  if (isScriptPage(p) || p == kKnowledgePage) {
    grid->setMaximumHeight(70);
    lay->addWidget(grid);
    auto* editor = new QPlainTextEdit(w);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    lay->addWidget(editor, 1);
    if (p == kKnowledgePage) {
      editor->setObjectName("MemoKnowledge");
      knowledge_ = editor;
    } else {
      editor->setObjectName(p == kScriptPage ? "MemoScript" : "MemoTestScript");
      (p == kScriptPage ? reportScript_ : testScript_) = editor;
      auto* save = new QPushButton("保存脚本", w);
      save->setObjectName(p == kScriptPage ? "BtnSaveScript" : "BtnSaveTestScript");
      lay->addWidget(save);
      connect(save, &QPushButton::clicked, this, [this, p] { app::guarded([this, p] { SaveScript(p); }); });
    }
  } else if (isWordPage(p)) {
    grid->setMaximumHeight(90);
    lay->addWidget(grid);
    auto* row = new QHBoxLayout;
    auto* path = new QLineEdit(w);
    path->setObjectName(p == kWordPage ? "EdWordPath" : "EdTestWordPath");
    wordPaths_[p == kWordPage ? 0 : 1] = path;
    auto* pick = new QPushButton("...", w);
    pick->setObjectName(p == kWordPage ? "BtnWordPath" : "BtnTestWordPath");
    auto* save = new QPushButton("保存Word模板", w);
    save->setObjectName(p == kWordPage ? "BtnSaveWord" : "BtnSaveTestWord");
    row->addWidget(new QLabel("Word模板文件", w));
    row->addWidget(path, 1);
    row->addWidget(pick);
    row->addWidget(save);
    lay->addLayout(row);
    lay->addStretch(1);
    connect(pick, &QPushButton::clicked, this, [this, p] { app::guarded([this, p] { ChooseWordFile(p); }); });
    connect(save, &QPushButton::clicked, this, [this, p] { app::guarded([this, p] { LoadWordFile(p); }); });
  } else {
    lay->addWidget(grid);
  }
  return w;
}

void TFDfWordReport::loadIndustries() {
  dataset::ClientDataSet v;
  app::OpenDataSetBySQL(v, "select * from vx_vocation");
  std::vector<reports::CodeRow> rows;
  if (v.active())
    for (v.first(); !v.eof(); v.next()) rows.push_back({trimmed(v, "FNumber"), trimmed(v, "FName")});
  // String order puts a shorter code before the longer ones that begin with it: "01", "0101",
  // "02". The tree is built from the rows in this order.
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.code < b.code; });
  industries_->clear();
  QTreeWidgetItem* root = reports::BuildCodeTree(rows, "行业分类");
  industries_->addTopLevelItem(root);
  industries_->expandAll();
}

void TFDfWordReport::IndustryChanged(QTreeWidgetItem* node) {
  // Qt passes a null item when the tree loses its current one, for example while it is being
  // cleared.
  if (!node) return;
  const std::string textOf = node->text(0).toStdString();
  // Node text is the code, a space and the name, so "0101 Steel" gives "0101". Text without a
  // space is taken whole, since find then returns npos.
  const std::string code = textOf.substr(0, textOf.find(' '));
  // Only a leaf counts as a chosen industry. The parent test excludes the root, which has no
  // children either when the lookup returned no rows.
  if (node->childCount() == 0 && node->parent()) {
    industryLabel_->setText(QString::fromStdString("行业类型选定为：" + code));
    industryLabel_->setStyleSheet("color: blue");
    industry_ = code;
  } else {
    industryLabel_->setText("未选定具体行业");
    industryLabel_->setStyleSheet("color: red");
    // A group node still reloads the list, with "0000" as the code, so templates of the industry
    // chosen before do not stay on show.
    industry_ = "0000";
  }
  loadTemplates();
}

bool TFDfWordReport::SelectIndustry(const std::string& code) {
  for (QTreeWidgetItemIterator it(industries_); *it; ++it) {
    const std::string t = (*it)->text(0).toStdString();
    if (t.substr(0, t.find(' ')) == code) {
      industries_->setCurrentItem(*it);
      // setCurrentItem signals nothing when the node is already current, so the direct call makes
      // sure the template list is loaded in that case too.
      IndustryChanged(*it);
      return true;
    }
  }
  return false;
}

void TFDfWordReport::loadTemplates() {
  app::OpenDataSetBySQL(templates_, "select * from vx_template where fvocationNumber=" + app::QuotedSql(industry_) +
                                        " order by FtempNumber");
  templateModel_->refresh(true);
  QStringList captions;
  if (templates_.active())
    for (int f = 0; f < templates_.fieldCount(); ++f) {
      static const std::pair<const char*, const char*> names[] = {
          {"Fid", "序号"}, {"FvocationNumber", "行业"}, {"FtempNumber", "模板编号"},
          {"FtempName", "模板名称"}, {"Ftype", "模板类"}, {"Fnote", "备注"}};
      // Stays empty for a field not in the table above, which keeps captions and fields in step by
      // position.
      QString c;
      for (auto [field, caption] : names)
        if (text::sameText(templates_.field(f).fieldName(), field)) c = caption;
      captions << c;
    }
  templateModel_->setCaptions(captions);
  if (templates_.active() && !templates_.isEmpty()) {
    // Puts the dataset cursor and the grid selection on the same record, as later calls read
    // templates_ at its cursor.
    templates_.first();
    templateView_->selectRow(0);
  }
}

// Looks for the number by moving the real cursor, ignoring case. A hit leaves the cursor on the
// record and selects its row; a miss puts the cursor back, so a failed search does not change
// which template is current.
bool TFDfWordReport::SelectTemplate(const std::string& number) {
  if (!templates_.active() || templates_.isEmpty()) return false;
  const int held = templates_.recNo();
  for (templates_.first(); !templates_.eof(); templates_.next())
    if (text::sameText(trimmed(templates_, "FtempNumber"), number)) {
      templateView_->selectRow(templates_.recNo() - 1);
      return true;
    }
  templates_.setRecNo(held);
  return false;
}

// Reading, export, deletion of a template and the link window stay available, as they do not need
// a template to be open for editing. The close button is left out because OpenWord and CloseWord
// manage it.
void TFDfWordReport::enableEditing(bool on) {
  editing_ = on;
  for (const char* name : {"BtnAdd", "BtnDelete", "BtnSave", "BtnPreview", "BtnAcct", "BtnGett", "BtnImportWord",
                           "BtnExportWord", "BtnOpenWord"})
    button(name)->setEnabled(on);
  for (auto* m : models_) m->setReadOnly(!on);
  // Reaches the buttons inside the pages, such as those that save scripts and pick Word files.
  for (auto* b : pages_->findChildren<QPushButton*>()) b->setEnabled(on);
  for (auto* e : {reportScript_, testScript_, knowledge_}) e->setReadOnly(!on);
}

// Shows the fields that the page definition lists and hides the others. It must follow a refresh
// of the model, since columns are addressed by field position.
void TFDfWordReport::layoutColumns(int p) {
  const TemplatePage& page = TemplatePageAt(p);
  dataset::ClientDataSet& ds = details_.page(p);
  QTableView* grid = grids_[static_cast<size_t>(p)];
  QStringList captions;
  for (int f = 0; ds.active() && f < ds.fieldCount(); ++f) {
    const PageColumn* shown = nullptr;
    for (const auto& c : page.columns)
      if (text::sameText(ds.field(f).fieldName(), c.field)) shown = &c;
    captions << (shown ? QString(shown->caption) : QString());
    grid->setColumnHidden(f, !shown);
    // The method runs on every refreshGrids, so a column that has its delegate is skipped;
    // otherwise another would be created each time. The view does not own delegates, hence the
    // grid as parent.
    if (shown && !shown->picks.empty() && !grid->itemDelegateForColumn(f)) {
      QStringList picks;
      for (const char* v : shown->picks) picks << v;
      grid->setItemDelegateForColumn(f, new PickListDelegate(picks, grid));
    }
  }
  models_[static_cast<size_t>(p)]->setCaptions(captions);
}

void TFDfWordReport::refreshGrids() {
  for (int p = 0; p < kTemplatePageCount; ++p) {
    models_[static_cast<size_t>(p)]->refresh(true);
    layoutColumns(p);
  }
  // The formula box is filled from the current page's dataset, so it is renewed once all the grids
  // have been.
  pageChanged();
}

void TFDfWordReport::showTemplate() {
  templateLabel_->setText(QString::fromStdString("模板：" + details_.number() + " " + details_.name()));
}

bool TFDfWordReport::ReadTemplate() {
  if (!templates_.active() || templates_.isEmpty()) {
    app::ShowInfoMsg(kEmptyList);
    return false;
  }
  // The editors are filled below only from pages that have a row, so without clearing them the
  // previous template's text would remain and could be saved into this one.
  reportScript_->clear();
  testScript_->clear();
  knowledge_->clear();
  details_.Load(trimmed(templates_, "FtempNumber"), trimmed(templates_, "FtempName"));
  // These three texts are not bound to the grids; each is copied by hand from the first row of its
  // page.
  for (auto [p, editor, field] : {std::tuple{kScriptPage, reportScript_, "Fscripter"},
                                  std::tuple{kTestScriptPage, testScript_, "Fscripter"},
                                  std::tuple{kKnowledgePage, knowledge_, "Fknowledge"}}) {
    dataset::ClientDataSet& ds = details_.page(p);
    if (ds.active() && !ds.isEmpty()) {
      ds.first();
      editor->setPlainText(QString::fromStdString(app::BlobFieldToStr(ds, field)));
    }
  }
  refreshGrids();
  enableEditing(true);
  showTemplate();
  return true;
}

// Needs both an open template list and loaded details, with a separate message for each case. The
// row is added to the page on show.
bool TFDfWordReport::AddRecord() {
  if (!templates_.active()) {
    app::ShowInfoMsg(kNoIndustry);
    return false;
  }
  if (templates_.isEmpty() || !details_.loaded()) {
    app::ShowInfoMsg(kNoTemplate);
    return false;
  }
  const int p = currentPage();
  const bool added = details_.AddRow(p);
  models_[static_cast<size_t>(p)]->refresh(true);
  // The model is refreshed first, since the new row cannot be selected before the view knows it.
  // recNo counts from 1, the grid from 0.
  if (added) grids_[static_cast<size_t>(p)]->selectRow(details_.page(p).recNo() - 1);
  return added;
}

void TFDfWordReport::DeleteRecord() {
  const int p = currentPage();
  details_.DeleteRow(p);
  // The script editors hold their own copy of the text, so deleting the row does not empty them.
  if (p == kScriptPage) reportScript_->clear();
  if (p == kTestScriptPage) testScript_->clear();
  for (auto* m : models_) m->refresh();
  pageChanged();
}

// Moves the knowledge editor's text into its page. SaveAll and ExportTemplate call it first,
// because typing alone does not reach the dataset.
void TFDfWordReport::flushKnowledge() {
  dataset::ClientDataSet& ds = details_.page(kKnowledgePage);
  if (!ds.active()) return;
  const std::string text = knowledge_->toPlainText().toStdString();
  std::string held;
  if (!ds.isEmpty()) {
    ds.first();
    held = app::BlobFieldToStr(ds, "Fknowledge");
  }
  // The editor keeps line ends as "\n": a text only read is not written back.
  if (text == text::replaceAll(held, "\r\n", "\n") || (ds.isEmpty() && text.empty())) return;
  // The page may have no row yet when text has been typed, so the row to edit comes from rowOf and
  // not from the page's cursor.
  dataset::ClientDataSet& row = details_.rowOf(kKnowledgePage);
  row.edit();
  row.fieldByName("Fknowledge").setAsString(text);
  row.post();
}

bool TFDfWordReport::SaveAll() {
  if (!details_.loaded()) return false;
  flushKnowledge();
  const std::string listed = templates_.active() && !templates_.isEmpty() ? trimmed(templates_, "FtempNumber") : "";
  // When the list stands on another template, saving means saving under that number. With "A01"
  // held and "A02" listed, a yes copies the held details to "A02" and overwrites its data; a no
  // returns before Save, with the knowledge text already posted to the dataset.
  if (!listed.empty() && !text::sameText(listed, details_.number())) {
    if (app::AskWarnYesNo("模板编号已发生变化,是否更改为" + listed + ",这将覆盖该" + listed + "模板的数据") !=
        app::IDYES_)
      return false;
    details_.CopyTo(listed, trimmed(templates_, "FtempName"));
    showTemplate();
  }
  details_.Save();
  for (auto* m : models_) m->refresh(true);
  statusBar()->showMessage("保存");
  return true;
}

// Adds a wizard's answer to the formula of the current row. Nothing happens for an empty answer, a
// lone "=", an empty page or a page without FFormular.
void TFDfWordReport::putFormula(const std::string& answer) {
  std::string f = answer;
  if (!f.empty() && f[0] == '=') f.erase(0, 1);
  if (f.empty()) return;
  const int p = currentPage();
  dataset::ClientDataSet& ds = details_.page(p);
  dataset::Field* field = ds.active() && !ds.isEmpty() ? ds.findField("FFormular") : nullptr;
  if (!field) return;
  const std::string held = field->asString();
  ds.edit();
  // The answer has lost its own "=" by now, so "=B" on an empty formula gives "=B", and on "=A"
  // gives "=A+B".
  field->setAsString(held.empty() ? "=" + f : held + "+" + f);
  ds.post();
  models_[static_cast<size_t>(p)]->refresh();
  pageChanged();
}

void TFDfWordReport::AcctWizard() {
  // The save button's state stands for editing being on, since enableEditing switches both
  // together.
  if (!takesWizard(currentPage()) || !button("BtnSave")->isEnabled()) return;
  wizardText_.clear();
  if (reports::RunAcctWizardOnDefaultLink(wizardText_, this)) putFormula(wizardText_);
}

void TFDfWordReport::GettWizard() {
  if (!takesWizard(currentPage()) || !button("BtnSave")->isEnabled()) return;
  // Cleared first so that a wizard closed without an answer does not add the previous one again;
  // putFormula ignores empty text.
  wizardText_.clear();
  reports::RunGettWizard(wizardText_, this);
  putFormula(wizardText_);
}

void TFDfWordReport::OpenLinks() { reports::ShowLinkWindow(0, this); }

// Runs the script as it stands in the editor, saved or not, for a fixed company and period. It
// gives false when nothing is loaded, a run is still busy or no folder is chosen. The result
// arrives later in the callback, which keeps the error text in previewError_.
bool TFDfWordReport::Preview(const std::string& chosen) {
  if (!details_.loaded() || preview_->busy()) return false;
  const std::string folder = chosen.empty() ? reports::linkDialogs().chooseFolder("", app::GetAppDir()) : chosen;
  if (folder.empty()) return false;
  if (reports::LocalCds && reports::LocalCds->CdsDBLIst.active() && !reports::LocalCds->CdsDBLIst.isEmpty())
    app::session().CurCnnStr = app::BlobFieldToStr(reports::LocalCds->CdsDBLIst, "FcnStr");
  // The period is set twice, in the shared formula variables and in the script's parameters; the
  // two must agree or formulas and script would work on different periods.
  reports::FormulaCompany = kPreviewCompany;
  reports::FormulaYear = 2006;
  reports::FormulaQuarter = 1;
  reports::FormulaMonth = 1;
  IndicatorTimeMode = 0;
  ScriptParamValues v;
  v.company = kPreviewCompany;
  v.year = 2006;
  v.quarter = 1;
  v.month = 1;
  v.periodMode = IndicatorTimeMode;
  v.baseYear = reports::FormulaBaseYear;
  v.baseQuarter = reports::FormulaBaseQuarter;
  v.baseMonth = reports::FormulaBaseMonth;
  v.outputFolder = folder;
  v.templ = details_.number();
  // A number beginning with "A" runs the script of the test page, any other number that of the
  // report page: "A01" takes testScript_, "B01" reportScript_.
  const bool evaluation = !details_.number().empty() && details_.number()[0] == 'A';
  const std::string script = (evaluation ? testScript_ : reportScript_)->toPlainText().toStdString();
  previewError_.clear();
  statusBar()->showMessage("预览运行中...");
  return preview_->start(script, TScriptParams(v), [this](const std::string& error) {
    previewError_ = error;
    statusBar()->clearMessage();
  });
}

std::string TFDfWordReport::ExportTemplate(const std::string& chosen) {
  if (!templates_.active() || templates_.isEmpty()) {
    app::ShowInfoMsg(kEmptyList);
    return {};
  }
  // The template whose details are held is the one exported.
  if (details_.loaded() && !SelectTemplate(details_.number())) {
    app::ShowInfoMsg(kNoTemplate);
    return {};
  }
  const std::string folder = chosen.empty() ? reports::linkDialogs().chooseFolder("导出模板", app::WorkFolder()) : chosen;
  if (folder.empty()) return {};
  // The export reads the datasets, so text typed but not yet posted would be missing without this.
  if (details_.loaded()) flushKnowledge();
  TtempInOut io;
  io.SetWorkFolder(folder);
  TtempInOut::Attributes a;
  a.category = kAnalysisReportKind.category;
  a.type = kAnalysisReportKind.type;
  // With details loaded, the cursor now stands on their template, so number and name belong to the
  // exported pages.
  a.number = trimmed(templates_, "FtempNumber");
  a.name = trimmed(templates_, "FtempName");
  a.nature = "1";
  const std::string path =
      io.Export(a, details_.ExportDataSets(templates_), QDate::currentDate().toString("yyyy-MM-dd").toStdString());
  statusBar()->showMessage(QString::fromStdString("模板已导出：" + path));
  return path;
}

bool TFDfWordReport::DeleteTemplate() {
  if (!templates_.active() || templates_.isEmpty()) return false;
  // Read before the deletion and the reload, after which the cursor no longer stands on this
  // record.
  const std::string number = trimmed(templates_, "FtempNumber");
  if (app::AskYesNo("确认要删除模板？") != app::IDYES_) return false;
  app::ExecMultiSQL(com::Variant(DeleteTemplateSql(number)));
  // The pages are emptied only if they show the deleted template. Otherwise they stay open, and a
  // later SaveAll would write them under their own number or ask first.
  if (text::sameText(number, details_.number())) {
    details_.OpenEmpty();
    reportScript_->clear();
    testScript_->clear();
    knowledge_->clear();
    refreshGrids();
    enableEditing(false);
    showTemplate();
  }
  loadTemplates();
  return true;
}

// Posts the editor's text to the page's row in memory; the template itself is stored by SaveAll.
void TFDfWordReport::SaveScript(int p) {
  if (!isScriptPage(p) || !details_.loaded()) return;
  dataset::ClientDataSet& ds = details_.rowOf(p);
  ds.edit();
  ds.fieldByName("Fscripter").setAsString((p == kScriptPage ? reportScript_ : testScript_)->toPlainText().toStdString());
  ds.post();
  models_[static_cast<size_t>(p)]->refresh();
}

// Sets p even when it returns false, and tells the user to choose a Word page in that case.
bool TFDfWordReport::onWordPage(int& p) const {
  p = currentPage();
  if (isWordPage(p)) return true;
  app::ShowInfoMsg(kChooseWordPage);
  return false;
}

void TFDfWordReport::ChooseWordFile(int p) {
  if (!isWordPage(p)) return;
  const std::string path = reports::linkDialogs().openFile("", app::WorkFolder(), kWordTemplateFilter);
  if (!path.empty()) wordPath(p)->setText(QString::fromStdString(path));
}

// Reads the file and checks its content before touching the dataset, so an unreadable file or one
// that is no Word document leaves the stored template as it was.
bool TFDfWordReport::LoadWordFile(int p) {
  if (!isWordPage(p) || !details_.loaded()) return false;
  const std::string path = wordPath(p)->text().trimmed().toStdString();
  if (path.empty()) return false;
  std::string bytes;
  try {
    bytes = text::readWholeFile(path);
  } catch (const std::exception& e) {
    app::ShowErrorMsg(e.what());
    return false;
  }
  // The test looks at the bytes and not at the file name, so a text file renamed to .doc does not
  // pass on its name.
  if (WordExtensionOf(bytes).empty()) {
    app::ShowErrorMsg("这不是Word文档：" + path);
    return false;
  }
  dataset::ClientDataSet& ds = details_.rowOf(p);
  ds.edit();
  ds.fieldByName("FWordDoc").setAsBytes(com::Bytes(bytes.begin(), bytes.end()));
  ds.post();
  models_[static_cast<size_t>(p)]->refresh();
  return true;
}

bool TFDfWordReport::ExportWord() {
  int p = 0;
  if (!onWordPage(p)) return false;
  dataset::ClientDataSet& ds = details_.page(p);
  if (!ds.active() || ds.isEmpty()) return false;
  // The path box supplies the suggested name and afterwards keeps the one chosen.
  const std::string path = reports::linkDialogs().saveFile("", wordPath(p)->text().toStdString(), kWordTemplateFilter);
  if (path.empty()) return false;
  wordPath(p)->setText(QString::fromStdString(path));
  ds.first();
  app::SaveBlobToFile(ds, "FWordDoc", path);
  return true;
}

// Writes the stored document to a file named after the template number and page caption, then
// opens it. The returned path is empty if no file was written.
std::string TFDfWordReport::OpenWord() {
  int p = 0;
  if (!onWordPage(p)) return {};
  dataset::ClientDataSet& ds = details_.page(p);
  std::string bytes;
  if (ds.active() && !ds.isEmpty()) {
    ds.first();
    if (dataset::Field* f = ds.findField("FWordDoc"); f && !f->isNull()) {
      const com::Bytes b = f->asBytes();
      bytes.assign(b.begin(), b.end());
    }
  }
  if (bytes.empty()) {
    app::ShowInfoMsg("该页没有Word模板");
    return {};
  }
  std::string path;
  try {
    path = WriteWordFile(bytes, app::WorkFolder(), details_.number() + "-" + TemplatePageAt(p).caption);
  } catch (const std::exception& e) {
    app::ShowErrorMsg(e.what());
    return {};
  }
  // The offscreen platform (tests, pictures) writes the file but starts no word processor.
  if (QGuiApplication::platformName() != "offscreen" && !reports::linkDialogs().openDocument(path)) {
    app::ShowErrorMsg("没有能打开Word文档的程序：" + path);
    // The file exists although no program opened it, so its path is still returned; the buttons
    // stay as they were because nothing is open.
    return path;
  }
  button("BtnOpenWord")->setEnabled(false);
  button("BtnCloseWord")->setEnabled(true);
  return path;
}

void TFDfWordReport::CloseWord() {
  // Follows editing_ because the template may have been deleted while the document was open, and
  // the button must then stay disabled.
  button("BtnOpenWord")->setEnabled(editing_);
  button("BtnCloseWord")->setEnabled(false);
}

void TFDfWordReport::setPage(int p) { pages_->setCurrentIndex(p); }
int TFDfWordReport::currentPage() const { return pages_->currentIndex(); }

void TFDfWordReport::rowChanged(int p, int row) {
  dataset::ClientDataSet& ds = details_.page(p);
  // The cursor moves before pageChanged reads the formula, which comes from the current record. A
  // row of -1, sent when the selection is lost, leaves the cursor alone.
  if (ds.active() && row >= 0 && row < ds.recordCount()) ds.setRecNo(row + 1);
  if (p == currentPage()) pageChanged();
}

// Pages without formulas and empty pages clear the box, so a formula from another page does not
// linger.
void TFDfWordReport::pageChanged() {
  const int p = currentPage();
  QString text;
  if (showsFormula(p)) {
    dataset::ClientDataSet& ds = details_.page(p);
    if (ds.active() && !ds.isEmpty())
      if (dataset::Field* f = ds.findField("FFormular")) text = QString::fromStdString(f->asString());
  }
  formula_->setPlainText(text);
}

// The order matters: choosing an industry reloads the template list, the template is sought in
// that list, and reading loads the one found. The first argument that cannot be met throws, and
// the steps before it remain in effect.
void TFDfWordReport::applyOpenArgs(const app::OpenArgs& args) {
  args.requireKnown({"industry", "template", "read", "page"});
  if (const auto i = args.value("industry"))
    if (!SelectIndustry(*i)) throw app::OpenArgError("industry: 没有行业 " + *i);
  if (const auto t = args.value("template"))
    if (!SelectTemplate(*t)) throw app::OpenArgError("template: 没有模板 " + *t);
  if (args.has("read") && !ReadTemplate()) throw app::OpenArgError("read: 读取没有完成");
  if (const auto pg = args.value("page")) {
    const TemplatePage* byCaption = pageByCaption(*pg);
    // A caption is tried first, then a page number counted from 0.
    int index = byCaption ? byCaption->index : -1;
    if (!byCaption) {
      try {
        size_t used = 0;
        index = std::stoi(*pg, &used);
        // stoi stops at the first character that is no digit, so "3x" gives 3 with one of two
        // characters used and is refused, while "3" passes. Text without a number, or one too
        // large, throws and is refused as well.
        if (used != pg->size()) index = -1;
      } catch (const std::exception&) {
        index = -1;
      }
    }
    if (index < 0 || index >= kTemplatePageCount) throw app::OpenArgError("page: 没有页面 " + *pg);
    setPage(index);
  }
}

void registerTemplateEditorWindow() {
  // The factory ignores both arguments and creates a new window without a parent on each call.
  app::registerBuiltinWindow("TFDfWordReport", [](int, const std::string&) -> QWidget* { return new TFDfWordReport; });
}

}  // namespace fis::analysis
