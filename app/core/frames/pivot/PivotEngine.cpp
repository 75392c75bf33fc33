/*
 * Computes a pivot table from flat rows: records are assigned to members, each axis gets a tree,
 * the values of each cell are gathered, and statistics, formulas and sub-functions are applied.
 * build() does it all from the configuration and the rows; the methods that swap or expand change
 * stored state and call it again while the engine is active. Inside build(), every tree node with
 * a line gets a slot, and the slots index all later value arrays. active_ is set only at the end,
 * so a thrown PivotError leaves the engine inactive.
 */
#include "PivotEngine.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <numeric>
#include <unordered_map>

#include "BcParser.h"
#include "Strings.h"

namespace fis::app::pivot {

// The first match wins if two columns fit the name. A missing column gives -1, which build() turns
// into a PivotError.
int PivotRows::find(const std::string& name) const {
  for (size_t i = 0; i < columns.size(); ++i)
    if (text::sameText(columns[i].name, name)) return static_cast<int>(i);
  return -1;
}

// The column starts without values. build() reads its lists by record number up to rowCount, so
// they must be filled to that length before the engine uses them.
PivotColumn& PivotRows::add(const std::string& name, bool numeric) {
  columns.push_back(PivotColumn{name, numeric, {}, {}, {}});
  return columns.back();
}

// True when at least one sub-function of f is shown, even if the plain value is not.
bool PivotSummary::functionVisible(int f) const {
  return std::any_of(visible[f].begin(), visible[f].end(), [](bool b) { return b; });
}

bool PivotSummary::anyVisible() const {
  for (int f = 0; f < kFunctionCount; ++f)
    if (functionVisible(f)) return true;
  return false;
}

void PivotSummary::hideAll() {
  for (auto& f : visible) f.fill(false);
}

// Adds the plain value of f and leaves other visible entries alone; calling hideAll first makes it
// the only one.
void PivotSummary::showFunction(int f) { visible[f][sfValue] = true; }

// The names are looked up by function and sub-function number, so their order here must match
// those numbers.
PivotConfig::PivotConfig()
    : functionNames{"Sum", "Count", "Average", "Min", "Max", "Variance", "Standard deviation", "Average deviation",
                    "Skewness", "Kurtosis", "Median"},
      subFunctionNames{"Value", "Row rank", "Column rank", "% of row", "% of column", "Difference to previous row",
                       "Difference to previous column", "Running sum along the row", "Running sum along the column"} {}

// A caption set on the summary wins over the general sub-function name. A summary Amount with the
// defaults gives "Amount_Sum_Value".
std::string SummaryCaption(const PivotConfig& cfg, const PivotSummary& s, int function, int sub) {
  return s.name + "_" + cfg.functionNames[function] + "_" +
         (s.subCaptions[sub].empty() ? cfg.subFunctionNames[sub] : s.subCaptions[sub]);
}

// ---- the functions ----

std::optional<double> ApplyFunction(int function, std::vector<double>& v) {
  // An empty list counts as 0 but has no other statistic, so the test for the count comes before
  // the one for emptiness. That also keeps the mean from dividing by zero.
  const double n = static_cast<double>(v.size());
  if (function == fnCount) return n;
  if (v.empty()) return std::nullopt;
  const double sum = std::accumulate(v.begin(), v.end(), 0.0);
  const double mean = sum / n;
  // The sum of the p-th powers of the deviations, not yet divided by anything; each case applies
  // its own divisor.
  auto moment = [&](int p) {
    double s = 0;
    for (double x : v) s += std::pow(x - mean, p);
    return s;
  };
  switch (function) {
    case fnSum: return sum;
    case fnAverage: return mean;
    case fnMin: return *std::min_element(v.begin(), v.end());
    case fnMax: return *std::max_element(v.begin(), v.end());
    // The sample variance, which needs two values because of the divisor n - 1. For 2, 4, 6 the
    // mean is 4, the squares add up to 8, and 8 / 2 gives 4; the standard deviation is then 2.
    case fnVariance:
      if (v.size() < 2) return std::nullopt;
      return moment(2) / (n - 1);
    case fnStdDev:
      if (v.size() < 2) return std::nullopt;
      return std::sqrt(moment(2) / (n - 1));
    case fnAvgDev: {
      double s = 0;
      for (double x : v) s += std::fabs(x - mean);
      return s / n;
    }
    case fnSkewness: {  // as the spreadsheet function SKEW
      // Three values are needed because n - 2 is a divisor, and equal values give no result
      // because the deviation would be a zero divisor.
      if (v.size() < 3) return std::nullopt;
      const double sd = std::sqrt(moment(2) / (n - 1));
      if (sd == 0) return std::nullopt;
      return n / ((n - 1) * (n - 2)) * moment(3) / std::pow(sd, 3);
    }
    case fnKurtosis: {  // as the spreadsheet function KURT
      // Here n - 3 is a divisor too, so four values are the least.
      if (v.size() < 4) return std::nullopt;
      const double sd = std::sqrt(moment(2) / (n - 1));
      if (sd == 0) return std::nullopt;
      return n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) * moment(4) / std::pow(sd, 4) -
             3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3));
    }
    case fnMedian: {
      // nth_element puts the upper middle value at mid with nothing larger before it, so the lower
      // middle one is the maximum of the front part. For 9, 1, 5, 3 mid is 2, hi is 5, lo is 3 and
      // the median 4. This reorders the caller's list.
      const size_t mid = v.size() / 2;
      std::nth_element(v.begin(), v.begin() + static_cast<long>(mid), v.end());
      const double hi = v[mid];
      if (v.size() % 2) return hi;
      const double lo = *std::max_element(v.begin(), v.begin() + static_cast<long>(mid));
      return (lo + hi) / 2;
    }
    default: return std::nullopt;
  }
}

