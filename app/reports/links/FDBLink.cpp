/*
 * Shows the ledger products and the links already made in two grids and lets the user add, choose
 * or delete a link. Both grids sit on data sets shared through LocalCds, and grid row r stands for
 * record r + 1, so each action moves the cursor to its row before it reads fields. NewLink hands a
 * copy of the product to TFNewLink, SetDefault edits the link data set and sends its changes, and
 * DeleteLink sends a statement for one fid. Reload then reads the lookups again and restores the
 * rows. SetDefault depends on the link purpose, which must be set beforehand.
 */
#include "FDBLink.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "CdsTableModel.h"
#include "ConnText.h"
#include "DataClient.h"
#include "DataSetHelpers.h"
#include "FNewLink.h"
#include "LedgerLinks.h"
#include "LinkGridModel.h"
#include "LinkTexts.h"
#include "LocalCds.h"
#include "MessageService.h"
#include "ModalValue.h"
#include "ServerWrite.h"
#include "SilentAbort.h"
#include "text/Strings.h"

namespace fis::reports {

namespace t = link_texts;

namespace {
// The product row that is announced but not supported yet.
constexpr int kComingProductRow = 8;

// Throws instead of returning a null reference. The constructor calls it before any model exists,
// so without the lookup module the window is not made at all.
TLocalCds& lookups() {
  if (!LocalCds) throw std::runtime_error("the lookup data module is not made");
  return *LocalCds;
}

// A column the data set lacks reads as empty text, so a misspelt name here shows up as a blank
// value and not as an error.
std::string text(dataset::ClientDataSet& ds, const char* name) {
  dataset::Field* f = ds.findField(name);
  return f ? f->value().toStringOr("") : "";
}

// Empty, non-numeric and out-of-range text all give 0: " 5 " is 5, "abc" is 0. A caller cannot
// tell a stored 0 from an unreadable value.
int number(dataset::ClientDataSet& ds, const char* name) {
  try {
    return std::stoi(text::trim(text(ds, name)));
  } catch (const std::exception&) {
    return 0;
  }
}

// One whole row at a time, because the actions work from the grid's current index and look at its
// row alone.
QTableView* makeGrid(QWidget* parent, const char* name) {
  auto* g = new QTableView(parent);
  g->setObjectName(name);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->verticalHeader()->setDefaultSectionSize(22);
  g->horizontalHeader()->setStretchLastSection(true);
  return g;
}

QPushButton* makeButton(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

// Reads the record the cursor is on, so the caller sets the record number first. The result is a
// copy that later cursor moves do not touch.
VendorValues vendorOf(dataset::ClientDataSet& v) {
  VendorValues p;
  p.vendor = text(v, "Fvendor");
  p.version = text(v, "Fversion");
  p.type = text(v, "FType");
  p.systemType = text::trim(text(v, "FSystemType"));
  p.db = text(v, "Fdb");
  p.kmType = number(v, "FkmType");
  p.cyName = text(v, "FcyName");
  p.cybwb = text(v, "Fcybwb");
  p.y = text(v, "Fy");
  p.m = text(v, "Fm");
  p.dcdc = text(v, "Fdcdc");
  p.account = text(v, "Faccount");
  p.xm = text(v, "Fxm");
  return p;
}
}  // namespace

TFDBLink::TFDBLink(QWidget* parent) : QDialog(parent) {
  setObjectName("FDBLink");
  setWindowTitle(t::kLinkCaption);
  auto* lay = new QVBoxLayout(this);
  auto* top = new QGroupBox(t::kProductsTitle, this);
  auto* topLay = new QVBoxLayout(top);
  products_ = makeGrid(top, "DBGridVendor");
  topLay->addWidget(products_);
  auto* bottom = new QGroupBox(t::kLinksTitle, this);
  auto* bottomLay = new QVBoxLayout(bottom);
  links_ = makeGrid(bottom, "DBGridLinks");
  bottomLay->addWidget(links_);
  lay->addWidget(top, 1);
  lay->addWidget(bottom, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* bNew = makeButton(this, "BtnNew", t::kBtnNew);
  auto* bDefault = makeButton(this, "BtnDefault", t::kBtnSetDefault);
  auto* bDelete = makeButton(this, "BtnDelete", t::kBtnDelete);
  for (auto* b : {bNew, bDefault, bDelete}) buttons->addWidget(b);
  lay->addLayout(buttons);

  productModel_ = new app::CdsTableModel(lookups().cdsVendor, this);
  productModel_->setReadOnly(true);
  products_->setModel(productModel_);
  linkModel_ = new app::CdsTableModel(lookups().CdsDBLIst, this);
  linkModel_->setReadOnly(true);
  // The link grid shows this proxy and not linkModel_ itself, so link rows and indexes are taken
  // from linkView_ throughout.
  linkView_ = new LinkGridModel(this);
  linkView_->setSourceModel(linkModel_);
  links_->setModel(linkView_);

  connect(bNew, &QPushButton::clicked, this, [this] { app::guarded([this] { NewLink(); }); });
  connect(bDefault, &QPushButton::clicked, this, [this] { app::guarded([this] { SetDefault(); }); });
  connect(bDelete, &QPushButton::clicked, this, [this] { app::guarded([this] { DeleteLink(); }); });
  resize(820, 560);
  // Comes last because Reload uses both models, the proxy and both grids.
  app::guarded([this] { Reload(); });
}

// Rows are remembered by position, not by key. After link row 3 is deleted, the link that moved up
// into row 3 becomes current; if row 3 was the last one, row 0 is taken instead.
void TFDBLink::Reload() {
  const int product = currentProductRow(), link = currentLinkRow();
  lookups().RefreshLookups();
  productModel_->refresh(true);
  linkModel_->refresh(true);
  QStringList captions;
  dataset::ClientDataSet& v = lookups().cdsVendor;
  if (v.active())
    for (int c = 0; c < v.fieldCount(); ++c)
      captions << captionOf(productColumns(), QString::fromStdString(v.field(c).fieldName()));
  productModel_->setCaptions(captions);
  showColumns(products_, productColumns());
  showColumns(links_, linkColumns());
  products_->resizeColumnsToContents();
  links_->resizeColumnsToContents();
  if (!selectProduct(product)) selectProduct(0);
  if (!selectLink(link)) selectLink(0);
}

// The -1 that currentProductRow gives for "no row" is refused here, which lets Reload pass it on
// unchecked and fall back to row 0.
bool TFDBLink::selectProduct(int row) {
  if (row < 0 || row >= productModel_->rowCount()) return false;
  products_->selectRow(row);
  products_->setCurrentIndex(productModel_->index(row, 0));
  return true;
}

bool TFDBLink::selectLink(int row) {
  if (row < 0 || row >= linkView_->rowCount()) return false;
  links_->selectRow(row);
  links_->setCurrentIndex(linkView_->index(row, 0));
  return true;
}

int TFDBLink::currentProductRow() const {
  const QModelIndex i = products_->currentIndex();
  return i.isValid() ? i.row() : -1;
}

int TFDBLink::currentLinkRow() const {
  const QModelIndex i = links_->currentIndex();
  return i.isValid() ? i.row() : -1;
}

void TFDBLink::NewLink() {
  dataset::ClientDataSet& v = lookups().cdsVendor;
  const int row = currentProductRow();
  if (!v.active() || row < 0 || row >= v.recordCount()) return;
  // The product is known by its position: record 8, which is grid row 7. A change in the order or
  // number of the product rows moves this message to another product.
  if (row + 1 == kComingProductRow) {
    app::ShowInfoMsg(t::kNotYetSupported);
    return;
  }
  v.setRecNo(row + 1);
  const VendorValues product = vendorOf(v);
  SetCurrentSystemType(number(v, "FSystemType"));
  app::ShowModalForm(new TFNewLink(product, this));
  Reload();
}

// Nothing is edited until the link has passed the purpose test and, where one is made, the
// connection test, so a refusal leaves the data set's values as they were.
void TFDBLink::SetDefault() {
  dataset::ClientDataSet& links = lookups().CdsDBLIst;
  const int row = currentLinkRow();
  if (!links.active() || row < 0 || row >= links.recordCount()) return;
  int previous = 0;  // record number of the previous default
  // This scan moves the cursor, so the chosen record can be set only after it.
  for (links.first(); !links.eof(); links.next())
    if (number(links, "FUsed") == 1) {
      previous = links.recNo();
      break;
    }
  links.setRecNo(row + 1);
  const int type = number(links, "fsystemType");
  const std::string cnn = text(links, "FcnStr");
  // The two purposes split the types at 800: type 4 is refused for the tax fetch, type 800 for the
  // formula fetch. Any other purpose passes both tests.
  if (LinkPurpose() == link_purpose::TaxFetch && type < ledger_type::Access) {
    app::ShowInfoMsg(t::kTaxNeedsTaxLink);
    return;
  }
  if (LinkPurpose() == link_purpose::FormulaFetch && type >= ledger_type::Access) {
    app::ShowInfoMsg(t::kFormulaNeedsLedgerLink);
    return;
  }
  // Type 800 alone skips the connection test; a type 801 would still be tested.
  if (type != ledger_type::Access && !app::CheckCnt(cnn)) {
    app::ShowErrorMsg(t::kCannotConnect);
    return;
  }
  try {
    links.edit();
    links.fieldByName("Fused").setValue(com::Variant(int32_t{1}));
    links.post();
    if (previous > 0) {
      links.setRecNo(previous);
      links.edit();
      links.fieldByName("Fused").setValue(com::Variant(int32_t{0}));
      links.post();
    }
    app::UpdateWithCmd(com::Variant(t::kDefaultLinksSql), links);
  } catch (...) {
    // Drops the local flag edits when the update fails, so the grid does not show a default the
    // server never took. The exception then goes on to the caller.
    if (links.active()) links.cancelUpdates();
    linkModel_->refresh(true);
    throw;
  }
  Reload();
  // Set last, so a failed update or reload leaves the session on its former connection text. The
  // text was copied before Reload moved on from the record.
  app::session().CurCnnStr = cnn;
}

void TFDBLink::DeleteLink() {
  dataset::ClientDataSet& links = lookups().CdsDBLIst;
  const int row = currentLinkRow();
  if (!links.active() || row < 0 || row >= links.recordCount()) return;
  links.setRecNo(row + 1);
  const std::string name = text(links, "fname");
  // Passes through std::stoll before it joins the statement, so just its number gets in. An empty
  // fid throws there and nothing is sent.
  const std::string fid = text::trim(text(links, "fid"));
  if (app::AskYesNo(std::string(t::kDeleteAskBefore) + name + t::kDeleteAskAfter) != app::IDYES_) return;
  std::string refusal;
  // The row leaves the list only when the server has deleted it.
  if (!WriteOrRefusal("ExecMultiSQL", {com::Variant(std::string(t::kDeleteSql) + std::to_string(std::stoll(fid)))},
                      refusal)) {
    app::ShowErrorMsg(t::kSaveFailed + refusal);
    return;
  }
  Reload();
  app::ShowInfoMsg(t::kDeleted);
}

// The purpose is stored before the window runs, because SetDefault asks LinkPurpose() at the time
// of the click.
void ShowLinkWindow(int purpose, QWidget* parent) {
  if (purpose != 0) SetLinkPurpose(purpose);
  app::ShowModalForm(new TFDBLink(parent));
}

}  // namespace fis::reports
