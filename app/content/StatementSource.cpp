/*
 * Builds a report template from a TSV source and installs it with its formulas, display templates
 * and verification rules. parse() gathers the lines and lays them out as a definition sheet,
 * taking the formulas of data columns out of it. index() publishes the statement's items and
 * columns so that formulas of any source can refer to them. check() resolves formulas and rules
 * with that index and fills the formula grid; apply() writes what these steps left in the members.
 * The order is therefore parse, index of all statements, check, apply.
 */
#include "StatementSource.h"

#include <algorithm>
#include <map>

#include "CellNames.h"
#include "ClientDataSet.h"
#include "DataClient.h"
#include "DataSetHelpers.h"
#include "DesignSave.h"
#include "DisplayTemplates.h"
#include "ReportBrowser.h"
#include "ReportFormulas.h"
#include "ReportTemplate.h"
#include "SheetModel.h"
#include "TextRoutines.h"
#include "text/Strings.h"

namespace fis::content {

namespace {

using reports::tmpl::DisplayRowOf;
using sheet::SheetModel;

// The position is that on the definition sheet, counted from 1; check() converts the row to a
// display row when it fills the formula grid.
struct Formula {
  int row = 0, column = 0;  // sheet cell
  std::string text;
  const TsvLine* line = nullptr;
};
// The equation holds {item:CODE} names until check() puts cell names in their place.
struct Rule {
  std::string equation, meaning;
  const TsvLine* line = nullptr;
};

// Formulas, rules, formats and language texts keep pointers into file_.lines, so file_ must not
// change and the object must not move after parse().
class StatementSource : public Source {
 public:
  explicit StatementSource(TsvFile f) : file_(std::move(f)) {}
  void parse();
  void index(StatementIndex& index) const override;
  void check(const StatementIndex& index) override;
  void apply() override;
  std::string describe() const override {
    return "statement " + number_ + " " + name_ + " (" + std::to_string(formulas_.size()) + " formulas, " +
           std::to_string(rules_.size()) + " rules)";
  }

 private:
  using Cells = std::vector<std::vector<std::string>>;
  // The first definition row names the attribute of each sheet column. c counts from 1, as sheet
  // columns do, while rows_ counts from 0.
  bool isColumn(int c, const char* attribute) const {
    return c >= 1 && c <= int(rows_[0].size()) && text::trim(rows_[0][size_t(c - 1)]) == attribute;
  }
  // The fourth definition row holds the group number; a text that does not begin with a number
  // gives group 0.
  int groupOf(int c) const { return std::atoi(rows_[3][size_t(c - 1)].c_str()); }
  void range(const TsvLine& l, const std::string& text, int& r0, int& c0, int& r1, int& c1) const;
  void buildSheets();
  std::string cellOf(const std::string& item, const std::string& code, const TsvLine& line) const;

