/*
 * Turns expression text into a node tree and manages the variables and functions it may name.
 * Parse normalises the text, parseText splits it recursively at its loosest operator or function
 * call, and foldConstants shrinks the result before it becomes root_. Evaluate reuses that tree
 * until reparse_ is set or root_ is gone. Nodes point straight into the name maps, so whatever
 * removes an entry must drop the tree first, through markChanged.
 */
#include "BcParser.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "BcFunctions.h"
#include "Strings.h"

namespace fis::script {

namespace {

constexpr int kMaxNesting = 1000;

// Handles ASCII only, so the result does not depend on the locale.
char upperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
std::string upper(const std::string& s) {
  std::string o(s);
  for (char& c : o) c = upperChar(c);
  return o;
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Accepts capitals only: callers pass text already raised by Parse or by upper.
bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || c == '_'; }
// Later characters of a name: also digits and ":;<=>?@".
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '@'); }

// A lower level binds more loosely, and 0 means no operator. As '!' is looser than '=', !A=B reads
// as !(A=B); as '-' is looser than '^', -2^2 is -4.
int operatorLevel(char c) {
  switch (c) {
    case '|': return 1;
    case '&': return 2;
    case '!': return 3;
    case '=': return 4;
    case '<': case '>': return 5;
    case '+': case '-': return 7;
    case '*': case '/': case '%': return 9;
    case '^': return 12;
    default: return 0;
  }
}

bool balanced(const std::string& s) {
  int depth = 0;
  for (char c : s) {
    // Stopping at a negative depth rejects ")(", whose total is 0.
    if (c == '(') ++depth;
    else if (c == ')' && --depth < 0) return false;
  }
  return depth == 0;
}

// The text inside the most outer bracket pairs that is still balanced on its own, or the text
// itself. Linear: prefix depths show at once whether each inner text is balanced.
std::string withoutOuterBrackets(const std::string& in) {
  const size_t n = in.size();
  // Counts the bracket pairs that could be peeled from both ends, leaving at least one character
  // inside, so "()" stays as it is.
  size_t pairs = 0;
  while (n > 2 * pairs + 2 && in[pairs] == '(' && in[n - 1 - pairs] == ')') ++pairs;
  if (pairs == 0) return in;
  std::vector<int> depth(n + 1, 0);
  for (size_t i = 0; i < n; ++i) depth[i + 1] = depth[i] + (in[i] == '(') - (in[i] == ')');
  // The text inside k pairs is balanced when depth never drops below k within it and is k at its end.
  int low = depth[pairs];
  for (size_t j = pairs; j <= n - pairs; ++j) low = std::min(low, depth[j]);
  // Goes from the most pairs to the fewest, widening the range of low by one position at each end.
  // For "((A)+(B))" two pairs fail because depth falls to 1 in the middle, but one pair holds and
  // gives "(A)+(B)".
  for (size_t k = pairs; k >= 1; --k) {
    low = std::min({low, depth[k], depth[n - k]});
    if (depth[n - k] == static_cast<int>(k) && low >= static_cast<int>(k)) return in.substr(k, n - 2 * k);
  }
  return in;
}

// A decimal number that is the whole text; "05" is not one.
bool parseNumber(const std::string& s, BcFloat& out) {
  size_t i = 0, n = s.size();
  // The sign is part of the literal, so "-5" becomes one constant and not a minus node.
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  size_t d = i;
  while (i < n && isDigit(s[i])) ++i;
  // A digit is required before the point, so ".5" is not a number.
  if (i == d) return false;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && isDigit(s[i])) ++i;
  }
  if (i < n && s[i] == 'E') {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t e = i;
    while (i < n && isDigit(s[i])) ++i;
    if (i == e) return false;
  }
  if (i != n) return false;
  if (s.size() > 1 && s[0] == '0' && s[1] != '.') return false;
  // strtold takes its decimal point from the current C locale, while the scan above accepts only
  // '.'.
  text::CNumericLocale c;
  out = std::strtold(s.c_str(), nullptr);
  // Values travel on as doubles: a number beyond their range is an overflow.
  if (!std::isfinite(out) || std::fabs(out) > std::numeric_limits<double>::max()) raiseOverflow();
  return true;
}

