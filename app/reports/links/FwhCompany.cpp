/*
 * Edits the company table in a grid, with pick lists for province and area and a Word cover kept
 * in each row's Flogo field. Load fills comp_, which model_ and view_ present to the grid; grid
 * edits, added or deleted rows and imported covers all change comp_ alone. Save sends the
 * collected changes to the server in one call. The cover commands first put the cursor on the
 * current row through requireRow. In own-company mode adding and deleting are blocked and the
 * company number cannot be edited.
 */
#include "FwhCompany.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "CdsTableModel.h"
#include "DataClient.h"
#include "DataSetHelpers.h"
#include "FileDialogs.h"
#include "FunctionId.h"
#include "Launcher.h"
#include "LedgerLinks.h"
#include "LinkGridModel.h"
#include "LinkTexts.h"
#include "LocalCds.h"
#include "MessageService.h"
#include "ServerWrite.h"
#include "SilentAbort.h"
#include "TextRoutines.h"
#include "ToolBarEx.h"
#include "text/Strings.h"

namespace fis::reports {

namespace t = link_texts;

namespace {
// Also decides what is visible: Load hides each column that has no caption here, so a new column
// appears in the grid only once it has a pair in this list.
const std::vector<ShownColumn>& companyColumns() {
  static const std::vector<ShownColumn> c = {{"Fnumber", "公司代码"}, {"FName", "公司名称"},
                                             {"FtaxNumber", "税务登记号"}, {"Fsheng", "省份"},
                                             {"Fcity", "地区"}, {"FType", "企业规模"},
                                             {"Flogo", "Word模板"}};
  return c;
}

// Gives an empty name for a closed data set or a column past its end, so the grid model can ask
// before the data is loaded.
QString fieldName(dataset::ClientDataSet& ds, int column) {
  return ds.active() && column < ds.fieldCount() ? QString::fromStdString(ds.field(column).fieldName()) : QString();
}

// Gives -1 when the data set is closed or lacks the column. Load then sets no pick list and
// ChooseProvince does nothing.
int columnOf(dataset::ClientDataSet& ds, const char* name) {
  for (int c = 0; ds.active() && c < ds.fieldCount(); ++c)
    if (text::sameText(ds.field(c).fieldName(), name)) return c;
  return -1;
}

// Takes the first column of each row, so the statement must select the name first. The order is
// that of the query.
QStringList namesOf(const std::string& sql) {
  dataset::ClientDataSet ds;
  app::OpenDataSetBySQL(ds, sql);
  QStringList out;
  if (ds.active())
    for (ds.first(); !ds.eof(); ds.next()) out << QString::fromStdString(text::trim(ds.field(0).value().toStringOr("")));
  return out;
}

// "<folder>/zq000001" with the extension the cover's bytes call for.
std::string coverPath(const std::string& folder, const com::Bytes& cover) {
  // A .docx is a zip archive, and those begin with "PK". A cover starting that way gets ".docx";
  // anything else, an empty cover included, gets ".doc".
  const bool zip = cover.size() >= 2 && cover[0] == 'P' && cover[1] == 'K';
  return folder + "/" + t::kCoverFile + (zip ? ".docx" : ".doc");
}

com::Bytes coverOf(dataset::ClientDataSet& ds) {
  const com::Variant v = ds.fieldByName("Flogo").value();
  return v.isEmptyOrNull() ? com::Bytes() : v.toBytes();
}

// A short write throws just as a failed open does, so OpenCover does not go on to open a
// half-written document.
void writeBytes(const std::string& path, const com::Bytes& b) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      f.write(reinterpret_cast<const char*>(b.data()), static_cast<qint64>(b.size())) != static_cast<qint64>(b.size()))
    throw std::runtime_error("Cannot write file " + path);
}

// The flag separates a missing file from an empty or unreadable one, as both return no bytes.
// OpenCover writes without asking only when the file is missing.
com::Bytes fileBytes(const std::string& path, bool& exists) {
  QFile f(QString::fromStdString(path));
  exists = f.exists();
  if (!exists || !f.open(QIODevice::ReadOnly)) return {};
  const QByteArray b = f.readAll();
  return com::Bytes(b.begin(), b.end());
}
}  // namespace