// ---- the axis trees ----

struct PivotEngine::Tree {
  // Nodes refer to one another by index, which stays valid when the vector grows. Node 0 is the
  // root at depth 0, and a node at depth k is a member of dims[k - 1].
  struct Node {
    int member = -1;  // of the dimension at depth - 1
    int depth = 0;
    int parent = -1;
    std::vector<int> children;
    std::unordered_map<int, int> childOf;
    int slot = -1;  // the line of the node (visible or the hidden root slot)
  };
  std::vector<Node> nodes{Node{}};
  std::vector<int> dims;  // dimension indexes of the area
  // Finds the child for a member or creates it. The parent is looked up again by index after
  // push_back, because growing the vector can move all nodes and would leave an earlier reference
  // dangling.
  int child(int node, int member) {
    auto it = nodes[node].childOf.find(member);
    if (it != nodes[node].childOf.end()) return it->second;
    const int id = static_cast<int>(nodes.size());
    Node n;
    n.member = member;
    n.depth = nodes[node].depth + 1;
    n.parent = node;
    nodes.push_back(std::move(n));
    nodes[node].childOf.emplace(member, id);
    nodes[node].children.push_back(id);
    return id;
  }
};

namespace {

// The right operands of the divisions of a formula, as texts: what follows a "/" (or the
// integer division "%") up to the end of
// its factor (a sign, a bracketed group, a number, a variable or a call, and powers of it). The
// parser's division answers 0 for a zero divisor; the cube leaves such a cell empty.
std::vector<std::string> divisorTexts(const std::string& f) {
  std::vector<std::string> out;
  auto skipSpace = [&](size_t i) {
    while (i < f.size() && std::isspace(static_cast<unsigned char>(f[i]))) ++i;
    return i;
  };
  // Counts nested brackets so that an inner closing one does not end the group. An unclosed group
  // runs to the end of the text.
  auto closing = [&](size_t open) {  // the position after the bracket that closes f[open]
    int depth = 0;
    for (size_t i = open; i < f.size(); ++i) {
      if (f[i] == '(') ++depth;
      else if (f[i] == ')' && --depth == 0) return i + 1;
    }
    return f.size();
  };
  // Returns the position after one factor. For "x / -(y+1)^2" it passes the blank, the sign and
  // the group, then calls itself for the power, so the divisor is "-(y+1)^2" and not just the
  // group.
  std::function<size_t(size_t)> factor = [&](size_t i) {
    i = skipSpace(i);
    while (i < f.size() && (f[i] == '-' || f[i] == '+')) i = skipSpace(i + 1);
    if (i < f.size() && f[i] == '(') {
      i = closing(i);
    } else {
      while (i < f.size() && (std::isalnum(static_cast<unsigned char>(f[i])) || f[i] == '_' || f[i] == '.' ||
                              static_cast<unsigned char>(f[i]) >= 0x80))
        ++i;
      // A bracket after a name belongs to a call, so its arguments are taken into the factor.
      const size_t j = skipSpace(i);
      if (j < f.size() && f[j] == '(') i = closing(j);
    }
    const size_t j = skipSpace(i);
    if (j < f.size() && f[j] == '^') return factor(j + 1);
    return i;
  };
  // The scan goes on right after the sign and not after the factor, so divisions inside a divisor
  // are found as well: "a/(b/c)" gives "(b/c)" and "c".
  for (size_t i = 0; i < f.size(); ++i)
    if (f[i] == '/' || f[i] == '%') {
      const size_t end = factor(i + 1);
      std::string d = f.substr(i + 1, end - i - 1);
      if (!text::trim(d).empty()) out.push_back(d);
    }
  return out;
}

}  // namespace