  TsvFile file_;
  // The type set here stays when the report line has no third value.
  std::string number_, name_, type_ = "数据报表", titleStart_, titleEnd_;
  int start_ = 0;
  // Rows may differ in length until buildSheets() pads them.
  Cells rows_;
  std::vector<const TsvLine*> formats_;  // merge, width, height, font, align, format lines
  std::vector<std::string> companies_;
  std::map<int, std::vector<const TsvLine*>> languages_;  // display type -> text lines
  std::vector<Formula> formulas_;
  std::vector<Rule> rules_;
  // The formula grid is addressed by display row, so it lacks the definition rows at the top of
  // the definition sheet.
  std::unique_ptr<SheetModel> definition_, formulaGrid_;
  std::map<std::string, std::pair<int, int>> items_;  // name -> (fid, group)
  // Has the same names as items_, but keeps the sheet row, which cell names are made from, in
  // place of the item id.
  std::map<std::string, std::pair<int, int>> itemCells_;  // name -> (sheet row, group)
};

// Accepts 0 to 100000 and requires the text to end after the digits: "12a" fails because end stops
// at "a". A value too large for long is returned by strtol as its limit and so fails the range
// test too.
int number(const TsvFile& f, const TsvLine& l, const std::string& s) {
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end || v < 0 || v > 100000) f.fail(l, "\"" + s + "\" is no number");
  return int(v);
}

void StatementSource::parse() {
  for (const TsvLine& l : file_.lines) {
    const std::string& key = l.at(0);
    // n counts the fields after the key word, hence n + 1 in the comparison.
    auto need = [&](size_t n) {
      if (l.fields.size() < n + 1) file_.fail(l, "\"" + key + "\" needs " + std::to_string(n) + " fields");
    };
    if (key == "report") {
      need(2);
      number_ = l.at(1), name_ = l.at(2);
      if (!l.at(3).empty()) type_ = l.at(3);
    } else if (key == "start") {
      need(1);
      start_ = number(file_, l, l.at(1));
    } else if (key == "title") {
      need(2);
      titleStart_ = l.at(1), titleEnd_ = l.at(2);
    } else if (key == "row") {
      rows_.emplace_back(l.fields.begin() + 1, l.fields.end());
    } else if (key == "merge" || key == "font" || key == "align" || key == "format") {
      need(key == "merge" ? 1 : 2);
      formats_.push_back(&l);
    } else if (key == "width" || key == "height") {
      need(2);
      // Called for its check alone; buildSheets() reads the value again when it sets the size.
      number(file_, l, l.at(2));
      formats_.push_back(&l);
    } else if (key == "text") {
      need(3);
      const int type = number(file_, l, l.at(1));
      int row, column;
      // Type 1 is refused because apply() uses it as the base the other types are copied from. row
      // is read after ParseCellName has succeeded, which the order of the tests ensures.
      if (type < 2 || type > 5 || !reports::ParseCellName(l.at(2), column, row) || row < reports::design::kFirstBodyRow)
        file_.fail(l, "a text line names a display type 2 to 5 and a body cell");
      languages_[type].push_back(&l);
    } else if (key == "formulas") {
      need(1);
      companies_.push_back(l.at(1));
    } else if (key == "verify") {
      need(2);
      rules_.push_back({l.at(1), l.at(2), &l});
    } else {
      file_.fail(l, "unknown line \"" + key + "\"");
    }
  }
  const TsvLine& last = file_.lines.empty() ? TsvLine{} : file_.lines.back();
  if (number_.empty() || name_.empty()) file_.fail(last, "no report line");
  // This has to precede buildSheets(), which reads the definition rows by fixed index.
  if (rows_.size() < size_t(reports::design::kFirstBodyRow)) file_.fail(last, "the definition rows are missing");
  // start_ remains 0 without a start line, so this also catches a missing one.
  if (start_ < reports::design::kFirstBodyRow || start_ > int(rows_.size())) file_.fail(last, "no start row in the body");
  buildSheets();
}

void StatementSource::range(const TsvLine& l, const std::string& text, int& r0, int& c0, int& r1, int& c1) const {
  // A single cell has one end, which serves as both corners. "B3:D4" gives rows 3 to 4 and columns
  // 2 to 4; corners in reverse order are refused.
  const std::vector<std::string> ends = text::split(text, ":");
  if (ends.empty() || ends.size() > 2 || !reports::ParseCellName(ends.front(), c0, r0) ||
      !reports::ParseCellName(ends.back(), c1, r1) || r1 < r0 || c1 < c0 || r1 > int(rows_.size()))
    file_.fail(l, "\"" + text + "\" is no cell range of the sheet");
}

void StatementSource::buildSheets() {
  size_t columns = 0;
  for (const auto& r : rows_) columns = std::max(columns, r.size());
  // Padding with empty texts lets every column index up to the widest row be used on any row, here
  // and in the later steps.
  for (auto& r : rows_) r.resize(columns);
  const int rows = int(rows_.size());
  definition_ = std::make_unique<SheetModel>(rows, int(columns));
  formulaGrid_ = std::make_unique<SheetModel>(rows - reports::tmpl::kDefinitionRows, int(columns));
  size_t rowLine = 0;
  // The source lines of the sheet rows in order; rowLines[0] belongs to sheet row 1, so a formula
  // can report where it was written.
  std::vector<const TsvLine*> rowLines;
  for (const TsvLine& l : file_.lines)
    if (l.at(0) == "row") rowLines.push_back(&l);
  for (int r = 1; r <= rows; ++r, ++rowLine)
    for (int c = 1; c <= int(columns); ++c) {
      const std::string& t = rows_[size_t(r - 1)][size_t(c - 1)];
      // A text beginning with "=" counts as a formula just in a data column and from the start row
      // down. It is left out of the definition sheet and saved through the formula grid; elsewhere
      // such a text stays on the sheet.
      if (r >= start_ && isColumn(c, reports::tmpl::kDataColumn) && !t.empty() && t[0] == '=') {
        formulas_.push_back({r, c, t, rowLines[rowLine]});
        continue;
      }
      definition_->setText(r, c, QString::fromStdString(t));
    }
  for (const TsvLine* l : formats_) {
    const std::string& key = l->at(0);
    if (key == "width") {
      int row, column;
      // The source gives the column letters alone, so a row number is added to make a cell name:
      // "C" is parsed as "C1" and the row is ignored.
      if (!reports::ParseCellName(l->at(1) + "1", column, row) || column > int(columns))
        file_.fail(*l, "\"" + l->at(1) + "\" is no column of the sheet");
      definition_->setColumnWidth(column, number(file_, *l, l->at(2)));
      continue;
    }
    if (key == "height") {
      const int row = number(file_, *l, l->at(1));
      if (row < 1 || row > rows) file_.fail(*l, "no sheet row " + l->at(1));
      definition_->setRowHeight(row, number(file_, *l, l->at(2)));
      continue;
    }
    int r0, c0, r1, c1;
    range(*l, l->at(1), r0, c0, r1, c1);
    if (key == "merge") {
      // The call takes a first cell and a size: B3:D4 becomes row 3, column 2, 2 rows and 3
      // columns.
      definition_->mergeCells(r0, c0, r1 - r0 + 1, c1 - c0 + 1);
      continue;
    }
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) {
        // Starts from the cell's present format, so font, align and format lines over the same
        // cell add up. For the same property the later line wins, but bold and italic can just be
        // switched on.
        sheet::CellFormat f = definition_->cell(r, c).format;
        if (key == "font") {
          f.fontName = QString::fromStdString(l->at(2));
          f.fontSize = number(file_, *l, l->at(3));
          for (size_t i = 4; i < l->fields.size(); ++i) {
            if (l->at(i) == "bold") f.bold = true;
            else if (l->at(i) == "italic") f.italic = true;
            else file_.fail(*l, "unknown font style \"" + l->at(i) + "\"");
          }
        } else if (key == "align") {
          static const std::map<std::string, sheet::HAlign> h = {
              {"left", sheet::HAlign::Left}, {"center", sheet::HAlign::Center}, {"right", sheet::HAlign::Right}};
          static const std::map<std::string, sheet::VAlign> v = {
              {"top", sheet::VAlign::Top}, {"middle", sheet::VAlign::Center}, {"bottom", sheet::VAlign::Bottom}};
          // The horizontal alignment is required. The vertical one may be left out, and then the
          // cell keeps what it had.
          if (!h.count(l->at(2)) || (!l->at(3).empty() && !v.count(l->at(3))))
            file_.fail(*l, "unknown alignment \"" + l->at(2) + " " + l->at(3) + "\"");
          f.hAlign = h.at(l->at(2));
          if (!l->at(3).empty()) f.vAlign = v.at(l->at(3));
        } else {
          f.numberFormat = QString::fromStdString(l->at(2));
        }
        definition_->setFormat(r, c, f);
      }
  }
  // Key items as the designer numbers them: key columns left to right, rows top to bottom.
  int fid = 0;
  for (int c = 1; c <= int(columns); ++c) {
    // The fifth definition row marks the key columns.
    if (text::trim(rows_[4][size_t(c - 1)]) != reports::design::kKeyChecked) continue;
    for (int r = start_; r <= rows; ++r) {
      // Counted before the name is looked at, so an empty row uses up an id. With body rows 10 to
      // 12 and row 11 empty, the first key column gives ids 1 and 3, and the next key column
      // begins at 4.
      ++fid;
      std::string name = rows_[size_t(r - 1)][size_t(c - 1)];
      // Line breaks inside a name are dropped without a space: "Net\nprofit" is found as
      // "Netprofit".
      name.erase(std::remove_if(name.begin(), name.end(), [](char ch) { return ch == '\r' || ch == '\n'; }),
                 name.end());
      name = text::trim(name);
      if (name.empty()) continue;
      // emplace keeps an existing entry, so a repeated name refers to its first occurrence, both
      // here and in itemCells_.
      items_.emplace(name, std::make_pair(fid, groupOf(c)));
      itemCells_.emplace(name, std::make_pair(r, groupOf(c)));
    }
  }
}