// Captions, and the company number read-only in the own-company mode.
class CompanyGridModel : public QIdentityProxyModel {
 public:
  // Keeps a reference to the data set, which must outlive the model's use of it; the window passes
  // its own comp_.
  CompanyGridModel(dataset::ClientDataSet& ds, bool numberReadOnly, QObject* parent)
      : QIdentityProxyModel(parent), ds_(ds), numberReadOnly_(numberReadOnly) {}
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o == Qt::Horizontal && role == Qt::DisplayRole) {
      const QString cap = captionOf(companyColumns(), fieldName(ds_, section));
      if (!cap.isEmpty()) return cap;
    }
    return QIdentityProxyModel::headerData(section, o, role);
  }
  // Removes just the edit flag, so the number can still be selected and copied.
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = QIdentityProxyModel::flags(index);
    if (numberReadOnly_ && fieldName(ds_, index.column()).compare("Fnumber", Qt::CaseInsensitive) == 0)
      f &= ~Qt::ItemIsEditable;
    return f;
  }

 private:
  dataset::ClientDataSet& ds_;
  bool numberReadOnly_;
};

namespace {
// A pick list in a cell: the names a function gives when the editor opens.
class ListDelegate : public QStyledItemDelegate {
 public:
  ListDelegate(std::function<QStringList(const QModelIndex&)> names, std::function<void(int, const QString&)> chosen,
               QObject* parent)
      : QStyledItemDelegate(parent), names_(std::move(names)), chosen_(std::move(chosen)) {}
  // The names are fetched each time an editor opens, so the list can depend on the row. The box is
  // editable, which lets the user enter a value the list does not have.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    auto* cb = new QComboBox(parent);
    cb->setEditable(true);
    app::guarded([&] { cb->addItems(names_(index)); });
    return cb;
  }
  // Because the box is editable, a stored value that is not in the list is still shown and is not
  // replaced by the first entry.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    static_cast<QComboBox*>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
  }
  // The cell is written before the callback runs, so the callback sees the new value in the model.
  // The callback may be empty, as it is for the area column.
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    const QString v = static_cast<QComboBox*>(editor)->currentText();
    model->setData(index, v, Qt::EditRole);
    if (chosen_) chosen_(index.row(), v);
  }

 private:
  std::function<QStringList(const QModelIndex&)> names_;
  std::function<void(int, const QString&)> chosen_;
};
}  // namespace

TFwhCompany::TFwhCompany(bool ownCompanyOnly, QWidget* parent) : TFTsBase(parent), own_(ownCompanyOnly) {
  setObjectName("FwhCompany");
  setWindowTitle(t::kCompanyCaption);
  setHelpTopic("h1002.htm");
  auto* bar = toolBar();
  // Null on an empty tool bar, in which case insertWidget appends.
  QAction* first = bar->actions().isEmpty() ? nullptr : bar->actions().first();
  QToolButton* add = addTool("BtnAdd", t::kBtnAdd);
  QToolButton* del = addTool("BtnDelete", t::kBtnDelete);
  QToolButton* save = addTool("BtnSave", t::kBtnSave);
  QToolButton* word = addTool("BtnWord", t::kWordMenu);
  auto* menu = new QMenu(word);
  menu->setObjectName("PopupWord");
  connect(menu->addAction(t::kImportWord), &QAction::triggered, this, [this] { app::guarded([this] { ImportCover(); }); });
  connect(menu->addAction(t::kExportWord), &QAction::triggered, this, [this] { app::guarded([this] { ExportCover(); }); });
  connect(menu->addAction(t::kOpenWord), &QAction::triggered, this, [this] { app::guarded([this] { OpenCover(); }); });
  word->setMenu(menu);
  word->setPopupMode(QToolButton::InstantPopup);
  for (QToolButton* b : {add, del, save, word}) {
    // Each button goes in front of the same action, so they end up in list order ahead of the
    // existing ones. Hiding is done through the returned action, because a tool bar controls its
    // widgets' visibility that way.
    QAction* a = bar->insertWidget(first, b);
    if (own_ && (b == add || b == del)) a->setVisible(false);
  }
  connect(add, &QToolButton::clicked, this, [this] { app::guarded([this] { AddCompany(); }); });
  connect(del, &QToolButton::clicked, this, [this] { app::guarded([this] { DeleteCompany(); }); });
  connect(save, &QToolButton::clicked, this, [this] { app::guarded([this] { Save(); }); });

  auto* lay = new QVBoxLayout(workArea());
  lay->setContentsMargins(4, 4, 4, 4);
  grid_ = new QTableView(workArea());
  grid_->setObjectName("DBGrid1");
  grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid_->verticalHeader()->setDefaultSectionSize(22);
  lay->addWidget(grid_);
  model_ = new app::CdsTableModel(comp_, this);
  view_ = new CompanyGridModel(comp_, own_, this);
  view_->setSourceModel(model_);
  grid_->setModel(view_);
  resize(860, 480);
  // Needs the model, the proxy and the grid in place, since it sets hidden columns and delegates
  // on them.
  app::guarded([this] { Load(); });
}

