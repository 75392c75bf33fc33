/*
 * Looks up a company's connection text in links that are read again at each call, not kept here.
 */
#include "WordLinks.h"

#include "DataClient.h"
#include "DataSetHelpers.h"
#include "LocalCds.h"
#include "PickLists.h"

namespace fis::analysis {

std::string CompanyLinkConnStr(const std::string& companyNumber) {
  dataset::ClientDataSet own;
  return reports::UsedLinkConnStr(companyNumber, reports::FreshLinks(own));
}

}  // namespace fis::analysis
