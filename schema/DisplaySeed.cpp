/*
 * Lays out each statement of a fixed table as a one-sheet workbook and returns it as .xlsx bytes.
 * seedDisplayTemplate picks the statement and language, fills a SheetModel and hands it to the
 * writer; addDisplaySeedValues does this for both types of every statement and files the bytes
 * under their placeholder names. An item's place in the table decides its row, so the table alone
 * sets the sheet's length.
 */
#include "DisplaySeed.h"

#include <stdexcept>

#include "SheetModel.h"
#include "Workbook.h"

namespace fis::schema {

namespace {

// One statement as its display sheet shows it: title, the line under it, column headings and
// the item lines (rows from 5), in each language.
struct Statement {
  // Compared exactly, case included, with the requested report, and also part of the DISP_ key, so
  // a change here must be made in the seed scripts too.
  const char* report;
  const char* title[2];
  const char* subtitle[2];
  const char* headings[2][4];
  std::vector<std::pair<const char*, const char*>> items;  // Chinese, English
};

const Statement kStatements[] = {
    {"BALANCE",
     {"资产负债表", "Balance Sheet"},
     {"单位：元", "Unit: yuan"},
     {{"项目", "行次", "期末数", "年初数"}, {"Item", "Line", "Closing balance", "Opening balance"}},
     {{"货币资金", "Cash"},
      {"应收账款", "Accounts receivable"},
      {"存货", "Inventories"},
      {"流动资产合计", "Total current assets"},
      {"固定资产原价", "Fixed assets at cost"},
      {"减：累计折旧", "Less: accumulated depreciation"},
      {"固定资产净值", "Fixed assets, net"},
      {"资产总计", "Total assets"},
      {"短期借款", "Short-term loans"},
      {"应付账款", "Accounts payable"},
      {"应交税费", "Taxes payable"},
      {"负债合计", "Total liabilities"},
      {"实收资本", "Paid-in capital"},
      {"未分配利润", "Retained earnings"},
      {"所有者权益合计", "Total owners' equity"},
      {"负债和所有者权益总计", "Total liabilities and owners' equity"}}},
    {"PROFIT",
     {"利润表", "Income Statement"},
     {"单位：元", "Unit: yuan"},
     {{"项目", "行次", "本期数", "本年累计数"}, {"Item", "Line", "This period", "Year to date"}},
     {{"主营业务收入", "Revenue from main operations"},
      {"主营业务成本", "Cost of main operations"},
      {"销售费用", "Selling expenses"},
      {"管理费用", "Administrative expenses"},
      {"财务费用", "Financial expenses"},
      {"营业利润", "Operating profit"},
      {"利润总额", "Total profit"},
      {"所得税费用", "Income tax expense"},
      {"净利润", "Net profit"}}},
};

constexpr int kFirstItemRow = 5;
// Sections for positive, negative and zero amounts: 1234.5 shows as 1,234.50, and zero shows as a
// blank because its section is a single space.
const QString kDataFormat = QStringLiteral("###,##0.00;-###,##0.00; ");

QString q(const char* s) { return QString::fromUtf8(s); }

}  // namespace

std::string seedDisplayTemplate(const std::string& report, int typeId) {
  if (typeId != 1 && typeId != 3) throw std::invalid_argument("no seed display template of type " + std::to_string(typeId));
  // Index into the two-language arrays: type 1 gives 0 (Chinese), type 3 gives 1 (English).
  const int lang = typeId == 1 ? 0 : 1;
  for (const Statement& st : kStatements) {
    if (report != st.report) continue;
    // BALANCE has 16 items, so its last row is 5 + 16 - 1 = 20; PROFIT has 9 and ends at row 13.
    const int last = kFirstItemRow + static_cast<int>(st.items.size()) - 1;
    sheet::SheetModel m(last, 4);
    sheet::CellFormat title;
    title.bold = true, title.fontSize = 16, title.hAlign = sheet::HAlign::Center;
    m.setText(1, 1, q(st.title[lang]));
    m.setFormat(1, 1, title);
    m.mergeCells(1, 1, 1, 4);
    m.setRowHeight(1, 36);
    sheet::CellFormat right;
    right.hAlign = sheet::HAlign::Right;
    m.setText(3, 4, q(st.subtitle[lang]));
    m.setFormat(3, 4, right);
    sheet::CellFormat heading;
    heading.bold = true, heading.hAlign = sheet::HAlign::Center, heading.background = QColor(0xDD, 0xE6, 0xF0);
    heading.borders = {true, true, true, true};
    for (int c = 1; c <= 4; ++c) {
      m.setText(4, c, q(st.headings[lang][c - 1]));
      m.setFormat(4, c, heading);
    }
    sheet::CellFormat label, line, data;
    label.borders = line.borders = data.borders = {true, true, true, true};
    line.hAlign = sheet::HAlign::Center;
    data.hAlign = sheet::HAlign::Right, data.numberFormat = kDataFormat;
    for (int i = 0; i < static_cast<int>(st.items.size()); ++i) {
      const int r = kFirstItemRow + i;
      m.setText(r, 1, q(lang == 0 ? st.items[i].first : st.items[i].second));
      m.setFormat(r, 1, label);
      m.setText(r, 2, QString::number(i + 1));
      m.setFormat(r, 2, line);
      // The amount columns get a format but no text.
      m.setFormat(r, 3, data);
      m.setFormat(r, 4, data);
    }
    m.setColumnWidth(1, lang == 0 ? 200 : 260);
    m.setColumnWidth(2, 48);
    m.setColumnWidth(3, 130);
    m.setColumnWidth(4, 130);
    // The writer is given the address of m, so m must outlive this call. The size is passed on the
    // next line because the bytes are binary and may hold zeros.
    const QByteArray bytes = office::writeXlsx({{q(st.title[lang]), &m}});
    return std::string(bytes.constData(), bytes.size());
  }
  throw std::invalid_argument("no seed display template of " + report);
}

void addDisplaySeedValues(std::map<std::string, dbx::Variant>& values) {
  for (const Statement& st : kStatements)
    for (int type : {1, 3}) {
      const std::string bytes = seedDisplayTemplate(st.report, type);
      // For example DISP_PROFIT_3. The value is wrapped as bytes, not text, and replaces one
      // already under that key.
      values["DISP_" + std::string(st.report) + "_" + std::to_string(type)] =
          dbx::Variant(com::Bytes(bytes.begin(), bytes.end()));
    }
}

}  // namespace fis::schema
