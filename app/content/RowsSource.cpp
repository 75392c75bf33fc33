/*
 * Replaces groups of rows in one table with the rows of a TSV source. parse() collects the table,
 * the columns and the values and loads script files into them; check() compares the names with the
 * account set and resolves formulas in place. apply() then builds its conditions from the resolved
 * values, deletes the rows they select and appends the source rows in the same data set. Since
 * check() rewrites the values, it has to run before apply().
 */
#include "RowsSource.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "ClientDataSet.h"
#include "DataClient.h"
#include "DataSetHelpers.h"
#include "TextRoutines.h"
#include "text/Strings.h"

namespace fis::content {

namespace {

// Compared with the whole field; an empty field is stored as an empty text and not as a null.
constexpr const char* kNull = "(null)";

// Table and column names go into the SQL text unquoted, so they are held to letters, digits and
// underscores. The parameter is unsigned char because std::isalnum is undefined for the negative
// values that UTF-8 bytes give where char is signed.
bool identifier(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

class RowsSource : public Source {
 public:
  explicit RowsSource(TsvFile f) : file_(std::move(f)) {}
  void parse();
  void check(const StatementIndex& index) override;
  void apply() override;
  std::string describe() const override {
    return "rows " + table_ + " (" + std::to_string(rows_.size()) + ", " + file_.path + ")";
  }

 private:
  std::string emptySql() const { return "select * from " + table_ + " where 1=2"; }
  std::string keyWhere(const std::vector<std::string>& row) const;

  TsvFile file_;
  std::string table_;
  std::vector<std::string> columns_, replace_;
  // Runs parallel to replace_: the position of each replace column within a row of values.
  std::vector<size_t> replaceAt_;
  std::vector<std::vector<std::string>> rows_;
  // Runs parallel to rows_, so that an error found in check() can still name its source line. The
  // pointers lead into file_.lines.
  std::vector<const TsvLine*> rowLines_;
};

void RowsSource::parse() {
  bool lfcr = false;
  for (const TsvLine& l : file_.lines) {
    const std::string& key = l.at(0);
    const std::vector<std::string> rest(l.fields.begin() + 1, l.fields.end());
    if (key == "table") {
      if (!identifier(l.at(1))) file_.fail(l, "\"" + l.at(1) + "\" is no table name");
      table_ = l.at(1);
    } else if (key == "replace" || key == "columns") {
      if (rest.empty()) file_.fail(l, "\"" + key + "\" names no column");
      for (const std::string& c : rest)
        if (!identifier(c)) file_.fail(l, "\"" + c + "\" is no column name");
      (key == "replace" ? replace_ : columns_) = rest;
    } else if (key == "lineends") {
      if (l.at(1) != "LF" && l.at(1) != "LFCR") file_.fail(l, "line ends are LF or LFCR");
      // Read when a values line is met, so a lineends line affects just the values lines below it.
      lfcr = l.at(1) == "LFCR";
    } else if (key == "values") {
      if (columns_.empty()) file_.fail(l, "values before the columns line");
      // Empty values count as well: a row for three columns needs three fields after the word,
      // even if the last is empty.
      if (rest.size() != columns_.size())
        file_.fail(l, std::to_string(rest.size()) + " values for " + std::to_string(columns_.size()) + " columns");
      std::vector<std::string> row = rest;
      for (std::string& v : row) {
        // A lone "@" is an ordinary value. With LFCR set, a script "a\nb" is stored as "a\n\rb".
        if (v.size() > 1 && v[0] == '@') {
          v = file_.sibling(l, v.substr(1));
          if (lfcr) v = text::join(text::split(v, "\n"), "\n\r");
        }
      }
      rows_.push_back(std::move(row));
      rowLines_.push_back(&l);
    } else {
      file_.fail(l, "unknown line \"" + key + "\"");
    }
  }
  const TsvLine& first = file_.lines.empty() ? TsvLine{} : file_.lines.front();
  if (table_.empty()) file_.fail(first, "no table line");
  if (replace_.empty()) file_.fail(first, "no replace line");
  if (rows_.empty()) file_.fail(first, "no values line");
  for (const std::string& r : replace_) {
    const auto at = std::find_if(columns_.begin(), columns_.end(), [&](const std::string& c) { return text::sameText(c, r); });
    if (at == columns_.end()) file_.fail(first, "the replace column " + r + " is not among the columns");
    // With columns A, B, C and the replace column B this stores 1, the index keyWhere() uses to
    // pick the value.
    replaceAt_.push_back(size_t(at - columns_.begin()));
  }
}

void RowsSource::check(const StatementIndex& index) {
  dataset::ClientDataSet ds;
  // The query returns no rows; it is run for the table's structure, which shows whether the table
  // and its columns exist.
  ds.setData(app::GetDataBySQL(emptySql(), -1));
  const TsvLine& first = file_.lines.front();
  if (!ds.active()) file_.fail(first, "the account set has no table " + table_);
  for (const std::string& c : columns_)
    if (!ds.findField(c)) file_.fail(first, table_ + " has no column " + c);
  // Every value passes through here, including script texts and replace columns, so the conditions
  // built in apply() match what is written.
  for (size_t i = 0; i < rows_.size(); ++i)
    for (std::string& v : rows_[i]) v = ResolveFormula(v, index, file_, *rowLines_[i]);
}

std::string RowsSource::keyWhere(const std::vector<std::string>& row) const {
  std::vector<std::string> parts;
  for (size_t k = 0; k < replace_.size(); ++k) {
    const std::string& v = row[replaceAt_[k]];
    // In SQL a comparison with null by "=" is not true for any row, so a null key value needs "is
    // null".
    parts.push_back(v == kNull ? replace_[k] + " is null" : replace_[k] + "=" + app::QuotedSql(v));
  }
  return text::join(parts, " and ");
}

void RowsSource::apply() {
  dataset::ClientDataSet ds;
  std::set<std::string> replaced;
  std::vector<std::string> wheres;
  for (const auto& row : rows_) {
    std::string where = keyWhere(row);
    // Rows with the same replace values share one condition. The set finds the repeats and the
    // vector keeps the order of first appearance.
    if (replaced.insert(where).second) wheres.push_back(std::move(where));
  }
  // Brackets keep the parts of one condition together: (A and B) or (C and D). There is at least
  // one condition, since parse() refuses a file without values.
  app::OpenDataSetBySQL(ds, "select * from " + table_ + " where (" + text::join(wheres, ") or (") + ")");
  ds.first();
  while (!ds.isEmpty()) ds.deleteRecord();
  for (const auto& row : rows_) {
    ds.append();
    for (size_t c = 0; c < columns_.size(); ++c) {
      dataset::Field& f = ds.fieldByName(columns_[c]);
      if (row[c] == kNull) f.clear();
      else f.setAsString(row[c]);
    }
    ds.post();
  }
  // The deleted and the appended rows go out in this one call.
  app::UpdateData(emptySql(), ds);
}

}  // namespace

std::unique_ptr<Source> ParseRowsSource(const TsvFile& file) {
  auto s = std::make_unique<RowsSource>(file);
  s->parse();
  return s;
}

}  // namespace fis::content