// The position (1-based) of the loosest, rightmost operator at depth 0, or 0. `sameLevel`
// receives the positions of every candidate of the chosen operator's level, in order.
int findOperator(const std::string& s, std::vector<int>* sameLevel = nullptr) {
  std::vector<std::pair<int, int>> candidates;  // position, level
  // run counts operator characters standing side by side. The starting level 13 lies above the
  // highest real level, 12, so the first candidate is taken.
  int depth = 0, run = 0, chosen = 0, chosenLevel = 13;
  for (size_t i = 0; i < s.size(); ++i) {
    // Three operators in a row give no split at all; "<=", ">=" and "<>" count as one.
    if (run > 2) return 0;
    char c = s[i];
    if (c == '(' || c == ')') {
      depth += c == '(' ? 1 : -1;
      run = 0;
      continue;
    }
    int level = operatorLevel(c);
    bool exponent = false;
    // Tells the exponent of a number from a name that ends in a digit and E. In "2E-3" the E
    // counts toward the run, so the '-' after it is no candidate; in "X2E-3" the digits belong to
    // a name, and '-' subtracts.
    if (c == 'E' && i > 0 && isDigit(s[i - 1])) {
      size_t j = i;
      while (j > 0 && (isDigit(s[j - 1]) || s[j - 1] == '.')) --j;
      exponent = j == 0 ? isDigit(s[0]) : !(isLetter(s[j - 1]) || s[j - 1] == '_');
    }
    if (level == 0 && !exponent) {
      run = 0;
      continue;
    }
    // Only the first operator of a run may split the text: in "A*-B" the '-' stays with the right
    // operand as its sign.
    if (level && depth == 0 && run == 0) {
      if (sameLevel) candidates.emplace_back(static_cast<int>(i) + 1, level);
      // Taking equal levels too lets the rightmost win, so A-B-C splits into (A-B) and C.
      if (level <= chosenLevel) {
        chosen = static_cast<int>(i) + 1;
        chosenLevel = level;
      }
    }
    bool pairSecond = i > 0 && ((c == '=' && (s[i - 1] == '<' || s[i - 1] == '>')) || (c == '>' && s[i - 1] == '<'));
    if (!pairSecond) ++run;
  }
  if (sameLevel && run <= 2)
    for (const auto& [pos, level] : candidates)
      if (level == chosenLevel) sameLevel->push_back(pos);
  return chosen;
}

// Splits an argument text at commas outside inner parentheses.
std::vector<std::string> splitArgs(const std::string& s) {
  std::vector<std::string> out;
  int depth = 0;
  std::string cur;
  for (char c : s) {
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    if (c == ',' && depth == 0) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The last piece is added even when empty, so a trailing comma yields an empty argument, which
  // parseText refuses.
  out.push_back(cur);
  return out;
}

}  // namespace

