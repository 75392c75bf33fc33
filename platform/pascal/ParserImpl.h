// The parser's class, shared by the files that define its parts: Parser.cpp (program
// structure, routines, statements), ParserTypes.cpp (declared types and typed constants) and
// ParserExpr.cpp (expressions and designators).
#pragma once

#include <algorithm>
#include <atomic>
#include <new>
#include <unordered_map>

#include "Exceptions.h"
#include "Lexer.h"
#include "Ordinals.h"
#include "Parser.h"
#include "ScriptError.h"

namespace fis::pascal::parsing {

using com::asciiLower;

// Names of the built-in types, with the ranges of the ordinal ones.
struct TypeNameRow {
  const char* name;
  SType st;
  OrdKind ord = OrdKind::None;
  int64_t lo = 0, hi = -1;
};
const TypeNameRow kTypeNames[] = {
    {"Integer", SType::Integer, OrdKind::Integer, INT32_MIN, INT32_MAX},
    {"LongInt", SType::Integer, OrdKind::Integer, INT32_MIN, INT32_MAX},
    {"Cardinal", SType::Int64, OrdKind::Integer, 0, UINT32_MAX},
    {"LongWord", SType::Int64, OrdKind::Integer, 0, UINT32_MAX},
    {"SmallInt", SType::Integer, OrdKind::Integer, INT16_MIN, INT16_MAX},
    {"ShortInt", SType::Integer, OrdKind::Integer, INT8_MIN, INT8_MAX},
    {"Byte", SType::Integer, OrdKind::Integer, 0, UINT8_MAX},
    {"Word", SType::Integer, OrdKind::Integer, 0, UINT16_MAX},
    {"Int64", SType::Int64, OrdKind::Integer, INT64_MIN, INT64_MAX},
    {"UInt64", SType::Int64, OrdKind::Integer, 0, INT64_MAX},
    {"NativeInt", SType::Int64, OrdKind::Integer, INT64_MIN, INT64_MAX},
    {"Double", SType::Float},      {"Single", SType::Float},      {"Extended", SType::Float},
    {"Real", SType::Float},        {"Comp", SType::Float},        {"Currency", SType::Currency},
    {"string", SType::String},     {"AnsiString", SType::String}, {"WideString", SType::String},
    {"UnicodeString", SType::String}, {"ShortString", SType::String},
    {"Char", SType::String, OrdKind::Char, 0, 255},
    {"AnsiChar", SType::String, OrdKind::Char, 0, 255},
    {"WideChar", SType::String, OrdKind::Char, 0, 65535},
    {"PChar", SType::String},
    {"Boolean", SType::Boolean, OrdKind::Boolean, 0, 1},
    {"ByteBool", SType::Boolean, OrdKind::Boolean, 0, 1},
    {"WordBool", SType::Boolean, OrdKind::Boolean, 0, 1},
    {"LongBool", SType::Boolean, OrdKind::Boolean, 0, 1},
    {"Variant", SType::Variant},   {"OleVariant", SType::Variant}, {"TDateTime", SType::Date},
    {"TDate", SType::Date},        {"TTime", SType::Date},         {"TObject", SType::Object},
    {"IDispatch", SType::Object},  {"IUnknown", SType::Object},
};

// The most items one variable of a static array or record type may hold.
constexpr int64_t kMaxStaticItems = 10000000;

// Items a value of type t holds (static arrays and records count their parts).
inline int64_t itemCount(const TypeDesc* t) {
  if (!t) return 1;
  if (t->st == SType::Array && !t->dynamic) {
    int64_t n = static_cast<int64_t>(t->high) - t->low + 1;
    int64_t each = itemCount(t->elem.get());
    return n > kMaxStaticItems / (each ? each : 1) ? kMaxStaticItems + 1 : n * each;
  }
  if (t->st == SType::Record) {
    int64_t sum = 1;
    for (const auto& f : t->fields) sum += itemCount(f.type.get());
    return sum;
  }
  return 1;
}

constexpr int kMaxNesting = 256;

struct Sym {
  enum class K { Var, Const, Routine, HostFn, HostVar, Class, Type, Unit } k = K::Var;
  int level = 0;  // Var: 0 global, else the routine level owning the slot
  int index = -1;
  bool ref = false;
  int field = -1;  // a field of the record a `with` holds by reference (index is the reference)
  bool isInt = false;  // an unboxed Integer or Int64 slot
  TypeP type;      // Var: the declared type; Const: the enumeration of an enumeration's value
  Variant value;
  SType constType = SType::Variant;
  Routine* routine = nullptr;
  const HostFunction* fn = nullptr;
  const HostVariable* hostVar = nullptr;
  const ClassInfo* cls = nullptr;
  const Library* unit = nullptr;
};

struct Scope {
  std::unordered_map<std::string, Sym> names;
  Routine* routine = nullptr;  // null: the main program
  int level = 0;
  bool isWith = false;
  int withLevel = 0, withIndex = -1;  // the hidden slot of a with-object
};

inline SType arithType(BinOp op, SType a, SType b) {
  if (a == SType::Variant || b == SType::Variant) return SType::Variant;
  if (op == BinOp::Divide) return SType::Float;
  if (op == BinOp::IntDiv || op == BinOp::Mod || op == BinOp::Shl || op == BinOp::Shr)
    return (a == SType::Int64 || b == SType::Int64) ? SType::Int64 : SType::Integer;
  if (op == BinOp::Add && a == SType::String && b == SType::String) return SType::String;
  if (a == SType::Integer && b == SType::Integer) return SType::Integer;
  if (isOrdinalType(a) && isOrdinalType(b)) return SType::Int64;
  if (a == SType::Date || b == SType::Date) return SType::Date;
  if (isNumericType(a) && isNumericType(b)) return SType::Float;
  return SType::Variant;
}

class Parser {
 public:
  Parser(std::string_view source, const std::vector<VisibleLibrary>& libs) : libs_(libs) {
    toks_ = Lexer::tokenize(source);
    cancel_.store(false);
    dummyInterp_.cancel = &cancel_;
    dummyFrame_.in = &dummyInterp_;
    for (const auto& row : kTypeNames) {
      auto t = std::make_shared<TypeDesc>(*TypeDesc::of(row.st));
      t->name = row.name;
      t->ord = row.ord;
      t->ordLow = row.lo;
      t->ordHigh = row.hi;
      builtinTypes_[asciiLower(row.name)] = t;
    }
    for (const auto& v : libs_)
      if (v.always) visible_.push_back(v.lib.get());
  }

