// Designs made by the tests: a definition sheet from a list of columns, the body filled with
// item texts in item columns and formulas in data columns, and the template rows read back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "DesignSave.h"
#include "DesignSheet.h"
#include "ReportsDemoFixture.h"

namespace fis::reports::testing {

struct DesignColumn {
  char kind;  // 'I' item column, 'D' data column
  std::string code, name, group = "1";
  bool key = false;
};

class DesignTest : public ReportsDemoTest {
 protected:
  // Rows 1 to 5 from the columns; body rows 6 to `lastRow`: "项目<r>" in item columns,
  // "=<r>" in data columns, the title text "标题" in A6.
  static std::unique_ptr<DefinitionSheet> sheetOf(const std::vector<DesignColumn>& columns, int lastRow = 10) {
    auto m = std::make_unique<DefinitionSheet>(lastRow, int(columns.size()));
    InitDefinitionRows(*m);
    for (int c = 1; c <= int(columns.size()); ++c) {
      const DesignColumn& d = columns[c - 1];
      m->setText(design::kAttributeRow, c, d.kind == 'I' ? "报表项目" : "项目数据");
      m->setText(design::kCodeRow, c, QString::fromStdString(d.code));
      m->setText(design::kNameRow, c, QString::fromStdString(d.name));
      m->setText(design::kGroupRow, c, QString::fromStdString(d.group));
      m->setText(design::kKeyRow, c, d.key ? "1" : "0");
      for (int r = design::kFirstBodyRow; r <= lastRow; ++r)
        m->setText(r, c, d.kind == 'I' ? QString("项目%1%2").arg(c).arg(r) : QString("=%1").arg(r));
    }
    m->setText(6, 1, "标题");
    return m;
  }
  // One group: 项目 (key), 行次, 本期.
  static std::vector<DesignColumn> oneGroup() {
    return {{'I', "xm", "项目", "1", true}, {'I', "hc", "行次"}, {'D', "bq", "本期"}};
  }
  static ReportDesign designOf(const sheet::SheetModel& m, const std::string& number = "NEWREP",
                               const std::string& name = "新报表") {
    ReportDesign d;
    d.definition = &m;
    d.titleStart = "A6";
    d.titleEnd = "C6";
    d.number = number;
    d.name = name;
    return d;
  }
  // Rows of the design's number in each template table, "table count".
  static std::vector<std::string> templateRowCounts(const std::string& number) {
    std::vector<std::string> out;
    for (const char* t : {"zq_TableManage", "zq_ColProperty", "zq_ColCode", "zq_KeyItemTable", "zq_DataArea",
                          "ZQ_TABLEFORMULARTEMP", "zq_TitleArea", "zq_TableDispTemp"})
      out.push_back(std::string(t) + " " + scalar(std::string("select count(*) from ") + t + " where Fnumber='" + number + "'"));
    return out;
  }
};

}  // namespace fis::reports::testing