QToolButton* TFwhCompany::addTool(const char* name, const QString& caption) {
  auto* b = new QToolButton(toolBar());
  b->setObjectName(name);
  b->setText(caption);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}

// The model is refreshed before the columns are handled, because captions, hidden columns and pick
// lists are all looked up by the field names of the new data. The province names are read once
// here and reused by each province editor.
void TFwhCompany::Load() {
  comp_.close();
  comp_.setData(app::GetDataBySQL(own_ ? t::kOwnCompanySql : t::kAllCompaniesSql, -1));
  model_->refresh(true);
  provinces_ = namesOf(t::kProvincesSql);
  for (int c = 0; c < view_->columnCount(); ++c)
    grid_->setColumnHidden(c, captionOf(companyColumns(), fieldName(comp_, c)).isEmpty());
  const int prov = columnOf(comp_, "Fsheng"), area = columnOf(comp_, "Fcity");
  if (prov >= 0)
    grid_->setItemDelegateForColumn(
        prov, new ListDelegate([this](const QModelIndex&) { return provinces_; },
                               [this](int, const QString& p) { app::guarded([&] { LoadAreas(p); }); }, grid_));
  if (area >= 0)
    grid_->setItemDelegateForColumn(area, new ListDelegate(
                                              [this, prov](const QModelIndex& i) {
                                                // The area list of the row's own province.
                                                const QString p = view_->index(i.row(), prov).data().toString();
                                                // Asks the server only when the row's province
                                                // differs from the one last loaded. Moving through
                                                // rows of one province reuses areas_.
                                                if (p != areasOf_) LoadAreas(p);
                                                return areas_;
                                              },
                                              nullptr, grid_));
  grid_->resizeColumnsToContents();
  grid_->horizontalHeader()->setStretchLastSection(true);
  selectRow(0);
}

// Works in two steps: the province name gives its fid, and the fid selects the areas. An unknown
// or empty name leaves the list empty, so no areas of the former province are offered.
void TFwhCompany::LoadAreas(const QString& province) {
  // The list is replaced: it holds the areas of one province at a time.
  areas_.clear();
  // Recorded even when no province is found, so the area editor does not repeat the same search
  // for that name.
  areasOf_ = province;
  dataset::ClientDataSet p;
  app::OpenDataSetBySQL(p, t::kProvinceByNameSql + app::QuotedSql(province.toStdString()));
  if (!p.active() || p.isEmpty()) return;
  p.first();
  const com::Variant fid = p.fieldByName("fid").value();
  if (fid.isEmptyOrNull()) return;
  areas_ = namesOf(t::kAreasSql + std::to_string(fid.toInt64()));
}

// Does what the province editor does on a choice: it stores the value in the row, then loads that
// province's areas. A row outside the grid changes neither.
void TFwhCompany::ChooseProvince(int row, const QString& province) {
  const int prov = columnOf(comp_, "Fsheng");
  if (prov < 0 || row < 0 || row >= view_->rowCount()) return;
  view_->setData(view_->index(row, prov), province, Qt::EditRole);
  LoadAreas(province);
}

// Keeps the position, not the company. If the old row is gone, or none was current, the last row
// becomes current; with an empty grid none does.
void TFwhCompany::refreshKeepingRow() {
  const int row = currentRow();
  model_->refresh(true);
  if (!selectRow(row)) selectRow(view_->rowCount() - 1);
}

bool TFwhCompany::selectRow(int row) {
  if (row < 0 || row >= view_->rowCount()) return false;
  grid_->setCurrentIndex(view_->index(row, 0));
  return true;
}

int TFwhCompany::currentRow() const {
  const QModelIndex i = grid_->currentIndex();
  return i.isValid() ? i.row() : -1;
}

// The row exists only in comp_ until Save. It is posted at once, so it counts as a change even if
// the user types nothing into it.
void TFwhCompany::AddCompany() {
  if (own_ || !comp_.active()) return;
  // The number is required: the new row starts with an empty one for the user to type over.
  comp_.append();
  comp_.fieldByName("Fnumber").setAsString("");
  comp_.post();
  model_->refresh(true);
  selectRow(view_->rowCount() - 1);
}