void StatementSource::index(StatementIndex& index) const {
  // Reports are looked up by number, so a second statement with the same number would mix its
  // columns with those of the first.
  if (index.reports.count(number_))
    throw SourceError(file_.path, file_.lines.front().number, "a second statement " + number_);
  StatementIndex::Report& r = index.reports[number_];
  r.items = items_;
  for (size_t c = 1; c <= rows_[0].size(); ++c)
    if (isColumn(int(c), reports::tmpl::kDataColumn)) {
      // The second definition row holds the column codes. They are kept by group, since the same
      // code may stand beside more than one key column.
      r.columns[groupOf(int(c))].push_back(text::trim(rows_[1][c - 1]));
      r.letters[{groupOf(int(c)), text::trim(rows_[1][c - 1])}] = reports::ColumnLetter(int(c));
    }
  // Display rows are what formulas and cell names refer to, so the sheet row is converted here.
  for (const auto& [name, at] : itemCells_) r.rows[name] = DisplayRowOf(at.first);
}

// Finds a cell of this statement itself, for its verification rules. The group has to match as
// well as the code, which picks the data column that belongs to the item's own key column. An
// unknown item or code fails at the rule's line.
std::string StatementSource::cellOf(const std::string& item, const std::string& code, const TsvLine& line) const {
  const auto at = itemCells_.find(item);
  if (at == itemCells_.end()) file_.fail(line, number_ + " has no line " + item);
  for (size_t c = 1; c <= rows_[0].size(); ++c)
    if (isColumn(int(c), reports::tmpl::kDataColumn) && groupOf(int(c)) == at->second.second &&
        text::trim(rows_[1][c - 1]) == code)
      return reports::CellName(int(c), DisplayRowOf(at->second.first));
  file_.fail(line, number_ + " has no column " + code + " beside " + item);
}

