/*
 * Fills shared lookup datasets by running fixed queries and holds the pointer through which
 * windows reach them. The load methods pass datasets and their queries to reload; the constructor
 * only names and publishes the instance, so a dataset stays closed until a load fills it.
 */
#include "LocalCds.h"

#include "DataClient.h"
#include "DataSetHelpers.h"
#include "TextRoutines.h"

namespace fis::reports {

TLocalCds* LocalCds = nullptr;

namespace lookup_sql {
const char* const kVendors = "select * from zq_Vendor";
const char* const kLinks = "select * from zq_DBList";
const char* const kAccountTypes = "select * from zq_GetAcctDataType";
const char* const kCompanies = "select Fnumber,FName from zq_Company";
const char* const kReportItems = "select FID,Fnumber,Fname,Fnote from zq_itemDiction order by FID";
std::string RealCompanies() {
  return std::string(kCompanies) + " where Fnumber<>" + app::QuotedSql("000") + " and Fnumber<>" +
         app::QuotedSql("xcompany");
}
}  // namespace lookup_sql

namespace {
void reload(dataset::ClientDataSet& ds, const std::string& sql) {
  // Closed before the query runs, so a query that throws leaves no old rows on show.
  ds.close();
  ds.setData(app::GetDataBySQL(sql, -1));
}
}  // namespace

TLocalCds::TLocalCds(QObject* owner) : QObject(owner) {
  setObjectName("LocalCds");
  LocalCds = this;
}

TLocalCds::~TLocalCds() {
  // A later instance may have taken the pointer over and must then keep it.
  if (LocalCds == this) LocalCds = nullptr;
}

void TLocalCds::RefreshLookups() {
  reload(cdsVendor, lookup_sql::kVendors);
  reload(CdsDBLIst, lookup_sql::kLinks);
  reload(cds_Comp, lookup_sql::kCompanies);
}

void TLocalCds::LoadAccountTypes() { reload(AccountTypeCds, lookup_sql::kAccountTypes); }

void TLocalCds::LoadReportItems() { reload(Cds_ReportItem, lookup_sql::kReportItems); }

void TLocalCds::LoadRealCompanies() { reload(cds_Comp, lookup_sql::RealCompanies()); }

// With the module present this also reloads the vendors and companies, which undoes the narrower
// list of LoadRealCompanies, and it leaves `own` untouched.
dataset::ClientDataSet& FreshLinks(dataset::ClientDataSet& own) {
  if (LocalCds) {
    LocalCds->RefreshLookups();
    return LocalCds->CdsDBLIst;
  }
  app::OpenDataSetBySQL(own, lookup_sql::kLinks);
  return own;
}

}  // namespace fis::reports
