// TbcParser: parses an arithmetic and logical expression once into a tree of nodes and
// evaluates it as often as needed; variables are read through their storage, so a new value
// needs no re-parse. Values are extended-precision floats; truth is "not 0".
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BcNodes.h"

namespace fis::script {

constexpr int MAX_NAME_LEN = 255;

class EbcParserError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An arithmetic failure during evaluation (invalid operation, overflow, division by zero).
// Scripts see it as the math error class it names.
class EbcMathError : public std::runtime_error {
 public:
  EbcMathError(const char* scriptClass, const std::string& message)
      : std::runtime_error(message), scriptClass_(scriptClass) {}
  // "EInvalidOp", "EZeroDivide" or "EOverflow", each a descendant of "EMathError".
  const char* scriptClass() const { return scriptClass_; }

 private:
  const char* scriptClass_;
};

[[noreturn]] void raiseInvalidOp();
[[noreturn]] void raiseZeroDivide(const char* message = "Floating point division by zero");
[[noreturn]] void raiseOverflow(const char* message = "Floating point overflow");

// Names compare without regard to case.
struct BcNameLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

class TbcParser {
 public:
  TbcParser();
  ~TbcParser();
  TbcParser(const TbcParser&) = delete;
  TbcParser& operator=(const TbcParser&) = delete;

  const std::string& Expression() const { return expression_; }
  void SetExpression(const std::string& e);

  void Parse();
  BcFloat Evaluate();
  BcFloat Value() { return Evaluate(); }

  void CreateVar(const std::string& name, BcFloat value);
  void AssignVar(const std::string& name, BcFloat value);
  BcFloat GetVar(const std::string& name) const;
  BcFloat X() const { return GetVar("X"); }
  BcFloat Y() const { return GetVar("Y"); }
  void SetX(BcFloat v) { AssignVar("X", v); }
  void SetY(BcFloat v) { AssignVar("Y", v); }
  void DeleteVar(const std::string& name);
  void DeleteFunc(const std::string& name);
  void DeleteAllVars();
  void DeleteAllFuncs();
  void CreateDefaultFuncs();
  void CreateDefaultVars();
  void Randomize();
  void FreeParseTree();

  bool IsVariableUsed(const std::string& name);
  bool IsFunctionUsed(const std::string& name);
  bool IsVariable(const std::string& name) const;
  bool IsOneParamFunction(const std::string& name) const;
  bool IsTwoParamFunction(const std::string& name) const;
  bool IsNParamFunction(const std::string& name) const;
  bool IsFunction(const std::string& name) const;

  // Host only.
  void CreateOneParamFunc(const std::string& name, BcOneParamFunc f);
  void CreateTwoParamFunc(const std::string& name, BcTwoParamFunc f);
  void CreateNParamFunc(const std::string& name, BcNParamFunc f, int count);
  std::vector<std::string> GetFunctionNames() const;
  std::vector<std::string> GetVariableNames() const;

  bool needsParse() const { return reparse_; }
  BcFloat random01();  // the generator behind RND and RANDOM

 private:
  struct NFunc {
    BcNParamFunc fn;
    int count;
  };
  TNodePtr parseText(const std::string& s);
  TNodePtr tryTwoParam(const std::string& s, int p);
  // A run of operators of one level at the top of `s` (candidates at 1-based `positions`),
  // built from the left without one nesting level per operator.
  TNodePtr parseChain(const std::string& s, const std::vector<int>& positions);
  TNodePtr tryNParam(const std::string& s);
  // FunctionCall: the name and the argument text of "NAME(args)", or false.
  bool functionCall(const std::string& s, std::string& name, std::string& args) const;
  void checkName(const std::string& name, const char* kind) const;
  void markChanged();

  std::string expression_;
  int depth_ = 0;  // nesting of parseText while parsing
  bool reparse_ = true;
  TNodePtr root_;
  std::map<std::string, std::unique_ptr<BcFloat>, BcNameLess> vars_;
  std::map<std::string, std::unique_ptr<BcOneParamFunc>, BcNameLess> one_;
  std::map<std::string, std::unique_ptr<BcTwoParamFunc>, BcNameLess> two_;
  std::map<std::string, std::unique_ptr<NFunc>, BcNameLess> n_;
  uint64_t rng_;
};

}  // namespace fis::script