bool BcNameLess::operator()(const std::string& a, const std::string& b) const {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char x = upperChar(a[i]), y = upperChar(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  // With equal beginnings the shorter name sorts first, and names differing only in case are the
  // same map key.
  return a.size() < b.size();
}

// The fixed seed gives each new parser the same random sequence until Randomize is called.
TbcParser::TbcParser() : rng_(0x853C49E6748FEA9BULL) {
  CreateDefaultFuncs();
  CreateDefaultVars();
  reparse_ = true;
}

TbcParser::~TbcParser() = default;

void TbcParser::SetExpression(const std::string& e) {
  expression_ = e;
  // The text is not checked here; errors surface at the next Parse or Evaluate.
  reparse_ = true;
}

void TbcParser::markChanged() {
  // The tree goes at once, not at the next parse, because its nodes may point to a map entry about
  // to be erased.
  root_.reset();
  reparse_ = true;
}

void TbcParser::FreeParseTree() { markChanged(); }

void TbcParser::Parse() {
  root_.reset();
  if (expression_.empty()) throw EbcParserError("Expression is empty.");
  std::string w;
  w.reserve(expression_.size());
  for (char c : expression_) {
    // Blanks vanish even inside numbers, so "1 0" reads as 10. An expression of blanks alone
    // passes the test above and ends as a syntax error.
    if (c == ' ') continue;
    // All bracket kinds become round ones, so "[X)" counts as a matched pair.
    if (c == '[' || c == '{') c = '(';
    else if (c == ']' || c == '}') c = ')';
    w += upperChar(c);
  }
  depth_ = 0;
  TNodePtr tree = parseText(w);
  if (!tree) throw EbcParserError("Syntax error in expression " + expression_);
  // Constant parts are computed here, so Parse itself can throw EbcMathError, as for "LN(0)".
  // root_ is set only afterwards; on a failure it stays null and the next Evaluate parses again.
  foldConstants(tree);
  root_ = std::move(tree);
  reparse_ = false;
}

BcFloat TbcParser::Evaluate() {
  if (reparse_ || !root_) Parse();
  return root_->GetValue();
}

TNodePtr TbcParser::parseText(const std::string& input) {
  // Every operator, sign and argument is one level deeper; a text nested past the limit would
  // exhaust the stack in parsing, evaluating and freeing the tree.
  if (depth_ >= kMaxNesting) throw EbcParserError("Expression " + expression_ + " is nested too deeply.");
  // The destructor restores the depth on every return and throw, so sibling operands start from
  // the same level.
  struct Level {
    int& d;
    explicit Level(int& depth) : d(depth) { ++d; }
    ~Level() { --d; }
  } level(depth_);
  // All outer brackets go in one step, so "(((X)))" costs one nesting level. From here on, null
  // means that the text does not parse, and callers pass it up.
  std::string s = withoutOuterBrackets(input);
  if (!balanced(s) || s.empty()) return nullptr;
  BcFloat number;
  if (parseNumber(s, number)) return std::make_unique<TBasicNode>(number);
  // Variables come before operators because a name may hold '<', '=' or '>': once a variable "A=B"
  // exists, that text reads it instead of comparing A with B.
  if (auto it = vars_.find(s); it != vars_.end()) return std::make_unique<TVarNode>(it->second.get());
  std::vector<int> sameLevel;
  int p = findOperator(s, &sameLevel);
  // An operator at position 1 is a sign of the first operand.
  if (!sameLevel.empty() && sameLevel.front() == 1) sameLevel.erase(sameLevel.begin());
  // Two or more operators of the loosest level become one chain node; a single one goes to
  // tryTwoParam.
  if (p > 1 && sameLevel.size() > 1) return parseChain(s, sameLevel);
  // A sign applies to the whole rest of the text. The first character is tested even when p is 0,
  // because the run of three in "---X" makes findOperator give up; the signs then come off one per
  // call.
  if (p <= 1) {
    if (s[0] == '!' || s[0] == '+' || s[0] == '-') {
      const BcOperators& ops = bcOperators();
      const BcOneParamFunc* f = s[0] == '!' ? &ops.notOp : (s[0] == '+' ? &ops.plus : &ops.minus);
      TNodePtr operand = parseText(s.substr(1));
      if (!operand) return nullptr;
      return std::make_unique<TOneParamNode>(f, std::move(operand));
    }
    if (p == 0) {
      std::string name, args;
      if (functionCall(s, name, args)) {
        if (auto it = one_.find(name); it != one_.end()) {
          TNodePtr operand = parseText(args);
          if (!operand) return nullptr;
          return std::make_unique<TOneParamNode>(it->second.get(), std::move(operand));
        }
      }
    }
  }
  if (TNodePtr two = tryTwoParam(s, p)) return two;
  // A text with an operator at its top level cannot be a single function call.
  if (p > 0) return nullptr;
  return tryNParam(s);
}

namespace {

// The two-operand operator at 0-based `at` of `s` and its length; null where none may stand.
const BcTwoParamFunc* twoParamOperator(const std::string& s, size_t at, size_t& len) {
  char c = s[at];
  // '!' has no two-operand form, and an operator in the last position has no right operand.
  if (c == '!' || at + 1 >= s.size()) return nullptr;
  const BcOperators& ops = bcOperators();
  len = 1;
  char next = s[at + 1];
  switch (c) {
    case '|': return &ops.orOp;
    case '&': return &ops.andOp;
    case '=': return &ops.eq;
    case '<':
      // The comma expression sets the length to 2 and returns the pointer; callers skip that many
      // characters to reach the right operand.
      if (next == '>') return len = 2, &ops.ne;
      if (next == '=') return len = 2, &ops.le;
      return &ops.lt;
    case '>':
      if (next == '=') return len = 2, &ops.ge;
      return &ops.gt;
    case '+': return &ops.add;
    case '-': return &ops.sub;
    case '*': return &ops.mul;
    case '/': return &ops.div;
    case '%': return &ops.quot;
    case '^': return &ops.power;
    default: return nullptr;
  }
}

// A left operand this short is read as a whole text: it may be a variable whose name holds
// operator characters.
constexpr size_t kShortOperand = MAX_NAME_LEN + 1;

}  // namespace

// Serves two forms: with p > 0 it splits at the operator there, otherwise it reads "NAME(A,B)" for
// a name in two_.
TNodePtr TbcParser::tryTwoParam(const std::string& s, int p) {
  if (p > 0) {
    size_t at = static_cast<size_t>(p - 1);
    size_t len = 1;
    const BcTwoParamFunc* f = twoParamOperator(s, at, len);
    if (!f) return nullptr;
    char c = s[at];
    std::string left = s.substr(0, at), right = s.substr(at + len);
    if ((c == '<' || c == '>') && (left.empty() || right.empty())) return nullptr;
    TNodePtr a = parseText(left);
    if (!a) return nullptr;
    TNodePtr b = parseText(right);
    if (!b) return nullptr;
    return std::make_unique<TTwoParamNode>(f, std::move(a), std::move(b));
  }
  std::string name, args;
  if (!functionCall(s, name, args)) return nullptr;
  auto it = two_.find(name);
  if (it == two_.end()) return nullptr;
  // The last comma outside inner brackets divides the arguments. "MIN(1,2,3)" thus has "1,2" as
  // its first argument, which does not parse.
  int depth = 0;
  size_t comma = std::string::npos;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == '(') ++depth;
    else if (args[i] == ')') --depth;
    else if (args[i] == ',' && depth == 0) comma = i;
  }
  if (comma == std::string::npos) return nullptr;
  TNodePtr a = parseText(args.substr(0, comma));
  if (!a) return nullptr;
  TNodePtr b = parseText(args.substr(comma + 1));
  if (!b) return nullptr;
  return std::make_unique<TTwoParamNode>(it->second.get(), std::move(a), std::move(b));
}

