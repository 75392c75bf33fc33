#include "WordLinks.h"

#include "DataClient.h"
#include "DataSetHelpers.h"
#include "LocalCds.h"
#include "PickLists.h"

namespace fis::analysis {

std::string CompanyLinkConnStr(const std::string& companyNumber) {
  dataset::ClientDataSet own;
  dataset::ClientDataSet* links = &own;
  if (reports::LocalCds) {
    reports::LocalCds->RefreshLookups();
    links = &reports::LocalCds->CdsDBLIst;
  } else {
    app::OpenDataSetBySQL(own, reports::lookup_sql::kLinks);
  }
  return reports::UsedLinkConnStr(companyNumber, *links);
}

}  // namespace fis::analysis