void StatementSource::check(const StatementIndex& index) {
  for (Formula& f : formulas_) {
    // The index must already hold all statements, as a formula may name an item of another report.
    f.text = ResolveFormula(f.text, index, file_, *f.line);
    formulaGrid_->setText(DisplayRowOf(f.row), f.column, QString::fromStdString(f.text));
  }
  for (Rule& rule : rules_) {
    std::string out;
    for (size_t i = 0; i < rule.equation.size();) {
      if (rule.equation[i] != '{') {
        out += rule.equation[i++];
        continue;
      }
      const size_t close = rule.equation.find('}', i);
      // Searching back from the closing brace allows colons in the item name. It can also land
      // before the opening brace: in "{cash:E}={a}" the second brace is at 9 and the colon found
      // is at 5, so colon < i refuses it.
      const size_t colon = rule.equation.rfind(':', close);
      if (close == std::string::npos || colon == std::string::npos || colon < i)
        file_.fail(*rule.line, "a cell is named as {item:CODE}");
      out += cellOf(rule.equation.substr(i + 1, colon - i - 1), rule.equation.substr(colon + 1, close - colon - 1),
                    *rule.line);
      i = close + 1;
    }
    // apply() stores this text, with the braces gone.
    rule.equation = out;
  }
  // The designer's checks, with a number and a name of no template: the template the source
  // replaces may hold them.
  reports::ReportDesign probe{definition_.get(), start_, titleStart_, titleEnd_, "#content", "#content", type_, {}};
  const reports::DesignCheck c = reports::CheckReportDesign(probe);
  if (!c.ok()) file_.fail(file_.lines.front(), "the designer refuses the sheet: " + c.message);
  // A row with this statement's own number is no conflict, since apply() replaces that template.
  const auto owner = app::GetDataBySQL("select Fnumber from zq_TableManage where Fname=" + app::QuotedSql(name_) +
                                           " and Fnumber<>" + app::QuotedSql(number_),
                                       -1);
  dataset::ClientDataSet ds;
  ds.setData(owner);
  if (ds.active() && !ds.isEmpty()) file_.fail(file_.lines.front(), "the name " + name_ + " belongs to another template");
}