TNodePtr TbcParser::parseChain(const std::string& s, const std::vector<int>& positions) {
  // The first operand: the text before the first operator past the short left part.
  size_t m = 0;
  while (m + 1 < positions.size() && static_cast<size_t>(positions[m + 1] - 1) <= kShortOperand) ++m;
  // For "A+B+C" the positions are 2 and 4. Only 3 characters precede the second operator, so m is
  // 1 and the first operand is "A+B", which parseText tries as a name before splitting it. The
  // length limit keeps this recursion to about 128 operators; the rest are added in the loop.
  std::string first = s.substr(0, static_cast<size_t>(positions[m] - 1));
  TNodePtr head = parseText(first);
  if (!head) return nullptr;
  auto chain = std::make_unique<TChainNode>(std::move(head));
  for (size_t i = m; i < positions.size(); ++i) {
    size_t at = static_cast<size_t>(positions[i] - 1), len = 1;
    const BcTwoParamFunc* f = twoParamOperator(s, at, len);
    if (!f) return nullptr;
    size_t end = i + 1 < positions.size() ? static_cast<size_t>(positions[i + 1] - 1) : s.size();
    // Catches an operator with nothing after it, such as the final "<>" in "A<B<>".
    if (end <= at + len) return nullptr;
    TNodePtr operand = parseText(s.substr(at + len, end - at - len));
    if (!operand) return nullptr;
    chain->add(f, std::move(operand));
  }
  return chain;
}