// The order in the configuration is the nesting order: the first dimension found is the outermost
// one of its area.
std::vector<int> PivotEngine::areaDimensions(PivotArea area) const {
  std::vector<int> out;
  for (size_t i = 0; i < config_.dimensions.size(); ++i)
    if (config_.dimensions[i].area == area) out.push_back(static_cast<int>(i));
  return out;
}

// Pairs of key and caption in sort order, as the last build() left them. Page filters do not
// shorten the list.
std::vector<std::pair<std::string, std::string>> PivotEngine::members(int dimension) const {
  if (dimension < 0 || dimension >= static_cast<int>(members_.size())) return {};
  return members_[dimension];
}

std::optional<double> PivotEngine::value(int row, int column) const {
  const int cols = dataColumnCount();
  if (row < 0 || column < 0 || row >= static_cast<int>(rowLines_.size()) || column >= cols) return std::nullopt;
  return cells_[static_cast<size_t>(row) * cols + column];
}

void PivotEngine::swap() {
  for (PivotDimension& d : config_.dimensions) {
    if (d.area == PivotArea::Rows) d.area = PivotArea::Columns;
    else if (d.area == PivotArea::Columns) d.area = PivotArea::Rows;
  }
  // The member overrides are stored per area and must move along with the dimensions. The flags
  // per dimension are kept by dimension index and stay right without a change.
  std::swap(memberExpanded_[0], memberExpanded_[1]);
  if (active_) build();
}

void PivotEngine::expandDimension(int dimension, bool expand) {
  if (dimension < 0 || dimension >= static_cast<int>(config_.dimensions.size())) return;
  const PivotArea area = config_.dimensions[dimension].area;
  if (area == PivotArea::Page) return;
  const std::vector<int> dims = areaDimensions(area);
  // A member's override is stored under its key path, whose length equals the depth of its
  // dimension. For the second row dimension depth is 2, so an override for 2023, North is erased
  // and one for 2023 alone is kept.
  const size_t depth = std::find(dims.begin(), dims.end(), dimension) - dims.begin() + 1;
  dimensionExpanded_[dimension] = expand;
  auto& overrides = memberExpanded_[static_cast<int>(area)];
  // Without this, members toggled one by one would keep their state against the new setting of the
  // whole dimension.
  for (auto it = overrides.begin(); it != overrides.end();)
    it = it->first.size() == depth ? overrides.erase(it) : std::next(it);
  if (active_) build();
}

void PivotEngine::expandAll(bool expand) {
  const bool was = active_;
  // Switched off for the loop, since each expandDimension would otherwise run a full build; one
  // build follows for all of them.
  active_ = false;
  for (size_t i = 0; i < config_.dimensions.size(); ++i)
    if (config_.dimensions[i].area != PivotArea::Page) expandDimension(static_cast<int>(i), expand);
  active_ = was;
  if (active_) build();
}

