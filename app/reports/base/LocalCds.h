// The lookup data module: client datasets of small reference tables that the report and
// analysis windows bind to or search. Made once at start-up (instance LocalCds); making it
// loads nothing. The datasets belong to the UI thread; a window that keeps a position in one
// reads it again after a reload.
#pragma once

#include <QObject>

#include "ClientDataSet.h"

namespace fis::reports {

class TLocalCds : public QObject {
 public:
  explicit TLocalCds(QObject* owner = nullptr);
  ~TLocalCds() override;

  dataset::ClientDataSet Cds_ReportItem;  // the report-item dictionary (LoadReportItems)
  dataset::ClientDataSet cdsVendor;       // "select * from zq_Vendor"
  dataset::ClientDataSet CdsDBLIst;       // "select * from zq_DBList"
  dataset::ClientDataSet AccountTypeCds;  // "select * from zq_GetAcctDataType"
  dataset::ClientDataSet cds_Comp;        // "select Fnumber,FName from zq_Company"

  // Reloads the products, the ledger links and the companies, in this order.
  void RefreshLookups();
  void LoadAccountTypes();
  // The item dictionary, the note (Fnote) as its fourth column.
  void LoadReportItems();
  // The companies without the two pseudo companies 000 and xCompany.
  void LoadRealCompanies();
};

// The program's instance, set while one exists.
extern TLocalCds* LocalCds;

// The ledger links as they stand now: the lookup module's, read again, or (without the
// module) read into `own`.
dataset::ClientDataSet& FreshLinks(dataset::ClientDataSet& own);

namespace lookup_sql {
extern const char* const kVendors;
extern const char* const kLinks;
extern const char* const kAccountTypes;
extern const char* const kCompanies;
extern const char* const kReportItems;
std::string RealCompanies();  // "... where Fnumber<>'000' and Fnumber<>'xcompany'"
}  // namespace lookup_sql

}  // namespace fis::reports