TNodePtr TbcParser::tryNParam(const std::string& s) {
  std::string name, args;
  if (!functionCall(s, name, args)) return nullptr;
  auto it = n_.find(name);
  // Functions with a count of 2 or less are not called through this path.
  if (it == n_.end() || it->second->count <= 2) return nullptr;
  std::vector<std::string> parts = splitArgs(args);
  size_t count = static_cast<size_t>(it->second->count);
  // Too few arguments fail here. Surplus ones are joined to the last, so "IF(A,B,C,D)" gets "C,D"
  // as its third argument, which then fails to parse.
  if (parts.size() < count) return nullptr;
  // The text after the (count - 1)-th comma is the last argument.
  for (size_t i = count; i < parts.size(); ++i) parts[count - 1] += "," + parts[i];
  parts.resize(count);
  std::vector<TNodePtr> children;
  for (const auto& part : parts) {
    TNodePtr c = parseText(part);
    if (!c) return nullptr;
    children.push_back(std::move(c));
  }
  // The function lives in a heap block owned by the map entry, so its address holds while other
  // names are added.
  return std::make_unique<TNParamNode>(&it->second->fn, std::move(children));
}

bool TbcParser::functionCall(const std::string& s, std::string& name, std::string& args) const {
  if (s.empty() || s.back() != ')' || !isNameStart(s[0])) return false;
  size_t i = 1;
  while (i < s.size() && isNameChar(s[i])) ++i;
  // An overlong name throws at once, where other mismatches return false and let the caller try
  // another form.
  if (i > static_cast<size_t>(MAX_NAME_LEN))
    throw EbcParserError("Function name in " + s + " is too long. Maximum possible name length is 255.");
  // Also refuses an empty argument list: in "F()" i is 1 and i + 2 reaches the size 3.
  if (i >= s.size() || s[i] != '(' || i + 2 >= s.size()) return false;
  name = s.substr(0, i);
  // Takes everything up to the final bracket, so "F(A)G(B)" yields "A)G(B", which parseText
  // rejects as unbalanced.
  args = s.substr(i + 1, s.size() - i - 2);
  return true;
}

void TbcParser::checkName(const std::string& name, const char* kind) const {
  if (name.size() >= 256) throw EbcParserError(name + " is too long. Maximum variable or function name length is 255.");
  // Raised to capitals first because the character tests know no small letters; the map keeps the
  // name as the caller spelled it.
  std::string u = upper(name);
  bool ok = !u.empty() && isNameStart(u[0]);
  for (char c : u) ok = ok && isNameChar(c);
  if (!ok) throw EbcParserError(name + " is not a valid " + kind + " name.");
}

void TbcParser::CreateVar(const std::string& name, BcFloat value) {
  // An existing variable is overwritten in its storage, so the tree stays valid and reads the new
  // value.
  if (auto it = vars_.find(name); it != vars_.end()) {
    *it->second = value;
    return;
  }
  checkName(name, "variable");
  vars_.emplace(name, std::make_unique<BcFloat>(value));
  // A new name can change how the same text reads, so it must be parsed again.
  reparse_ = true;
}

void TbcParser::AssignVar(const std::string& name, BcFloat value) {
  if (auto it = vars_.find(name); it != vars_.end()) *it->second = value;
  else CreateVar(name, value);
}

BcFloat TbcParser::GetVar(const std::string& name) const {
  auto it = vars_.find(name);
  if (it == vars_.end()) throw EbcParserError("Variable " + name + " is not found.");
  return *it->second;
}

void TbcParser::DeleteVar(const std::string& name) {
  auto it = vars_.find(name);
  if (it == vars_.end()) return;
  // Must come before the erase, which frees the storage that variable nodes point to.
  markChanged();
  vars_.erase(it);
}

void TbcParser::DeleteFunc(const std::string& name) {
  bool found = one_.count(name) || two_.count(name) || n_.count(name);
  if (!found) return;
  markChanged();
  one_.erase(name);
  two_.erase(name);
  n_.erase(name);
}

void TbcParser::DeleteAllVars() {
  markChanged();
  vars_.clear();
}

