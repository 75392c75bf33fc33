/*
 * Saves standard values: blocks of cells, each written for a list of keys. A key line opens a
 * block and the cell lines after it fill that block. check() turns {item:CODE} names into plain
 * cell names inside the blocks, and apply() relies on this when it builds one grid per block and
 * saves it under every key of the block.
 */
#include "StandardSource.h"

#include "CellNames.h"
#include "SheetModel.h"
#include "StandardStore.h"
#include "text/Strings.h"

namespace fis::content {

namespace {

// cells and cellLines run in parallel, the second holding the source line for errors. The keys of
// a block differ in industry and size but share template, report and area.
struct Block {
  std::vector<reports::StandardKey> keys;
  std::vector<std::pair<std::string, std::string>> cells;  // position, value
  std::vector<const TsvLine*> cellLines;
};

class StandardSource : public Source {
 public:
  explicit StandardSource(TsvFile f) : file_(std::move(f)) {}
  void parse();
  void check(const StatementIndex& index) override;
  void apply() override;
  std::string describe() const override {
    size_t n = 0;
    for (const Block& b : blocks_) n += b.keys.size();
    return "standard values " + std::to_string(n) + " keys (" + file_.path + ")";
  }

 private:
  TsvFile file_;
  std::vector<Block> blocks_;
};

void StandardSource::parse() {
  for (const TsvLine& l : file_.lines) {
    if (l.at(0) == "key") {
      if (l.fields.size() != 6) file_.fail(l, "a key line has industries, template, report, sizes and area");
      Block b;
      // Industries "A,B" with sizes "1,2,3" give six keys; spaces around the commas are trimmed
      // away.
      for (const std::string& industry : text::split(l.at(1), ","))
        for (const std::string& size : text::split(l.at(4), ","))
          b.keys.push_back({text::trim(industry), l.at(2), l.at(3), text::trim(size), l.at(5)});
      blocks_.push_back(std::move(b));
    } else if (l.at(0) == "cell") {
      if (blocks_.empty()) file_.fail(l, "a cell before the first key line");
      if (l.fields.size() != 3) file_.fail(l, "a cell line has the cell and its value");
      blocks_.back().cells.emplace_back(l.at(1), l.at(2));
      blocks_.back().cellLines.push_back(&l);
    } else {
      file_.fail(l, "unknown line \"" + l.at(0) + "\"");
    }
  }
}

void StandardSource::check(const StatementIndex& index) {
  for (Block& b : blocks_)
    for (size_t i = 0; i < b.cells.size(); ++i) {
      // A reference, so the resolved cell name replaces the written one for apply().
      std::string& at = b.cells[i].first;
      // The first key is enough, as all keys of the block come from one key line with one report.
      const std::string& report = b.keys.front().reportNumber;
      if (at.size() > 2 && at.front() == '{' && at.back() == '}') {
        // The last colon separates the code, so an item name may hold colons: "{a:b:C}" is item
        // "a:b" and code "C".
        const size_t colon = at.rfind(':');
        const std::string cell =
            colon == std::string::npos ? "" : CellOfItem(index, report, at.substr(1, colon - 1), at.substr(colon + 1, at.size() - colon - 2));
        if (cell.empty()) file_.fail(*b.cellLines[i], report + " has no cell " + at);
        at = cell;
      }
      int row, column;
      // Plain and resolved names are both tested here, which is why apply() does not look at the
      // result of ParseCellName.
      if (!reports::ParseCellName(at, column, row)) file_.fail(*b.cellLines[i], "\"" + at + "\" is no cell");
    }
}

void StandardSource::apply() {
  for (const Block& b : blocks_) {
    // The grid is sized by the largest row and column in use, plus one. Cells at row 3, column 2
    // and at row 2, column 4 give a grid of 4 by 5; a block without cells gives 2 by 2.
    int rows = 1, columns = 1;
    for (const auto& [at, value] : b.cells) {
      int row, column;
      reports::ParseCellName(at, column, row);
      rows = std::max(rows, row), columns = std::max(columns, column);
    }
    sheet::SheetModel grid(rows + 1, columns + 1);
    for (const auto& [at, value] : b.cells) {
      int row, column;
      reports::ParseCellName(at, column, row);
      grid.setText(row, column, QString::fromStdString(value));
    }
    // The same grid is saved for each key; the first save that fails raises, and the keys after it
    // are not tried.
    for (const reports::StandardKey& key : b.keys)
      if (!reports::SaveStandardData(key, grid))
        throw std::runtime_error("the standard values of " + key.reportNumber + " " + key.industry + " " + key.size +
                                 " were not saved");
  }
}

}  // namespace

std::unique_ptr<Source> ParseStandardSource(const TsvFile& file) {
  auto s = std::make_unique<StandardSource>(file);
  s->parse();
  return s;
}

}  // namespace fis::content