void TFwhCompany::DeleteCompany() {
  if (own_) return;
  const int row = currentRow();
  if (row < 0) return;
  // Removes the row locally; the server learns of it with the next Save. Deleting row 4 of five
  // rows, counted from 0, leaves four, and min(4, 3) selects row 3. After the last company is
  // deleted selectRow gets -1 and does nothing.
  model_->removeRows(row, 1);
  selectRow(std::min(row, view_->rowCount() - 1));
}

bool TFwhCompany::Save() {
  if (!comp_.active()) return false;
  // Must come before the count, so that an edit still open in the current record is dealt with
  // first. With no changes Save reports success without calling the server.
  comp_.checkBrowseMode();
  if (comp_.changeCount() == 0) return true;
  std::string refusal;
  if (!WriteOrRefusal("UpdateData", {com::Variant(std::string(t::kCompanySaveSql)), comp_.delta()}, refusal)) {
    app::ShowErrorMsg(t::kSaveFailed + refusal);
    return false;
  }
  // Done only after the server has accepted the delta. After a refusal the change log stays, so
  // the same changes go out again with the next Save.
  comp_.mergeChangeLog();
  refreshKeepingRow();
  // The company picker shows the lookup module's own list and not comp_, so that list has to be
  // read again after a save.
  if (LocalCds) LocalCds->RefreshLookups();
  return true;
}

// Not just a test: on success it leaves the cursor on the grid's current row, which the cover
// commands rely on. Row 0 becomes record 1.
bool TFwhCompany::requireRow() {
  const int row = currentRow();
  if (!comp_.active() || row < 0 || row >= comp_.recordCount()) {
    app::ShowInfoMsg(t::kNoRecord);
    return false;
  }
  comp_.setRecNo(row + 1);
  return true;
}

void TFwhCompany::ImportCover() {
  if (!requireRow()) return;
  const std::string path = linkDialogs().openFile(t::kImportWord, QDir::homePath().toStdString(), t::kWordFilter);
  if (path.empty()) return;
  // The cursor is set again once the dialog has closed, so the file goes into the row that is
  // current then. The cover stays in comp_ until Save.
  comp_.setRecNo(currentRow() + 1);
  app::LoadBlobFromFile(comp_, "Flogo", path);
  refreshKeepingRow();
}

void TFwhCompany::ExportCover() {
  if (!requireRow()) return;
  const std::string path = linkDialogs().saveFile(t::kExportWord, QDir::homePath().toStdString(), t::kWordFilter);
  if (path.empty()) return;
  comp_.setRecNo(currentRow() + 1);
  // The bytes are written exactly as stored and under the name the user gave; coverPath's choice
  // of extension plays no part here.
  writeBytes(path, coverOf(comp_));
}

// Writes the cover to a fixed file name in the chosen folder and opens it there. Rows share that
// name, so another company's cover in the same folder counts as a differing file. Edits made in
// the opened document stay in that file and do not come back into Flogo.
void TFwhCompany::OpenCover() {
  if (!requireRow()) return;
  const std::string folder = linkDialogs().chooseFolder(t::kOpenWord, app::GetAppDir());
  if (folder.empty()) return;
  comp_.setRecNo(currentRow() + 1);
  const com::Bytes cover = coverOf(comp_);
  const std::string path = coverPath(folder, cover);
  bool exists = false;
  const com::Bytes onDisk = fileBytes(path, exists);
  // A file that differs from the cover was edited since it was written: it stays unless the
  // user says otherwise.
  const bool write = !exists || (onDisk != cover && app::AskYesNo(std::string(t::kCoverEdited) + path) == app::IDYES_);
  // A missing file is written without a question, an identical one is left alone, and a differing
  // one is replaced only after a yes. After a no the file on disk is opened, not the stored cover.
  if (write) writeBytes(path, cover);
  if (!linkDialogs().openDocument(path)) app::ShowErrorMsg("无法打开文件 " + path);
}

// HideConsolidated is read each time a window is made, not at registration, so a later change of
// it affects the next window opened.
void registerLinkWindows() {
  app::registerBuiltinWindow("TFwhCompany", [](int, const std::string&) -> QWidget* {
    return new TFwhCompany(app::HideConsolidated);
  });
}

}  // namespace fis::reports