// The old template is deleted before the new one is saved, and the display templates come after
// the design because they start from the stored template of type 1. Number formats go on that
// template first, so the copies for other languages carry them too.
void StatementSource::apply() {
  app::ExecMultiSQL(com::Variant(text::join(reports::TemplateDeleteStatements(number_), "\r\n")));
  const reports::ReportDesign design{definition_.get(), start_, titleStart_, titleEnd_, number_, name_, type_, {}};
  if (!reports::SaveReportDesign(design)) throw std::runtime_error("the template " + number_ + " was not saved");
  // The designer's display template keeps texts, fonts and alignment; the number formats of the
  // source go on it through the display-template routine.
  std::vector<const TsvLine*> numberFormats;
  for (const TsvLine* l : formats_)
    if (l->at(0) == "format") numberFormats.push_back(l);
  if (!numberFormats.empty()) {
    SheetModel display(1, 1);
    if (!reports::LoadDisplayTemplate(number_, 1, display))
      throw std::runtime_error("the display template of " + number_ + " does not read");
    for (const TsvLine* l : numberFormats) {
      int r0, c0, r1, c1;
      // Source lines name cells of the definition sheet, so each row passes through DisplayRowOf
      // before it is used on the display template.
      range(*l, l->at(1), r0, c0, r1, c1);
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
          sheet::CellFormat f = display.cell(DisplayRowOf(r), c).format;
          f.numberFormat = QString::fromStdString(l->at(2));
          display.setFormat(DisplayRowOf(r), c, f);
        }
    }
    reports::SaveDisplayTemplate(number_, display, 1);
  }
  // Display templates of other languages: the Chinese one with the texts of the source.
  for (const auto& [type, lines] : languages_) {
    // Loaded afresh for each display type, so the texts of one language do not carry over into the
    // next.
    SheetModel display(1, 1);
    if (!reports::LoadDisplayTemplate(number_, 1, display))
      throw std::runtime_error("the display template of " + number_ + " does not read");
    for (const TsvLine* l : lines) {
      int row, column;
      // The result needs no test here: parse() has accepted the same cell name.
      reports::ParseCellName(l->at(2), column, row);
      display.setText(DisplayRowOf(row), column, QString::fromStdString(l->at(3)));
    }
    reports::SaveDisplayTemplate(number_, display, type, reports::tmpl::DisplayTypeName(type));
  }
  // The same grid is saved under the preset company code and then under each company named by a
  // formulas line.
  reports::SaveFormulasFromGrid(reports::PresetFormulaCompanyCode, number_, *formulaGrid_);
  for (const std::string& company : companies_) reports::SaveFormulasFromGrid(company, number_, *formulaGrid_);
  if (rules_.empty()) return;
  dataset::ClientDataSet ds;
  // Opened without rows, to get the columns; the loop below just appends.
  app::OpenDataSetBySQL(ds, "select * from zq_TableVerify where 1=2");
  int xh = 0;
  for (const Rule& r : rules_) {
    ds.append();
    ds.fieldByName("fnumber").setAsString(number_);
    ds.fieldByName("fType").setAsInteger(1);
    // Rules are numbered from 1 in the order of the source.
    ds.fieldByName("fxh").setAsInteger(++xh);
    ds.fieldByName("fname").setAsString(r.equation);
    ds.fieldByName("Fexpression").setAsString(r.meaning);
    ds.post();
  }
  if (!app::UpdateData("select * from zq_TableVerify where 1=2", ds))
    throw std::runtime_error("the verification rules of " + number_ + " were not saved");
}

}  // namespace

// Parsing includes the layout of the sheets, so a malformed file raises here, before any source is
// returned.
std::unique_ptr<Source> ParseStatementSource(const TsvFile& file) {
  auto s = std::make_unique<StatementSource>(file);
  s->parse();
  return s;
}

}  // namespace fis::content