// The keys run from the outermost dimension down to the member. Because they are texts and not
// member numbers, the override still fits after the rows are read again or sorted differently.
void PivotEngine::expandMember(PivotArea area, const std::vector<std::string>& keys, bool expand) {
  if (area == PivotArea::Page || keys.empty()) return;
  memberExpanded_[static_cast<int>(area)][keys] = expand;
  if (active_) build();
}

// The steps depend on one another: member numbers come first, filters and trees use them, the
// trees set the slots, and values, functions and sub-functions fill cells by slot. Missing rows or
// columns, a dimension without fields, text measures and formulas that do not parse throw a
// PivotError.
void PivotEngine::build() {
  active_ = false;
  if (!rows_) throw PivotError("The cube has no data set");
  const PivotRows& in = *rows_;
  const size_t n = in.rowCount;
  auto column = [&](const std::string& name, const char* what) -> const PivotColumn& {
    const int c = in.find(name);
    if (c < 0) throw PivotError(std::string(what) + " '" + name + "' is not a column of the table");
    return in.columns[c];
  };

  // Members of every dimension, keyed by all the dimension's fields, in order of appearance.
  const size_t dimCount = config_.dimensions.size();
  // For each dimension, the member number of every record. It holds numbers in order of appearance
  // until the remapping at the end of the loop.
  std::vector<std::vector<int>> memberOf(dimCount, std::vector<int>(n));
  members_.assign(dimCount, {});
  std::vector<std::vector<int>> rank(dimCount);
  for (size_t d = 0; d < dimCount; ++d) {
    const PivotDimension& dim = config_.dimensions[d];
    if (dim.fields.empty()) throw PivotError("Dimension '" + dim.name + "' has no field");
    std::vector<const PivotColumn*> cols;
    for (const std::string& f : dim.fields) cols.push_back(&column(f, "Dimension field"));
    std::unordered_map<std::string, int> ids;
    std::vector<double> sortNumber;
    for (size_t r = 0; r < n; ++r) {
      std::string key;
      for (size_t k = 0; k < cols.size(); ++k) {
        // The separator keeps different field values apart: "a b" with "c" and "a" with "b c"
        // share the caption "a b c" but remain two members.
        if (k) key += '\x1f';
        key += cols[k]->texts[r];
      }
      // The size before insertion is the next free number. For a known key emplace inserts nothing
      // and returns the number given earlier.
      auto [it, added] = ids.emplace(key, static_cast<int>(members_[d].size()));
      if (added) {
        std::string caption;
        for (size_t k = 0; k < cols.size(); ++k) {
          if (k) caption += ' ';
          caption += cols[k]->texts[r];
        }
        members_[d].emplace_back(key, caption);
        // A null, or a dimension of several fields, gets 0. The numbers serve only a single
        // numeric field, where nulls therefore sort as 0.
        sortNumber.push_back(cols.size() == 1 && cols[0]->numeric && !cols[0]->nulls[r] ? cols[0]->numbers[r] : 0);
      }
      memberOf[d][r] = it->second;
    }
    // Sort order of the members.
    std::vector<int> order(members_[d].size());
    std::iota(order.begin(), order.end(), 0);
    const bool byNumber = cols.size() == 1 && cols[0]->numeric;
    // Database order leaves the list as it is, which is the order of appearance.
    if (dim.sort != SortOrder::Database) {
      const bool desc = dim.sort == SortOrder::ByNameDesc;
      // A single number field compares by value, so 9 comes before 10; as text it would be the
      // other way round. The stable sort keeps equal members in order of appearance.
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (byNumber) return desc ? sortNumber[a] > sortNumber[b] : sortNumber[a] < sortNumber[b];
        const std::string& x = members_[d][a].second;
        const std::string& y = members_[d][b].second;
        return desc ? x > y : x < y;
      });
    }
    rank[d].assign(order.size(), 0);
    for (size_t i = 0; i < order.size(); ++i) rank[d][order[i]] = static_cast<int>(i);
    std::vector<std::pair<std::string, std::string>> sorted;
    for (int m : order) sorted.push_back(members_[d][m]);
    members_[d] = std::move(sorted);
    // order gives the old number at each new place and remap is its inverse. Members b, a, c
    // sorted by name give the order 1, 0, 2, so a record of b changes from 0 to 1. From here on a
    // smaller number means an earlier place.
    std::vector<int> remap(order.size());
    for (size_t i = 0; i < order.size(); ++i) remap[order[i]] = static_cast<int>(i);
    for (int& m : memberOf[d]) m = remap[m];
  }

  // Page filters.
  std::vector<char> pass(n, 1);
  for (size_t d = 0; d < dimCount; ++d) {
    const PivotDimension& dim = config_.dimensions[d];
    if (dim.area != PivotArea::Page || dim.pageFilter.empty()) continue;
    std::vector<char> ok(members_[d].size());
    for (size_t m = 0; m < ok.size(); ++m) ok[m] = dim.pageFilter.count(members_[d][m].first) ? 1 : 0;
    for (size_t r = 0; r < n; ++r)
      if (!ok[memberOf[d][r]]) pass[r] = 0;
  }

  // Value sources: the measure columns and the number columns the formulas use.
  std::vector<int> sourceColumn;  // table column of each source
  // Gives each table column one source number, so a column used by a measure and by several
  // formulas is gathered once.
  auto sourceOf = [&](int tableColumn) {
    for (size_t i = 0; i < sourceColumn.size(); ++i)
      if (sourceColumn[i] == tableColumn) return static_cast<int>(i);
    sourceColumn.push_back(tableColumn);
    return static_cast<int>(sourceColumn.size() - 1);
  };
  // A plan has either a source of at least 0 or a parser. The calculation of the cells tells them
  // apart by the source.
  struct SummaryPlan {
    int source = -1;                                  // a measure
    std::unique_ptr<script::TbcParser> parser;        // a calculated summary
    std::vector<std::unique_ptr<script::TbcParser>> divisors;
    std::vector<std::pair<std::string, int>> vars;    // variable, source
  };
  // Each numeric column is declared before parsing, so formulas can use the columns by name. A
  // name the parser already knows is assigned and not created again. A parse error is passed on
  // with the name of the summary.
  auto numberParser = [&](const std::string& expression, const std::string& summary) {
    auto p = std::make_unique<script::TbcParser>();
    for (size_t c = 0; c < in.columns.size(); ++c)
      if (in.columns[c].numeric) {
        if (p->IsVariable(in.columns[c].name)) p->AssignVar(in.columns[c].name, 0);
        else p->CreateVar(in.columns[c].name, 0);
      }
    p->SetExpression(expression);
    try {
      p->Parse();
    } catch (const std::exception& e) {
      throw PivotError("Calculated summary '" + summary + "': " + e.what());
    }
    return p;
  };
  std::vector<SummaryPlan> plans(config_.summaries.size());
  for (size_t s = 0; s < config_.summaries.size(); ++s) {
    const PivotSummary& sum = config_.summaries[s];
    if (!sum.calculated()) {
      // Checked even when the measure shows nothing, while a hidden formula is not parsed at all
      // and cannot stop the build.
      const PivotColumn& c = column(sum.field, "Measure field");
      if (!c.numeric) throw PivotError("Measure field '" + sum.field + "' is not a number column");
      plans[s].source = sourceOf(in.find(sum.field));
      continue;
    }
    if (!sum.anyVisible()) continue;
    auto p = numberParser(sum.formula, sum.name);
    // Each divisor gets a parser of its own, to be tested with the same variable values as the
    // whole formula.
    for (const std::string& d : divisorTexts(sum.formula)) plans[s].divisors.push_back(numberParser(d, sum.name));
    // Only columns the formula really uses become variables, so an empty value in an unrelated
    // column does not empty the result.
    for (size_t c = 0; c < in.columns.size(); ++c)
      if (in.columns[c].numeric && p->IsVariableUsed(in.columns[c].name))
        plans[s].vars.emplace_back(in.columns[c].name, sourceOf(static_cast<int>(c)));
    plans[s].parser = std::move(p);
  }

  // The axis trees and their lines.
  Tree trees[2];
  std::vector<PivotLine>* lines[2] = {&rowLines_, &colLines_};
  std::vector<int> leaf[2];
  int rootSlot[2] = {0, 0};
  int slotCount[2] = {0, 0};
  // Index 0 is the row axis and 1 the column axis, matching both the cast to PivotArea and the
  // index into memberExpanded_.
  for (int a = 0; a < 2; ++a) {
    Tree& t = trees[a];
    t.dims = areaDimensions(static_cast<PivotArea>(a));
    leaf[a].assign(n, 0);
    for (size_t r = 0; r < n; ++r) {
      if (!pass[r]) continue;
      int node = 0;
      // Walks from the root to the node of the innermost dimension. An axis without dimensions
      // leaves each record at the root.
      for (int d : t.dims) node = t.child(node, memberOf[d][r]);
      leaf[a][r] = node;
    }
    for (auto& node : t.nodes) {
      if (node.children.empty()) continue;
      // The nodes arose in record order; sorting by member number puts siblings in the sort order
      // of their dimension.
      std::sort(node.children.begin(), node.children.end(),
                [&](int x, int y) { return t.nodes[x].member < t.nodes[y].member; });
    }
    lines[a]->clear();
    auto& ex = memberExpanded_[a];
    std::vector<std::string> captions, keys;
    // Adds the lines below a node depth first, with captions and keys holding the path to the
    // current node. Collapsed nodes end the descent, so their descendants get neither a line nor a
    // slot. No nodes are added here, which keeps the node reference valid.
    std::function<void(int)> emit = [&](int id) {
      Tree::Node& node = t.nodes[id];
      const bool isRoot = id == 0;
      // Judged by depth and not by actual children. If no record passes, the root still counts as
      // having children, and at most its total line appears.
      const bool hasChildren = node.depth < static_cast<int>(t.dims.size());
      bool expanded = isRoot;
      if (!isRoot && hasChildren) {
        // The setting of the single member comes before that of its dimension; without either the
        // member is collapsed.
        auto it = ex.find(keys);
        if (it != ex.end()) expanded = it->second;
        else {
          auto dit = dimensionExpanded_.find(t.dims[node.depth - 1]);
          expanded = dit != dimensionExpanded_.end() && dit->second;
        }
      }
      auto addLine = [&](bool total) {
        // The slot is the index the new line is about to get, so visible slots and line numbers
        // are the same.
        node.slot = static_cast<int>(lines[a]->size());
        PivotLine l;
        l.path = captions;
        l.keys = keys;
        l.total = total;
        l.expandable = !isRoot && hasChildren;
        l.expanded = expanded && !isRoot;
        lines[a]->push_back(std::move(l));
      };
      if (isRoot && !hasChildren) {  // an area without dimensions: one plain line
        addLine(false);
        return;
      }
      if (!hasChildren || !expanded) {
        addLine(false);
        return;
      }
      // The dimension directly beneath the node decides where its total stands. With neither First
      // nor Last an expanded inner node has no line and its slot stays -1.
      const TotalPlace place = config_.dimensions[t.dims[node.depth]].totals;
      if (place == TotalPlace::First) addLine(true);
      for (int c : node.children) {
        const auto& m = members_[t.dims[node.depth]][t.nodes[c].member];
        // Captions and keys grow and shrink together around the recursive call, so the next
        // sibling starts again from the parent's path.
        captions.push_back(m.second);
        keys.push_back(m.first);
        emit(c);
        captions.pop_back();
        keys.pop_back();
      }
      if (place == TotalPlace::Last) addLine(true);
    };
    emit(0);
    slotCount[a] = static_cast<int>(lines[a]->size());
    // Percentages need the grand total even when no line shows it. Its slot lies after the visible
    // ones, so line numbers do not shift and the result loops never reach it.
    if (t.nodes[0].slot < 0) t.nodes[0].slot = slotCount[a]++;  // the hidden grand total
    rootSlot[a] = t.nodes[0].slot;
  }

  // Values of every (row slot, column slot) cell, per source.
  const size_t sources = sourceColumn.size();
  const size_t R = slotCount[0], C = slotCount[1];
  // Laid out by cell and then by source. With three column slots and two sources, row slot 1 and
  // column slot 2 make cell 5, whose second source is at index 11.
  std::vector<std::vector<double>> values(R * C * sources);
  std::vector<int> records(R * C, 0);
  std::vector<int> rowSlots, colSlots;
  for (size_t r = 0; r < n; ++r) {
    if (!pass[r]) continue;
    for (int a = 0; a < 2; ++a) {
      std::vector<int>& out = a == 0 ? rowSlots : colSlots;
      out.clear();
      // A record counts for its leaf and each ancestor that has a slot. Under a collapsed member
      // the leaf has none, so the member's own line receives the value.
      for (int node = leaf[a][r]; node >= 0; node = trees[a].nodes[node].parent)
        if (trees[a].nodes[node].slot >= 0) out.push_back(trees[a].nodes[node].slot);
    }
    // Each row slot meets each column slot: two row slots and three column slots put one record
    // into six cells, totals included. Totals are thus computed from records and not from other
    // cells, as an average or a median requires.
    for (int rs : rowSlots)
      for (int cs : colSlots) {
        const size_t cell = static_cast<size_t>(rs) * C + cs;
        ++records[cell];
        for (size_t s = 0; s < sources; ++s) {
          const PivotColumn& col = in.columns[sourceColumn[s]];
          // Nulls are left out, so they do not count and do not pull down an average. The record
          // itself has been counted above.
          if (!col.nulls[r]) values[cell * sources + s].push_back(col.numbers[r]);
        }
      }
  }

  // The data items.
  items_.clear();
  // The order of these loops is the order of the data columns within a column line: by summary,
  // then function, then sub-function.
  for (size_t s = 0; s < config_.summaries.size(); ++s) {
    const PivotSummary& sum = config_.summaries[s];
    for (int f = 0; f < kFunctionCount; ++f)
      for (int k = 0; k < kSubFunctionCount; ++k) {
        if (!sum.visible[f][k]) continue;
        PivotDataItem it;
        it.summary = static_cast<int>(s);
        it.function = f;
        it.sub = k;
        it.caption = SummaryCaption(config_, sum, f, k);
        items_.push_back(std::move(it));
      }
  }

  // Function values per cell and (summary, function).
  std::map<std::pair<int, int>, std::vector<std::optional<double>>> base;
  // Only the median reorders the values it is given: the other functions read them in place.
  std::vector<double> scratch;
  auto apply = [&](int function, std::vector<double>& v) {
    if (function != fnMedian) return ApplyFunction(function, v);
    // The list belongs to a source that other summaries may share, so the median works on a copy
    // and leaves the record order intact.
    scratch = v;
    return ApplyFunction(function, scratch);
  };
  for (const PivotDataItem& it : items_) {
    auto key = std::make_pair(it.summary, it.function);
    // Sub-functions of the same summary and function share these base values, so they are computed
    // once.
    if (base.count(key)) continue;
    std::vector<std::optional<double>>& out = base[key];
    out.assign(R * C, std::nullopt);
    SummaryPlan& plan = plans[it.summary];
    for (size_t cell = 0; cell < R * C; ++cell) {
      // A cell without records stays empty, even for the count. Where records exist but all values
      // are null, the count is 0.
      if (!records[cell]) continue;
      if (plan.source >= 0) {
        out[cell] = apply(it.function, values[cell * sources + plan.source]);
        continue;
      }
      bool ok = true;
      // The function is applied to each variable first and the formula to the results. For A / B
      // with the records 10, 2 and 20, 8, the sum gives 30 / 10 = 3 and not 5 + 2.5. One variable
      // without a result leaves the cell empty.
      for (auto& [name, src] : plan.vars) {
        const std::optional<double> v = apply(it.function, values[cell * sources + src]);
        if (!v) {
          ok = false;
          break;
        }
        plan.parser->AssignVar(name, *v);
        for (auto& d : plan.divisors) d->AssignVar(name, *v);
      }
      if (!ok) continue;
      try {
        // Divisors are tested before the formula: with A = 30 and B = 0 the cell of A / B is left
        // empty.
        if (std::any_of(plan.divisors.begin(), plan.divisors.end(), [](auto& d) { return d->Evaluate() == 0; })) continue;
        const double v = static_cast<double>(plan.parser->Evaluate());
        // Infinite results and NaN are dropped, so they cannot enter ranks, percentages or running
        // sums.
        if (std::isfinite(v)) out[cell] = v;
      } catch (const script::EbcMathError&) {
        // a division by zero and the like leave the cell empty
      }
    }
  }

  // Sub-functions over the visible lines.
  const int rowsN = static_cast<int>(rowLines_.size()), colsN = static_cast<int>(colLines_.size());
  const int items = static_cast<int>(items_.size());
  cells_.assign(static_cast<size_t>(rowsN) * colsN * items, std::nullopt);
  for (int i = 0; i < items; ++i) {
    const PivotDataItem& it = items_[i];
    const auto& b = base[{it.summary, it.function}];
    // The stride is C, which may include the hidden grand total, and not colsN. That is how the
    // root slots can be read here as well.
    auto at = [&](int r, int c) { return b[static_cast<size_t>(r) * C + c]; };
    for (int r = 0; r < rowsN; ++r)
      for (int c = 0; c < colsN; ++c) {
        const std::optional<double> v = at(r, c);
        std::optional<double> out;
        const bool total = rowLines_[r].total || colLines_[c].total;
        switch (it.sub) {
          case sfValue: out = v; break;
          case sfRowRank:
          case sfColRank: {
            if (!v || total) break;
            // The rank is one more than the number of greater values, so equal values share it: 5,
            // 9, 9, 2 give 3, 1, 1, 4. Totals are neither ranked nor compared.
            int greater = 0;
            if (it.sub == sfRowRank) {
              for (int k = 0; k < colsN; ++k)
                if (!colLines_[k].total && at(r, k) && *at(r, k) > *v) ++greater;
            } else {
              for (int k = 0; k < rowsN; ++k)
                if (!rowLines_[k].total && at(k, c) && *at(k, c) > *v) ++greater;
            }
            out = greater + 1;
            break;
          }
          case sfRowPercent:
          case sfColPercent: {
            // The whole is the grand total of the row or column, shown or not: 30 of 120 gives 25.
            // Total lines get a percentage too, and a missing or zero whole leaves the cell empty.
            const std::optional<double> whole = it.sub == sfRowPercent ? at(r, rootSlot[1]) : at(rootSlot[0], c);
            if (v && whole && *whole != 0) out = *v / *whole * 100;
            break;
          }
          case sfPrevRowDiff:
          case sfPrevColDiff: {
            if (!v || total) break;
            const bool byRow = it.sub == sfPrevRowDiff;
            int k = (byRow ? r : c) - 1;
            while (k >= 0 && (byRow ? rowLines_[k].total : colLines_[k].total)) --k;
            if (k < 0) break;
            const std::optional<double> prev = byRow ? at(k, c) : at(r, k);
            // An empty predecessor counts as 0, so the difference is then the value itself. The
            // first plain line has no predecessor and stays empty.
            out = *v - prev.value_or(0);
            break;
          }
          case sfRowRunning:
          case sfColRunning: {
            if (total) break;
            const bool alongRow = it.sub == sfRowRunning;
            double run = 0;
            bool any = false;
            // Adds the plain lines up to and including this one. Values 5, empty, 3 give 5, 5, 8;
            // cells ahead of the first value stay empty.
            for (int k = 0; k <= (alongRow ? c : r); ++k) {
              if (alongRow ? colLines_[k].total : rowLines_[k].total) continue;
              const std::optional<double> x = alongRow ? at(r, k) : at(k, c);
              if (x) run += *x, any = true;
            }
            if (any) out = run;
            break;
          }
          default: break;
        }
        // The items of a column line lie side by side, the layout value() relies on. With three
        // column lines and two items, row 1, column 2, item 1 is at (3 + 2) * 2 + 1 = 11.
        cells_[(static_cast<size_t>(r) * colsN + c) * items + i] = out;
      }
  }
  active_ = true;
}

}  // namespace fis::app::pivot