void TbcParser::DeleteAllFuncs() {
  // Operators keep working, as they live in the shared table and not in these maps.
  markChanged();
  one_.clear();
  two_.clear();
  n_.clear();
}

void TbcParser::CreateDefaultFuncs() { addDefaultFunctions(*this); }

// On a later call this resets existing PI, X and Y to these values.
void TbcParser::CreateDefaultVars() {
  CreateVar("PI", std::numbers::pi_v<long double>);
  CreateVar("X", 0);
  CreateVar("Y", 0);
}

void TbcParser::Randomize() {
  rng_ = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^ 0x9E3779B97F4A7C15ULL;
}

BcFloat TbcParser::random01() {
  // splitmix64
  uint64_t z = (rng_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  // The shift keeps 53 bits, so dividing by 2^53 gives a value from 0 up to 1 - 2^-53, and 1 is
  // not reached.
  return static_cast<BcFloat>(z >> 11) / static_cast<BcFloat>(1ULL << 53);
}

bool TbcParser::IsVariableUsed(const std::string& name) {
  auto it = vars_.find(name);
  // An unknown name answers false without parsing; a known one may trigger Parse and its errors.
  // Variable nodes are not constants, so folding does not remove them from the search.
  if (it == vars_.end()) return false;
  if (reparse_ || !root_) Parse();
  return root_->IsUsed(BcUseKey{it->second.get(), nullptr});
}

bool TbcParser::IsFunctionUsed(const std::string& name) {
  if (reparse_ || !root_) Parse();
  // The address of the stored function object is the key, the same pointer parseText put in the
  // node.
  if (auto it = one_.find(name); it != one_.end()) return root_->IsUsed(BcUseKey{nullptr, it->second.get()});
  if (auto it = two_.find(name); it != two_.end()) return root_->IsUsed(BcUseKey{nullptr, it->second.get()});
  return false;
}

bool TbcParser::IsVariable(const std::string& name) const { return vars_.count(name) > 0; }
bool TbcParser::IsOneParamFunction(const std::string& name) const { return one_.count(name) > 0; }
bool TbcParser::IsTwoParamFunction(const std::string& name) const { return two_.count(name) > 0; }
bool TbcParser::IsNParamFunction(const std::string& name) const { return n_.count(name) > 0; }
bool TbcParser::IsFunction(const std::string& name) const {
  return IsOneParamFunction(name) || IsTwoParamFunction(name) || IsNParamFunction(name);
}

void TbcParser::CreateOneParamFunc(const std::string& name, BcOneParamFunc f) {
  checkName(name, "function");
  if (one_.count(name) || two_.count(name)) throw EbcParserError("Function " + name + " already exists.");
  one_.emplace(name, std::make_unique<BcOneParamFunc>(std::move(f)));
  // The tree is dropped because the expression may now parse differently; a refused name throws
  // earlier and leaves everything unchanged.
  markChanged();
}

void TbcParser::CreateTwoParamFunc(const std::string& name, BcTwoParamFunc f) {
  checkName(name, "function");
  if (one_.count(name) || two_.count(name)) throw EbcParserError("Function " + name + " already exists.");
  two_.emplace(name, std::make_unique<BcTwoParamFunc>(std::move(f)));
  markChanged();
}

void TbcParser::CreateNParamFunc(const std::string& name, BcNParamFunc f, int count) {
  checkName(name, "function");
  if (IsFunction(name)) throw EbcParserError("Function " + name + " already exists.");
  n_.emplace(name, std::make_unique<NFunc>(NFunc{std::move(f), count}));
  markChanged();
}

std::vector<std::string> TbcParser::GetFunctionNames() const {
  // Names come group by group, sorted within each map without regard to case.
  std::vector<std::string> out;
  for (const auto& [k, v] : one_) out.push_back(k);
  for (const auto& [k, v] : two_) out.push_back(k);
  for (const auto& [k, v] : n_) out.push_back(k);
  return out;
}

std::vector<std::string> TbcParser::GetVariableNames() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : vars_) out.push_back(k);
  return out;
}

}  // namespace fis::script