  // Every failure while reading a script is a syntax error at the token being read: a
  // conversion or range fault in a constant expression never leaves the parser as anything else.
  std::unique_ptr<Program> run() {
    try {
      return parseAll();
    } catch (const ScriptError&) {
      throw;
    } catch (const std::bad_alloc&) {
      fail(peek().pos, "Out of memory");
    } catch (const std::exception& e) {
      fail(peek().pos, e.what());
    } catch (...) {
      fail(peek().pos, "Internal error while reading the script");
    }
  }

 private:
  std::unique_ptr<Program> parseAll() {
    prog_ = std::make_unique<Program>();
    prog_->main = std::make_unique<BlockStmt>();
    scopes_.push_back(Scope{});
    parseMain();
    resolvePending();
    for (auto& r : prog_->routines)
      if (!r->defined) fail(r->pos, "Forward declaration not solved: '" + r->name + "'");
    prog_->numGlobals = numGlobals_;
    return std::move(prog_);
  }

  std::vector<Token> toks_;
  size_t p_ = 0;
  const std::vector<VisibleLibrary>& libs_;
  std::vector<const Library*> visible_;  // always-visible and used libraries, searched last first
  std::unordered_map<std::string, TypeP> builtinTypes_;
  std::vector<Scope> scopes_;
  std::unique_ptr<Program> prog_;
  int numGlobals_ = 0;
  int loopDepth_ = 0;
  int handlerDepth_ = 0;
  int nesting_ = 0;
  std::vector<PendingCallExpr*> pending_;
  std::vector<Routine*> routineStack_;
  std::atomic<bool> cancel_;
  Interp dummyInterp_;
  Frame dummyFrame_;

