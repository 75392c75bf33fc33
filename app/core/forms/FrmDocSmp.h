// The document form (form kind 11): a detail frame over the document's header table, opened
// modally by a list form to make a new document or to edit the one of the list's current row.
// Before every table load it prepares the document: a new one loads no row, an edited one the
// row that matches the opener's current row.
#pragma once

#include <QPointer>

#include "FrmBaseEx.h"

namespace fis::app {

class TFrameBase;

// The condition that finds the opener's current row in the document's table: one
// "<field>=<value>" term per column, joined by " and ". The columns are the table's key
// columns (FKeyField, "," or ";" between them) that the opener's dataset has, else every
// column of the table that it has. Texts and dates go quoted (dates as 'YYYY-MM-DD'), numbers
// in the C locale, Booleans as 1 or 0; Null values, binary columns, time stamps and GUIDs give
// no term. Empty when no term came out.
std::string DocumentCondition(const TFormTable& docTable, dataset::ClientDataSet& openerRow);

class TFrmDocSmp : public TFrmBaseEx {
  Q_OBJECT
 public:
  TFrmDocSmp(int funcId, const std::string& paramText, TFrmBase* opener, QWidget* parent = nullptr);
  ~TFrmDocSmp() override { FormClose(); }
  void FormCreate();

  // New document: pending changes cancelled, the header emptied and a new row appended.
  void ActDocNewExecute() override;
  // The base save; a new document follows in document mode 1.
  void ActSaveExecute() override;
  // The open-table hook: closes the form without an opener, a header table or its columns;
  // sets the parameter text of the document mode.
  void PrepareDocument(int region, int index);

  TFrmBase* opener() const;
  TFrameBase* header() const { return header_; }
  dataset::ClientDataSet* headerDataSet() const;
  QWidget* PnlTop;

 protected:
  void FormShow() override;
  void FormClose() override;
  // A new document nobody typed into goes before the base close (which would ask to save it).
  void closeEvent(QCloseEvent* e) override;

 private:
  [[noreturn]] void closeSelf();
  // Appends the header's new row and remembers what its initial values made of it.
  void appendNewRow(dataset::ClientDataSet& ds);
  std::vector<com::Variant> freshRow_;
  QPointer<TFrmBase> opener_;
  TFrameBase* header_ = nullptr;
};

// Registers the document form with the launcher.
void registerDocumentForms();

}  // namespace fis::app
