// The standard content's sources: reviewable UTF-8 text files read line by line, each parsed
// and checked before anything is written. A source kind is a folder of the content tree and
// the routine that parses one file of it; the parsed source writes itself through the system's
// own routines.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fis::content {

// A source line that cannot be read: where it is and why.
class SourceError : public std::runtime_error {
 public:
  SourceError(const std::string& file, int line, const std::string& why);
  std::string file;
  int line = 0;
};

// One line of a TSV source: its number in the file (from 1) and its fields.
struct TsvLine {
  int number = 0;
  std::vector<std::string> fields;
  const std::string& at(size_t i) const;  // "" past the end
};

// A TSV source: blank lines and lines beginning with "#" left out, fields split at tabs,
// "\t", "\n", "\r" and "\\" inside a field read as the characters they name.
struct TsvFile {
  std::string path;
  std::vector<TsvLine> lines;
  static TsvFile read(const std::string& path);
  static TsvFile parse(const std::string& path, const std::string& text);
  [[noreturn]] void fail(const TsvLine& line, const std::string& why) const;
  // A file beside this one (a script), as text; a missing file fails at `line`.
  std::string sibling(const TsvLine& line, const std::string& name) const;
};

// What the statements of the content define, for the formulas of every source: report ->
// key item name -> key item id, and report -> group -> column codes.
struct StatementIndex {
  struct Report {
    std::map<std::string, std::pair<int, int>> items;  // name -> (fid, group)
    std::map<int, std::vector<std::string>> columns;   // group -> codes
    std::map<std::string, int> rows;                   // name -> display row
    std::map<std::pair<int, std::string>, std::string> letters;  // (group, code) -> column letters
  };
  std::map<std::string, Report> reports;
};

// A formula of a source with every GETT("REPORT,{item name},...") given the item's id. An
// unknown report, item or column code fails at the line.
std::string ResolveFormula(const std::string& formula, const StatementIndex& index, const TsvFile& file,
                           const TsvLine& line);

// The display cell of a line's column ("REPORT", "item", "CODE"); "" when there is none.
std::string CellOfItem(const StatementIndex& index, const std::string& report, const std::string& item,
                       const std::string& code);

// A parsed source, ready to be written.
class Source {
 public:
  virtual ~Source() = default;
  // Fills the statement index (statements) before any formula is resolved.
  virtual void index(StatementIndex&) const {}
  // Resolves names and checks against the index and the account set; raises SourceError.
  virtual void check(const StatementIndex&) {}
  // Writes the source through the system's routines; raises on a failed write.
  virtual void apply() = 0;
  // A line for the tool's log.
  virtual std::string describe() const = 0;
};

using SourceParser = std::unique_ptr<Source> (*)(const TsvFile& file);

// One kind of source: the folder of the content tree, the file ending and its parser. The
// table of kinds is in ContentSteps.cpp; the kinds are applied in the table's order, the files
// of a folder in name order.
struct SourceKind {
  const char* folder;
  const char* extension;
  SourceParser parse;
};
const std::vector<SourceKind>& SourceKinds();

// Every source of the content tree `root` parsed, indexed and checked; the first failure
// raises SourceError and nothing is written.
std::vector<std::unique_ptr<Source>> LoadContent(const std::string& root);
// Loads, then applies every source in order; returns the log lines.
std::vector<std::string> ApplyContent(const std::string& root);

// The content tree of the program: $FISCANA_CONTENT, else <program folder>/content, else
// the source tree's app/content/standard.
std::string DefaultContentRoot();

}  // namespace fis::content