  // --- tokens ---------------------------------------------------------------------------------
  const Token& peek(size_t ahead = 0) const {
    size_t i = p_ + ahead;
    return i < toks_.size() ? toks_[i] : toks_.back();
  }
  bool at(Tok k) const { return peek().kind == k; }
  bool atIdent(const char* text) const { return at(Tok::Ident) && com::sameTextAscii(peek().text, text); }
  const Token& next() {
    const Token& t = peek();
    if (p_ < toks_.size() - 1) ++p_;
    return t;
  }
  bool accept(Tok k) {
    if (!at(k)) return false;
    next();
    return true;
  }
  [[noreturn]] void fail(SourcePos pos, const std::string& msg) {
    throw ScriptError(ScriptError::Kind::Syntax, msg, pos);
  }
  [[noreturn]] void expected(const std::string& what) {
    const Token& t = peek();
    std::string found = t.kind == Tok::Ident ? "identifier '" + t.text + "'" : tokenName(t.kind);
    fail(t.pos, what + " expected but " + found + " found");
  }
  const Token& expect(Tok k) {
    if (!at(k)) expected(tokenName(k));
    return next();
  }
  // a, b, c: names with where each stands.
  using NameList = std::vector<std::pair<std::string, SourcePos>>;
  NameList parseNameList() {
    NameList names;
    do {
      SourcePos pos = peek().pos;
      names.emplace_back(expectIdent(), pos);
    } while (accept(Tok::Comma));
    return names;
  }

  std::string expectIdent() {
    if (!at(Tok::Ident)) expected("identifier");
    return next().text;
  }

  struct NestGuard {
    Parser& p;
    explicit NestGuard(Parser& ps) : p(ps) {
      if (++p.nesting_ > kMaxNesting) p.fail(p.peek().pos, "Expression or statement nested too deeply");
    }
    ~NestGuard() { --p.nesting_; }
  };

  // --- scopes and slots -----------------------------------------------------------------------
  Scope& scope() { return scopes_.back(); }
  int level() const { return scopes_.back().level; }
  Routine* routine() const { return scopes_.back().routine; }

  void declare(const std::string& name, Sym s, SourcePos pos) {
    auto& names = scope().names;
    std::string key = asciiLower(name);
    if (names.count(key)) fail(pos, "Identifier redeclared: '" + name + "'");
    names.emplace(std::move(key), std::move(s));
  }

  static bool unboxed(const TypeP& t) { return t && (t->st == SType::Integer || t->st == SType::Int64); }

  // A new slot of the current routine (or a global) with the declared type's initial value.
  // Integer and Int64 variables get an unboxed slot (which starts at 0).
  Sym newVar(TypeP type) {
    Sym s;
    s.k = Sym::K::Var;
    s.type = type && type->st != SType::Variant ? type : nullptr;
    s.level = level();
    if (unboxed(s.type)) {
      s.isInt = true;
      s.index = routine() ? routine()->numInts++ : prog_->numGlobalInts++;
      return s;
    }
    Variant init = defaultValue(s.type.get());
    if (Routine* r = routine()) {
      s.index = r->numLocals++;
      if (!init.isEmpty()) r->inits.emplace_back(s.index, init);
    } else {
      s.index = numGlobals_++;
      if (!init.isEmpty()) prog_->globalInits.emplace_back(s.index, init);
    }
    return s;
  }

  ExprP varExpr(const Sym& s, SourcePos pos) {
    std::unique_ptr<VarExprBase> e;
    int hops = level() - s.level;
    if (s.isInt && s.level == 0) e = std::make_unique<GlobalIntExpr>(GlobalIntSlot{s.index});
    else if (s.isInt && hops == 0) e = std::make_unique<LocalIntExpr>(LocalIntSlot{s.index});
    else if (s.isInt) e = std::make_unique<OuterIntExpr>(OuterIntSlot{hops, s.index});
    else if (s.ref) e = std::make_unique<RefVarExpr>(hops, s.index);
    else if (s.level == 0) e = std::make_unique<GlobalVarExpr>(s.index);
    else if (hops == 0) e = std::make_unique<LocalVarExpr>(s.index);
    else e = std::make_unique<OuterVarExpr>(hops, s.index);
    e->pos = pos;
    if (s.field >= 0) return fieldExpr(std::move(e), s.field, s.type, pos);
    e->type = s.type;
    e->st = s.type ? s.type->st : SType::Variant;
    if (s.type && s.type->ord == OrdKind::Enum) e->enumType = s.type.get();
    return e;
  }

