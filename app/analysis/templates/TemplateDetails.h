// The detail rows of one analysis-report template as the editor holds them: a client dataset
// per page, loaded by template number, edited in place and saved page by page. Rows copied to
// another template number are saved together with the deletion of that template's old rows in
// one request, so that a failure leaves both templates as they were.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ClientDataSet.h"
#include "TempInOut.h"
#include "TemplatePages.h"

namespace fis::analysis {

class TemplateDetails {
 public:
  TemplateDetails();

  dataset::ClientDataSet& page(int index) { return *pages_.at(static_cast<size_t>(index)); }

  // Every page opened empty ("Select * from <table> where 1=2"); nothing loaded.
  void OpenEmpty();
  // 读取: the details of a template.
  void Load(const std::string& number, const std::string& name);
  bool loaded() const { return !number_.empty(); }
  const std::string& number() const { return number_; }
  const std::string& name() const { return name_; }
  bool overwrite() const { return overwrite_; }

  // 增加记录 on a page, once the window's own checks passed: false (with the message shown)
  // when 主结构 has no row; a single-row page that has its row adds nothing.
  bool AddRow(int page);
  // 删除记录: the current row; on 主结构 also the rows that refer to it.
  void DeleteRow(int page);
  // The page's row, appended with its defaults when the page is empty (script and Word pages).
  dataset::ClientDataSet& rowOf(int page);

  // The message of a page with a row whose 主序号 is not on 主结构; empty when it has none.
  std::string MainReferenceError(int page);

  // Step 1 of a save under another number: every row becomes a new row of that number and the
  // overwrite flag is set.
  void CopyTo(const std::string& number, const std::string& name);
  // Saves the held rows: with the overwrite flag one request with the deletion of the
  // template's stored rows and the rows of every page; else page by page. A page whose rows
  // refer to a missing 主结构 row is skipped with its message. Failures of the data calls are
  // shown by the wrappers and end the operation.
  void Save();

  // The fifteen datasets of a template package: the template's row of `templates` (its
  // current row) and the pages as held.
  std::vector<PackageDataSet> ExportDataSets(dataset::ClientDataSet& templates);

 private:
  void setDefaults(int page, dataset::ClientDataSet& ds);
  void saveOverwriting();

  std::array<std::unique_ptr<dataset::ClientDataSet>, kTemplatePageCount> pages_;
  std::string number_, name_;
  bool overwrite_ = false;
  bool copying_ = false;
};

}  // namespace fis::analysis