  ExprP fieldExpr(ExprP base, int index, const TypeP& type, SourcePos pos) {
    auto f = std::make_unique<FieldExpr>();
    f->pos = pos;
    f->base = std::move(base);
    f->index = index;
    f->type = type;
    f->st = type ? type->st : SType::Variant;
    if (type && type->ord == OrdKind::Enum) f->enumType = type.get();
    return f;
  }

  const Sym* findInScopes(const std::string& key, std::vector<const Scope*>* withs) const {
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
      if (it->isWith) {
        if (withs) withs->push_back(&*it);
        continue;
      }
      auto f = it->names.find(key);
      if (f != it->names.end()) return &f->second;
    }
    return nullptr;
  }

  // Library names, searched from the last used to the first loaded.
  bool findInLibraries(const std::string& name, Sym& out) const {
    for (auto it = visible_.rbegin(); it != visible_.rend(); ++it)
      if (findInLibrary(**it, name, out)) return true;
    return false;
  }

  static bool findInLibrary(const Library& lib, const std::string& name, Sym& out) {
    if (const HostFunction* f = lib.findFunction(name)) {
      out.k = Sym::K::HostFn;
      out.fn = f;
      return true;
    }
    if (const HostVariable* v = lib.findVariable(name)) {
      out.k = Sym::K::HostVar;
      out.hostVar = v;
      return true;
    }
    if (const Variant* c = lib.findConstant(name)) {
      out.k = Sym::K::Const;
      out.value = *c;
      out.constType = constTypeOf(*c);
      return true;
    }
    if (const ClassInfo* c = lib.findClass(name)) {
      out.k = Sym::K::Class;
      out.cls = c;
      return true;
    }
    return false;
  }

  static SType constTypeOf(const Variant& v) {
    switch (v.kind()) {
      case VarKind::Int32: return SType::Integer;
      case VarKind::Int64: return SType::Int64;
      case VarKind::Double: return SType::Float;
      case VarKind::String: return SType::String;
      case VarKind::Bool: return SType::Boolean;
      default: return SType::Variant;
    }
  }

  const Library* findUnit(const std::string& name) const {
    for (const auto& v : libs_)
      if (com::sameTextAscii(v.lib->name(), name)) return v.lib.get();
    return nullptr;
  }

  bool lookup(const std::string& name, Sym& out, std::vector<const Scope*>* withs) const {
    std::string key = asciiLower(name);
    if (const Sym* s = findInScopes(key, withs)) {
      out = *s;
      return true;
    }
    if (key == "true" || key == "false") {
      out.k = Sym::K::Const;
      out.value = Variant(key == "true");
      out.constType = SType::Boolean;
      return true;
    }
    auto t = builtinTypes_.find(key);
    if (t != builtinTypes_.end()) {
      out.k = Sym::K::Type;
      out.type = t->second;
      return true;
    }
    if (findInLibraries(name, out)) return true;
    if (const Library* u = findUnit(name)) {
      out.k = Sym::K::Unit;
      out.unit = u;
      return true;
    }
    return false;
  }

  // --- constants ------------------------------------------------------------------------------
  Variant constValue(Expr& e) {
    try {
      return e.eval(dummyFrame_);
    } catch (const ScriptRaise& r) {
      fail(e.pos, exceptionMessage(r.object));
    } catch (const ScriptCancelled&) {
      fail(e.pos, "Constant expression expected");
    } catch (const std::exception& ex) {
      fail(e.pos, ex.what());
    }
  }

  ExprP fold(ExprP e) {
    auto c = std::make_unique<ConstExpr>(constValue(*e), e->st);
    c->pos = e->pos;
    return c;
  }

  ExprP parseConstExpr() {
    ExprP e = parseExpr();
    if (!e->isConstant()) fail(e->pos, "Constant expression expected");
    return e;
  }

  // --- program structure ----------------------------------------------------------------------
  void parseMain();

  void parseUses();

  bool parseDeclaration();

  void parseVarSection();

  void setInitial(const Sym& s, Variant v);

  // A constant or, for a typed array or record constant, a parenthesized list of them.
  ExprP parseTypedConstValue(const TypeP& type);

  void parseConstSection();

  void parseTypeSection();

  // An ordinal constant: its number and how values of its type are held.
  int64_t ordinalConst(Expr& e, OrdKind& kind);

  TypeP keep(std::shared_ptr<TypeDesc> t);

  // lo..hi with constant bounds: a subrange of integers, characters, Booleans or an enumeration.
  TypeP parseSubrange();

  // (a, b, c): the names become constants 0, 1, 2 of the new type.
  TypeP parseEnum();

  TypeP parseRecord();

  // One index range of a static array: lo..hi or the name of an ordinal type.
  void parseIndexRange(int64_t& l, int64_t& h, OrdKind& kind);

  TypeP parseType();

  // --- routines -------------------------------------------------------------------------------
  void parseRoutine(bool isFunction);

  void skipParams();

  void parseParams(Routine& r);

  // Slots for the parameters and the result of a new routine.
  void bindParams(Routine& r);

  void redeclareParams(Routine& r);

  ExprP resultExprOf(Routine& r, SourcePos pos);

  // --- statements -----------------------------------------------------------------------------
  std::unique_ptr<BlockStmt> parseCompound();

  void parseStatementList(std::vector<StmtP>& out, std::initializer_list<Tok> enders);

  StmtP parseStatement();

  StmtP parseSimpleStatement();

  // What Pascal rejects when it stores a value of a known type into a typed variable.
  void checkAssignable(const Expr& target, const Expr& value) { checkConvertible(target.declaredType(), value); }

  void checkConvertible(const TypeDesc* t, const Expr& value);

  StmtP parseIf();

  StmtP parseWhile();

  StmtP parseRepeat();

  StmtP parseFor();

  void parseLabels(std::vector<SetItem>& out);

  StmtP parseCase();

  StmtP parseWith();

  StmtP parseTry();

  StmtP parseRaise();

  // --- expressions ----------------------------------------------------------------------------
  static bool relational(Tok t, BinOp& op);

  template <template <BinOp, bool> class Node, BinOp Op>
  static ExprP intNode(ExprP a, ExprP b) {
    auto* c = dynamic_cast<ConstExpr*>(b.get());
    if (c && c->isInt) return std::make_unique<Node<Op, true>>(std::move(a), std::move(b));
    return std::make_unique<Node<Op, false>>(std::move(a), std::move(b));
  }

  static ExprP intOperation(BinOp op, ExprP a, ExprP b);

  static bool isSetValue(const Expr& e) { return e.st == SType::Set || dynamic_cast<const SetLitExpr*>(&e); }

  ExprP makeBinary(BinOp op, ExprP a, ExprP b, SourcePos pos);

  ExprP parseExpr();

  ExprP parseSimple();

  ExprP parseTerm();

  ExprP parseFactor();

  ExprP parseSetLiteral();

  // --- designators ----------------------------------------------------------------------------
  ExprP parseArgs(std::vector<ExprP>& out, bool writeStyle, RefMask byRef = 0);

  void checkRefArgs(const std::string& name, std::vector<ExprP>& args, RefMask mask);

  ExprP makeScriptCall(Routine* r, std::vector<ExprP> args, int callerLevel, SourcePos pos);

  // Is `r` a function whose body is being parsed (so `Name := x` sets its result)?
  bool parsingBodyOf(const Routine* r) const;

  ExprP primaryFromSym(const Sym& s, const std::string& name, SourcePos pos, bool statementStart);

  ExprP ordinalConstExpr(const TypeDesc& t, bool high, SourcePos pos);

  // High(Integer), Low(TKind), High(Char): the bounds of an ordinal type name.
  ExprP typeRangeArg(const HostFunction* fn);

  // Low(x), High(x) of a variable whose type is known: an ordinal's range, a static array's
  // bounds in the type of its index.
  ExprP typedRange(const HostFunction* fn, const ExprList& args, SourcePos pos);

  ExprP unresolvedName(const std::string& name, SourcePos pos, bool statementStart, bool lenient);

  ExprP parseDesignator(bool statementStart);

  ExprP parsePostfix(ExprP e);

  void resolvePending();
};

}  // namespace fis::pascal::parsing
