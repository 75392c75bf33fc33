#include "Parser.h"

#include <atomic>
#include <unordered_map>

#include "Exceptions.h"
#include "Lexer.h"
#include "ScriptError.h"

namespace fis::pascal {

namespace {

using com::asciiLower;

// Names of the built-in types.
struct TypeNameRow {
  const char* name;
  SType st;
};
const TypeNameRow kTypeNames[] = {
    {"Integer", SType::Integer},   {"LongInt", SType::Integer},    {"Cardinal", SType::Int64},
    {"LongWord", SType::Int64},    {"SmallInt", SType::Integer},   {"ShortInt", SType::Integer},
    {"Byte", SType::Integer},      {"Word", SType::Integer},       {"Int64", SType::Int64},
    {"UInt64", SType::Int64},      {"NativeInt", SType::Int64},    {"Double", SType::Float},
    {"Single", SType::Float},      {"Extended", SType::Float},     {"Real", SType::Float},
    {"Comp", SType::Float},        {"Currency", SType::Currency},  {"string", SType::String},
    {"AnsiString", SType::String}, {"WideString", SType::String},  {"UnicodeString", SType::String},
    {"ShortString", SType::String},{"Char", SType::String},        {"AnsiChar", SType::String},
    {"WideChar", SType::String},   {"PChar", SType::String},       {"Boolean", SType::Boolean},
    {"ByteBool", SType::Boolean},  {"WordBool", SType::Boolean},   {"LongBool", SType::Boolean},
    {"Variant", SType::Variant},   {"OleVariant", SType::Variant}, {"TDateTime", SType::Date},
    {"TDate", SType::Date},        {"TTime", SType::Date},         {"TObject", SType::Object},
    {"IDispatch", SType::Object},  {"IUnknown", SType::Object},
};

constexpr int kMaxNesting = 256;

struct Sym {
  enum class K { Var, Const, Routine, HostFn, HostVar, Class, Type, Unit } k = K::Var;
  int level = 0;  // Var: 0 global, else the routine level owning the slot
  int index = -1;
  bool ref = false;
  TypeP type;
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

SType arithType(BinOp op, SType a, SType b) {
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
      builtinTypes_[asciiLower(row.name)] = t;
    }
    for (const auto& v : libs_)
      if (v.always) visible_.push_back(v.lib.get());
  }

  std::unique_ptr<Program> run() {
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

 private:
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

  // A new slot of the current routine (or a global) with the declared type's initial value.
  Sym newVar(TypeP type) {
    Sym s;
    s.k = Sym::K::Var;
    s.type = type && type->st != SType::Variant ? type : nullptr;
    s.level = level();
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
    if (s.ref) e = std::make_unique<RefVarExpr>(hops, s.index);
    else if (s.level == 0) e = std::make_unique<GlobalVarExpr>(s.index);
    else if (hops == 0) e = std::make_unique<LocalVarExpr>(s.index);
    else e = std::make_unique<OuterVarExpr>(hops, s.index);
    e->type = s.type;
    e->pos = pos;
    e->st = s.type ? s.type->st : SType::Variant;
    return e;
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
  void parseMain() {
    if (accept(Tok::KwProgram)) {
      expectIdent();
      if (accept(Tok::LParen)) {
        while (!accept(Tok::RParen)) next();
      }
      expect(Tok::Semi);
    } else if (at(Tok::KwUnit)) {
      fail(peek().pos, "Units are not supported; a script is a program or a list of statements");
    }
    auto& main = prog_->main->items;
    for (;;) {
      if (at(Tok::End)) break;
      if (at(Tok::KwUses)) {
        parseUses();
      } else if (parseDeclaration()) {
        // declarations may come in any order
      } else if (at(Tok::KwBegin)) {
        main.push_back(parseCompound());
        if (accept(Tok::Dot)) {
          if (!at(Tok::End)) fail(peek().pos, "Text after the final 'end.'");
          break;
        }
        if (!at(Tok::End)) expect(Tok::Semi);
      } else if (accept(Tok::Semi)) {
        // empty statement
      } else {
        main.push_back(parseStatement());
        if (!at(Tok::End)) expect(Tok::Semi);
      }
    }
  }

  void parseUses() {
    expect(Tok::KwUses);
    do {
      SourcePos pos = peek().pos;
      std::string name = expectIdent();
      while (accept(Tok::Dot)) name += "." + expectIdent();
      if (accept(Tok::KwIn)) expect(Tok::StrLit);
      const Library* lib = findUnit(name);
      if (!lib) fail(pos, "Unit '" + name + "' not found");
      bool already = false;
      for (auto* v : visible_) already = already || v == lib;
      if (!already) visible_.push_back(lib);
    } while (accept(Tok::Comma));
    expect(Tok::Semi);
  }

  bool parseDeclaration() {
    switch (peek().kind) {
      case Tok::KwVar: next(); parseVarSection(); return true;
      case Tok::KwConst: next(); parseConstSection(); return true;
      case Tok::KwType: next(); parseTypeSection(); return true;
      case Tok::KwProcedure: next(); parseRoutine(false); return true;
      case Tok::KwFunction: next(); parseRoutine(true); return true;
      default: return false;
    }
  }

  void parseVarSection() {
    while (at(Tok::Ident)) {
      std::vector<std::pair<std::string, SourcePos>> names;
      do {
        SourcePos pos = peek().pos;
        names.emplace_back(expectIdent(), pos);
      } while (accept(Tok::Comma));
      TypeP type;
      if (accept(Tok::Colon)) type = parseType();
      ExprP init;
      if (accept(Tok::Eq)) {
        if (names.size() != 1) fail(peek().pos, "Only one variable can be initialized");
        init = parseTypedConstValue(type);
      }
      expect(Tok::Semi);
      for (auto& [name, pos] : names) {
        Sym s = newVar(type);
        if (init) setInitial(s, constValue(*init));
        declare(name, s, pos);
      }
    }
  }

  void setInitial(const Sym& s, Variant v) {
    v = coerceTo(s.type.get(), std::move(v));
    auto& inits = routine() ? routine()->inits : prog_->globalInits;
    for (auto& [slot, val] : inits)
      if (slot == s.index) {
        val = std::move(v);
        return;
      }
    inits.emplace_back(s.index, std::move(v));
  }

  // A constant or, for a typed array constant, a parenthesized list of them.
  ExprP parseTypedConstValue(const TypeP& type) {
    if (type && type->st == SType::Array && at(Tok::LParen)) {
      SourcePos pos = next().pos;
      auto lit = std::make_unique<ArrayLitExpr>();
      lit->pos = pos;
      do lit->items.push_back(parseTypedConstValue(type->elem));
      while (accept(Tok::Comma));
      expect(Tok::RParen);
      Variant arr = constValue(*lit);
      if (!type->dynamic) {
        int32_t n = type->high - type->low + 1;
        if (static_cast<int32_t>(arr.arr().items.size()) != n)
          fail(pos, "Number of elements (" + std::to_string(arr.arr().items.size()) + ") differs from declaration (" +
                        std::to_string(n) + ")");
        arr = Variant::arrayOf(arr.arr().items, type->low);
      }
      for (int32_t i = arr.lowBound(); i <= arr.highBound(); ++i)
        arr.atMut(i) = coerceTo(type->elem.get(), arr.at(i));
      return std::make_unique<ConstExpr>(arr, SType::Array);
    }
    return parseConstExpr();
  }

  void parseConstSection() {
    while (at(Tok::Ident)) {
      SourcePos pos = peek().pos;
      std::string name = expectIdent();
      if (accept(Tok::Colon)) {
        TypeP type = parseType();
        expect(Tok::Eq);
        ExprP init = parseTypedConstValue(type);
        expect(Tok::Semi);
        Sym s = newVar(type);
        setInitial(s, constValue(*init));
        declare(name, s, pos);
        continue;
      }
      expect(Tok::Eq);
      ExprP e = parseConstExpr();
      expect(Tok::Semi);
      Sym s;
      s.k = Sym::K::Const;
      s.value = constValue(*e);
      s.constType = e->st;
      declare(name, s, pos);
    }
  }

  void parseTypeSection() {
    while (at(Tok::Ident)) {
      SourcePos pos = peek().pos;
      std::string name = expectIdent();
      expect(Tok::Eq);
      TypeP t = parseType();
      expect(Tok::Semi);
      Sym s;
      s.k = Sym::K::Type;
      s.type = t;
      declare(name, s, pos);
    }
  }

  TypeP parseType() {
    SourcePos pos = peek().pos;
    if (accept(Tok::KwArray)) {
      if (accept(Tok::LBracket)) {
        std::vector<std::pair<int32_t, int32_t>> dims;
        do {
          ExprP lo = parseConstExpr();
          expect(Tok::DotDot);
          ExprP hi = parseConstExpr();
          int32_t l = constValue(*lo).toInt32(), h = constValue(*hi).toInt32();
          if (h < l) fail(lo->pos, "High range limit < low range limit");
          if (static_cast<int64_t>(h) - l > 10000000) fail(lo->pos, "Array too large");
          dims.emplace_back(l, h);
        } while (accept(Tok::Comma));
        expect(Tok::RBracket);
        expect(Tok::KwOf);
        TypeP elem = parseType();
        for (auto it = dims.rbegin(); it != dims.rend(); ++it) {
          auto t = std::make_shared<TypeDesc>();
          t->st = SType::Array;
          t->name = "array";
          t->low = it->first;
          t->high = it->second;
          t->elem = elem;
          elem = t;
        }
        return elem;
      }
      expect(Tok::KwOf);
      auto t = std::make_shared<TypeDesc>();
      t->st = SType::Array;
      t->name = "array of";
      t->dynamic = true;
      if (atIdent("const")) next();
      else t->elem = parseType();
      return t;
    }
    if (accept(Tok::KwSet)) {
      expect(Tok::KwOf);
      parseType();
      return TypeDesc::variant();
    }
    if (at(Tok::KwRecord)) fail(pos, "Record types are not supported");
    if (at(Tok::LParen)) fail(pos, "Enumerated types are not supported");
    std::string name = expectIdent();
    while (accept(Tok::Dot)) name = expectIdent();  // unit-qualified type name
    if (com::sameTextAscii(name, "string") && accept(Tok::LBracket)) {
      parseConstExpr();
      expect(Tok::RBracket);
    }
    Sym s;
    if (!lookup(name, s, nullptr)) fail(pos, "Undeclared identifier: '" + name + "'");
    if (s.k == Sym::K::Type) return s.type;
    if (s.k == Sym::K::Class) {
      auto t = std::make_shared<TypeDesc>(*TypeDesc::of(SType::Object));
      t->name = s.cls->name();
      t->cls = s.cls;
      return t;
    }
    fail(pos, "Type identifier expected: '" + name + "'");
  }

  // --- routines -------------------------------------------------------------------------------
  void parseRoutine(bool isFunction) {
    SourcePos pos = peek().pos;
    std::string name = expectIdent();
    if (at(Tok::Dot)) fail(peek().pos, "Methods of script classes are not supported");
    std::string key = asciiLower(name);
    Routine* r = nullptr;
    auto existing = scope().names.find(key);
    if (existing != scope().names.end()) {
      if (existing->second.k != Sym::K::Routine || existing->second.routine->defined)
        fail(pos, "Identifier redeclared: '" + name + "'");
      r = existing->second.routine;
    }
    bool redeclaring = r != nullptr;
    if (!r) {
      prog_->routines.push_back(std::make_unique<Routine>());
      r = prog_->routines.back().get();
      r->name = name;
      r->pos = pos;
      r->isFunction = isFunction;
      r->level = level() + 1;
      Sym s;
      s.k = Sym::K::Routine;
      s.routine = r;
      declare(name, s, pos);
    }
    // A routine's own scope: parameters, Result, locals.
    Scope sc;
    sc.routine = r;
    sc.level = r->level;
    scopes_.push_back(std::move(sc));
    struct PopScope {
      Parser& p;
      ~PopScope() { p.scopes_.pop_back(); }
    } popScope{*this};

    if (at(Tok::LParen)) {
      if (redeclaring) skipParams();
      else parseParams(*r);
    }
    if (accept(Tok::Colon)) {
      TypeP t = parseType();
      if (!redeclaring) r->resultType = t;
    } else if (isFunction && !redeclaring) {
      r->resultType = nullptr;  // a function without a result type gives a Variant
    }
    expect(Tok::Semi);
    if (redeclaring) redeclareParams(*r);
    else bindParams(*r);

    // Directives.
    bool forward = false;
    for (;;) {
      if (atIdent("forward")) {
        next();
        forward = true;
      } else if (atIdent("overload") || atIdent("stdcall") || atIdent("register") || atIdent("cdecl") ||
                 atIdent("inline") || atIdent("safecall")) {
        next();
      } else {
        break;
      }
      expect(Tok::Semi);
    }
    if (forward) {
      if (redeclaring) fail(pos, "Identifier redeclared: '" + name + "'");
      r->forward = true;
      return;
    }
    routineStack_.push_back(r);
    int savedLoop = loopDepth_, savedHandler = handlerDepth_;
    loopDepth_ = 0;
    handlerDepth_ = 0;
    while (parseDeclaration()) {
    }
    if (!at(Tok::KwBegin)) expected("'begin'");
    r->body = parseCompound();
    expect(Tok::Semi);
    loopDepth_ = savedLoop;
    handlerDepth_ = savedHandler;
    routineStack_.pop_back();
    r->defined = true;
  }

  void skipParams() {
    int depth = 0;
    do {
      if (at(Tok::LParen)) ++depth;
      if (at(Tok::RParen)) --depth;
      if (at(Tok::End)) expected("')'");
      next();
    } while (depth > 0);
  }

  void parseParams(Routine& r) {
    expect(Tok::LParen);
    if (accept(Tok::RParen)) return;
    do {
      ParamMode mode = ParamMode::Value;
      if (accept(Tok::KwVar)) mode = ParamMode::Var;
      else if (accept(Tok::KwConst)) mode = ParamMode::Const;
      else if (atIdent("out") && peek(1).kind == Tok::Ident) {
        next();
        mode = ParamMode::Out;
      }
      std::vector<std::pair<std::string, SourcePos>> names;
      do {
        SourcePos pos = peek().pos;
        names.emplace_back(expectIdent(), pos);
      } while (accept(Tok::Comma));
      TypeP type;
      if (accept(Tok::Colon)) type = parseType();
      ExprP def;
      if (accept(Tok::Eq)) {
        if (mode == ParamMode::Var || mode == ParamMode::Out) fail(peek().pos, "Default value for a var parameter");
        def = parseConstExpr();
      }
      for (auto& [n, pos] : names) {
        Param p;
        p.name = n;
        p.mode = mode;
        p.type = type && type->st != SType::Variant ? type : nullptr;
        if (def) p.defaultValue = std::make_unique<ConstExpr>(constValue(*def), def->st);
        r.params.push_back(std::move(p));
      }
    } while (accept(Tok::Semi));
    expect(Tok::RParen);
    bool seenDefault = false;
    for (auto& p : r.params) {
      if (p.defaultValue) seenDefault = true;
      else if (seenDefault) fail(r.pos, "Default parameter values must come last: '" + p.name + "'");
    }
  }

  // Slots for the parameters and the result of a new routine.
  void bindParams(Routine& r) {
    for (auto& p : r.params) {
      if (p.mode == ParamMode::Var || p.mode == ParamMode::Out) {
        p.refSlot = r.numRefs++;
        p.shadowSlot = r.numLocals++;
      } else {
        p.slot = r.numLocals++;
      }
    }
    if (r.isFunction) {
      r.resultSlot = r.numLocals++;
      Variant init = defaultValue(r.resultType.get());
      if (!init.isEmpty()) r.inits.emplace_back(r.resultSlot, init);
    }
    redeclareParams(r);
  }

  void redeclareParams(Routine& r) {
    for (auto& p : r.params) {
      Sym s;
      s.k = Sym::K::Var;
      s.level = r.level;
      s.type = p.type;
      if (p.refSlot >= 0) {
        s.ref = true;
        s.index = p.refSlot;
      } else {
        s.index = p.slot;
      }
      declare(p.name, s, r.pos);
    }
    if (r.isFunction) {
      Sym s;
      s.k = Sym::K::Var;
      s.level = r.level;
      s.index = r.resultSlot;
      s.type = r.resultType && r.resultType->st != SType::Variant ? r.resultType : nullptr;
      scope().names["result"] = s;
    }
  }

  ExprP resultExprOf(Routine& r, SourcePos pos) {
    Sym s;
    s.level = r.level;
    s.index = r.resultSlot;
    s.type = r.resultType && r.resultType->st != SType::Variant ? r.resultType : nullptr;
    return varExpr(s, pos);
  }

  // --- statements -----------------------------------------------------------------------------
  std::unique_ptr<BlockStmt> parseCompound() {
    auto b = std::make_unique<BlockStmt>();
    b->pos = expect(Tok::KwBegin).pos;
    parseStatementList(b->items, {Tok::KwEnd});
    expect(Tok::KwEnd);
    return b;
  }

  void parseStatementList(std::vector<StmtP>& out, std::initializer_list<Tok> enders) {
    auto isEnd = [&] {
      for (Tok t : enders)
        if (at(t)) return true;
      return false;
    };
    for (;;) {
      if (isEnd()) return;
      if (at(Tok::End)) expected(tokenName(*enders.begin()));
      if (!at(Tok::Semi)) out.push_back(parseStatement());
      if (isEnd()) return;
      expect(Tok::Semi);
    }
  }

  StmtP parseStatement() {
    NestGuard guard(*this);
    SourcePos pos = peek().pos;
    StmtP s;
    switch (peek().kind) {
      case Tok::KwBegin: s = parseCompound(); break;
      case Tok::KwIf: s = parseIf(); break;
      case Tok::KwCase: s = parseCase(); break;
      case Tok::KwFor: s = parseFor(); break;
      case Tok::KwWhile: s = parseWhile(); break;
      case Tok::KwRepeat: s = parseRepeat(); break;
      case Tok::KwWith: s = parseWith(); break;
      case Tok::KwTry: s = parseTry(); break;
      case Tok::KwRaise: s = parseRaise(); break;
      case Tok::Semi:
      case Tok::KwEnd:
      case Tok::KwElse:
      case Tok::KwUntil:
      case Tok::KwExcept:
      case Tok::KwFinally: s = std::make_unique<EmptyStmt>(); break;
      case Tok::Ident: s = parseSimpleStatement(); break;
      case Tok::LParen: s = parseSimpleStatement(); break;
      default: expected("Statement");
    }
    s->pos = pos;
    return s;
  }

  StmtP parseSimpleStatement() {
    SourcePos pos = peek().pos;
    if (at(Tok::Ident)) {
      std::string key = asciiLower(peek().text);
      Sym dummy;
      bool declared = lookup(peek().text, dummy, nullptr) && dummy.k != Sym::K::HostFn;
      if (!declared && (key == "break" || key == "continue")) {
        next();
        if (loopDepth_ == 0) fail(pos, "BREAK or CONTINUE outside of a loop");
        return std::make_unique<FlowStmt>(key == "break" ? Flow::Break : Flow::Continue);
      }
      if (!declared && key == "exit") {
        next();
        auto e = std::make_unique<ExitStmt>();
        if (accept(Tok::LParen)) {
          if (!at(Tok::RParen)) {
            Routine* r = routineStack_.empty() ? nullptr : routineStack_.back();
            if (!r || !r->isFunction) fail(pos, "Exit with a value outside a function");
            e->value = parseExpr();
            e->result = resultExprOf(*r, pos);
          }
          expect(Tok::RParen);
        }
        return e;
      }
    }
    ExprP target = parseDesignator(true);
    if (accept(Tok::Assign)) {
      if (!target->assignable()) fail(target->pos, "Left side cannot be assigned to");
      auto a = std::make_unique<AssignStmt>();
      a->value = parseExpr();
      checkAssignable(*target, *a->value);
      a->target = std::move(target);
      return a;
    }
    if (target->isVariable() || target->isConstant()) fail(pos, "Illegal expression: a statement is expected");
    auto c = std::make_unique<CallStmt>();
    c->call = std::move(target);
    return c;
  }

  // What Pascal rejects when it stores a value of a known type into a typed variable.
  void checkAssignable(const Expr& target, const Expr& value) { checkConvertible(target.declaredType(), value); }

  void checkConvertible(const TypeDesc* t, const Expr& value) {
    if (!t) return;
    SType v = value.st;
    bool bad = false;
    switch (t->st) {
      case SType::Integer:
      case SType::Int64: bad = v == SType::Float || v == SType::String || v == SType::Boolean || v == SType::Currency; break;
      case SType::Float:
      case SType::Currency: bad = v == SType::String || v == SType::Boolean; break;
      case SType::String: bad = isNumericType(v) || v == SType::Boolean; break;
      case SType::Boolean: bad = isNumericType(v) || v == SType::String; break;
      default: break;
    }
    if (bad) fail(value.pos, std::string("Incompatible types: '") + t->name + "' and '" + stypeName(v) + "'");
  }

  StmtP parseIf() {
    expect(Tok::KwIf);
    auto s = std::make_unique<IfStmt>();
    s->cond = parseExpr();
    expect(Tok::KwThen);
    if (!at(Tok::KwElse)) s->then = parseStatement();
    if (accept(Tok::KwElse)) s->otherwise = parseStatement();
    return s;
  }

  StmtP parseWhile() {
    expect(Tok::KwWhile);
    auto s = std::make_unique<WhileStmt>();
    s->cond = parseExpr();
    expect(Tok::KwDo);
    ++loopDepth_;
    s->body = parseStatement();
    --loopDepth_;
    return s;
  }

  StmtP parseRepeat() {
    expect(Tok::KwRepeat);
    auto s = std::make_unique<RepeatStmt>();
    auto body = std::make_unique<BlockStmt>();
    ++loopDepth_;
    parseStatementList(body->items, {Tok::KwUntil});
    --loopDepth_;
    expect(Tok::KwUntil);
    s->body = std::move(body);
    s->cond = parseExpr();
    return s;
  }

  StmtP parseFor() {
    expect(Tok::KwFor);
    auto s = std::make_unique<ForStmt>();
    SourcePos pos = peek().pos;
    // The counter is a variable of the routine; members of with-objects do not count.
    std::string name = expectIdent();
    Sym v;
    if (!lookup(name, v, nullptr)) {
      v = newVar(nullptr);
      scope().names.emplace(asciiLower(name), v);
    }
    if (v.k != Sym::K::Var) fail(pos, "Illegal counter variable");
    s->var = varExpr(v, pos);
    expect(Tok::Assign);
    s->from = parseExpr();
    if (accept(Tok::KwDownto)) s->down = true;
    else expect(Tok::KwTo);
    s->to = parseExpr();
    expect(Tok::KwDo);
    ++loopDepth_;
    s->body = parseStatement();
    --loopDepth_;
    return s;
  }

  void parseLabels(std::vector<SetItem>& out) {
    do {
      SetItem it;
      it.lo = parseConstExpr();
      if (accept(Tok::DotDot)) it.hi = parseConstExpr();
      out.push_back(std::move(it));
    } while (accept(Tok::Comma));
  }

  StmtP parseCase() {
    expect(Tok::KwCase);
    auto s = std::make_unique<CaseStmt>();
    s->selector = parseExpr();
    expect(Tok::KwOf);
    while (!at(Tok::KwElse) && !at(Tok::KwEnd)) {
      CaseBranch b;
      parseLabels(b.labels);
      expect(Tok::Colon);
      b.body = parseStatement();
      s->branches.push_back(std::move(b));
      if (!accept(Tok::Semi)) break;
    }
    if (accept(Tok::KwElse)) {
      auto body = std::make_unique<BlockStmt>();
      parseStatementList(body->items, {Tok::KwEnd});
      s->otherwise = std::move(body);
    }
    expect(Tok::KwEnd);
    return s;
  }

  StmtP parseWith() {
    expect(Tok::KwWith);
    auto s = std::make_unique<WithStmt>();
    int pushed = 0;
    do {
      ExprP obj = parseExpr();
      Sym slot = newVar(nullptr);
      ExprP slotExpr = varExpr(slot, obj->pos);
      s->bindings.emplace_back(std::move(slotExpr), std::move(obj));
      Scope w;
      w.isWith = true;
      w.routine = routine();
      w.level = level();
      w.withLevel = slot.level;
      w.withIndex = slot.index;
      scopes_.push_back(std::move(w));
      ++pushed;
    } while (accept(Tok::Comma));
    expect(Tok::KwDo);
    try {
      s->body = parseStatement();
    } catch (...) {
      for (int i = 0; i < pushed; ++i) scopes_.pop_back();
      throw;
    }
    for (int i = 0; i < pushed; ++i) scopes_.pop_back();
    return s;
  }

  StmtP parseTry() {
    expect(Tok::KwTry);
    auto body = std::make_unique<BlockStmt>();
    parseStatementList(body->items, {Tok::KwExcept, Tok::KwFinally});
    if (accept(Tok::KwFinally)) {
      auto s = std::make_unique<TryFinallyStmt>();
      s->body = std::move(body);
      auto fin = std::make_unique<BlockStmt>();
      parseStatementList(fin->items, {Tok::KwEnd});
      expect(Tok::KwEnd);
      s->final = std::move(fin);
      return s;
    }
    expect(Tok::KwExcept);
    auto s = std::make_unique<TryExceptStmt>();
    s->body = std::move(body);
    ++handlerDepth_;
    if (atIdent("on")) {
      while (atIdent("on")) {
        next();
        OnClause c;
        SourcePos pos = peek().pos;
        std::string first = expectIdent();
        std::string className = first;
        std::string varName;
        if (accept(Tok::Colon)) {
          varName = first;
          pos = peek().pos;
          className = expectIdent();
        }
        Sym cs;
        if (!lookup(className, cs, nullptr) || cs.k != Sym::K::Class) fail(pos, "Exception class expected: '" + className + "'");
        c.cls = cs.cls;
        expect(Tok::KwDo);
        Scope sc;
        sc.routine = routine();
        sc.level = level();
        scopes_.push_back(std::move(sc));
        if (!varName.empty()) {
          auto t = std::make_shared<TypeDesc>(*TypeDesc::of(SType::Object));
          t->cls = c.cls;
          t->name = c.cls->name();
          Sym v = newVar(nullptr);
          c.var = varExpr(v, pos);
          declare(varName, v, pos);
        }
        try {
          c.body = parseStatement();
        } catch (...) {
          scopes_.pop_back();
          throw;
        }
        scopes_.pop_back();
        s->handlers.push_back(std::move(c));
        if (!accept(Tok::Semi)) break;
      }
      if (accept(Tok::KwElse)) {
        auto all = std::make_unique<BlockStmt>();
        parseStatementList(all->items, {Tok::KwEnd});
        s->handleAll = std::move(all);
      }
    } else {
      auto all = std::make_unique<BlockStmt>();
      parseStatementList(all->items, {Tok::KwEnd});
      s->handleAll = std::move(all);
    }
    --handlerDepth_;
    expect(Tok::KwEnd);
    return s;
  }

  StmtP parseRaise() {
    SourcePos pos = expect(Tok::KwRaise).pos;
    auto s = std::make_unique<RaiseStmt>();
    if (at(Tok::Semi) || at(Tok::KwEnd) || at(Tok::KwElse) || at(Tok::KwUntil) || at(Tok::End)) {
      if (handlerDepth_ == 0) fail(pos, "Re-raise outside an exception handler");
      return s;
    }
    s->value = parseExpr();
    if (atIdent("at")) {
      next();
      parseExpr();
    }
    return s;
  }

  // --- expressions ----------------------------------------------------------------------------
  static bool relational(Tok t, BinOp& op) {
    switch (t) {
      case Tok::Eq: op = BinOp::Eq; return true;
      case Tok::Ne: op = BinOp::Ne; return true;
      case Tok::Lt: op = BinOp::Lt; return true;
      case Tok::Le: op = BinOp::Le; return true;
      case Tok::Gt: op = BinOp::Gt; return true;
      case Tok::Ge: op = BinOp::Ge; return true;
      default: return false;
    }
  }

  ExprP makeBinary(BinOp op, ExprP a, ExprP b, SourcePos pos) {
    SType st;
    if (op >= BinOp::Eq) st = SType::Boolean;
    else if (op == BinOp::And || op == BinOp::Or || op == BinOp::Xor)
      st = (a->st == SType::Boolean && b->st == SType::Boolean) ? SType::Boolean
           : (isOrdinalType(a->st) && isOrdinalType(b->st)) ? arithType(BinOp::Add, a->st, b->st) : SType::Variant;
    else st = arithType(op, a->st, b->st);
    bool constant = a->isConstant() && b->isConstant();
    ExprP e;
    if (op == BinOp::And || op == BinOp::Or) e = std::make_unique<ShortCircuitExpr>(op == BinOp::And, std::move(a), std::move(b));
    else e = std::make_unique<BinaryExpr>(op, std::move(a), std::move(b));
    e->pos = pos;
    e->st = st;
    return constant ? fold(std::move(e)) : std::move(e);
  }

  ExprP parseExpr() {
    NestGuard guard(*this);
    ExprP e = parseSimple();
    for (;;) {
      SourcePos pos = peek().pos;
      BinOp op;
      if (relational(peek().kind, op)) {
        next();
        e = makeBinary(op, std::move(e), parseSimple(), pos);
      } else if (accept(Tok::KwIn)) {
        auto in = std::make_unique<InExpr>();
        in->pos = pos;
        in->st = SType::Boolean;
        in->value = std::move(e);
        ExprP rhs = parseSimple();
        if (auto* lit = dynamic_cast<SetLitExpr*>(rhs.get())) in->items = std::move(lit->items);
        else in->set = std::move(rhs);
        e = std::move(in);
      } else if (accept(Tok::KwIs)) {
        SourcePos cp = peek().pos;
        std::string n = expectIdent();
        Sym s;
        if (!lookup(n, s, nullptr) || s.k != Sym::K::Class) fail(cp, "Class type expected: '" + n + "'");
        e = std::make_unique<IsExpr>(std::move(e), s.cls);
        e->pos = pos;
        e->st = SType::Boolean;
      } else {
        return e;
      }
    }
  }

  ExprP parseSimple() {
    ExprP e = parseTerm();
    for (;;) {
      SourcePos pos = peek().pos;
      BinOp op;
      switch (peek().kind) {
        case Tok::Plus: op = BinOp::Add; break;
        case Tok::Minus: op = BinOp::Sub; break;
        case Tok::KwOr: op = BinOp::Or; break;
        case Tok::KwXor: op = BinOp::Xor; break;
        default: return e;
      }
      next();
      e = makeBinary(op, std::move(e), parseTerm(), pos);
    }
  }

  ExprP parseTerm() {
    ExprP e = parseFactor();
    for (;;) {
      SourcePos pos = peek().pos;
      BinOp op;
      switch (peek().kind) {
        case Tok::Star: op = BinOp::Mul; break;
        case Tok::Slash: op = BinOp::Divide; break;
        case Tok::KwDiv: op = BinOp::IntDiv; break;
        case Tok::KwMod: op = BinOp::Mod; break;
        case Tok::KwAnd: op = BinOp::And; break;
        case Tok::KwShl: op = BinOp::Shl; break;
        case Tok::KwShr: op = BinOp::Shr; break;
        case Tok::KwAs: {
          next();
          SourcePos cp = peek().pos;
          std::string n = expectIdent();
          Sym s;
          if (!lookup(n, s, nullptr) || s.k != Sym::K::Class) fail(cp, "Class type expected: '" + n + "'");
          e = std::make_unique<AsExpr>(std::move(e), s.cls);
          e->pos = pos;
          e->st = SType::Object;
          continue;
        }
        default: return e;
      }
      next();
      e = makeBinary(op, std::move(e), parseFactor(), pos);
    }
  }

  ExprP parseFactor() {
    NestGuard guard(*this);
    const Token& t = peek();
    SourcePos pos = t.pos;
    switch (t.kind) {
      case Tok::IntLit: {
        int64_t v = next().ival;
        ExprP e = v >= INT32_MIN && v <= INT32_MAX ? std::make_unique<ConstExpr>(Variant(static_cast<int32_t>(v)), SType::Integer)
                                                   : std::make_unique<ConstExpr>(Variant(v), SType::Int64);
        e->pos = pos;
        return e;
      }
      case Tok::FloatLit: {
        auto e = std::make_unique<ConstExpr>(Variant(next().fval), SType::Float);
        e->pos = pos;
        return e;
      }
      case Tok::StrLit: {
        auto e = std::make_unique<ConstExpr>(Variant(next().text), SType::String);
        e->pos = pos;
        return e;
      }
      case Tok::KwNil: {
        next();
        auto e = std::make_unique<ConstExpr>(Variant(com::DispatchPtr()), SType::Object);
        e->pos = pos;
        return e;
      }
      case Tok::LParen: {
        next();
        ExprP e = parseExpr();
        expect(Tok::RParen);
        return parsePostfix(std::move(e));
      }
      case Tok::KwNot: {
        next();
        ExprP inner = parseFactor();
        bool c = inner->isConstant();
        SType st = inner->st == SType::Boolean ? SType::Boolean : isOrdinalType(inner->st) ? inner->st : SType::Variant;
        ExprP e = std::make_unique<NotExpr>(std::move(inner));
        e->pos = pos;
        e->st = st;
        return c ? fold(std::move(e)) : std::move(e);
      }
      case Tok::Minus: {
        next();
        ExprP inner = parseFactor();
        bool c = inner->isConstant();
        SType st = inner->st;
        ExprP e = std::make_unique<NegateExpr>(std::move(inner));
        e->pos = pos;
        e->st = st;
        return c ? fold(std::move(e)) : std::move(e);
      }
      case Tok::Plus: next(); return parseFactor();
      case Tok::LBracket: return parseSetLiteral();
      case Tok::At: fail(pos, "Pointers are not supported");
      case Tok::Ident: return parseDesignator(false);
      default: expected("Expression");
    }
  }

  ExprP parseSetLiteral() {
    SourcePos pos = expect(Tok::LBracket).pos;
    auto lit = std::make_unique<SetLitExpr>();
    lit->pos = pos;
    if (!at(Tok::RBracket)) {
      do {
        SetItem it;
        it.lo = parseExpr();
        if (accept(Tok::DotDot)) it.hi = parseExpr();
        lit->items.push_back(std::move(it));
      } while (accept(Tok::Comma));
    }
    expect(Tok::RBracket);
    return lit;
  }

  // --- designators ----------------------------------------------------------------------------
  ExprP parseArgs(std::vector<ExprP>& out, bool writeStyle) {
    expect(Tok::LParen);
    if (accept(Tok::RParen)) return nullptr;
    do {
      ExprP a = parseExpr();
      if (writeStyle && at(Tok::Colon)) {
        auto w = std::make_unique<WriteArgExpr>();
        w->pos = a->pos;
        w->valueType = a->st;
        w->value = std::move(a);
        next();
        w->width = parseExpr();
        if (accept(Tok::Colon)) w->decimals = parseExpr();
        a = std::move(w);
      } else if (writeStyle) {
        auto w = std::make_unique<WriteArgExpr>();
        w->pos = a->pos;
        w->valueType = a->st;
        w->value = std::move(a);
        a = std::move(w);
      }
      out.push_back(std::move(a));
    } while (accept(Tok::Comma));
    expect(Tok::RParen);
    return nullptr;
  }

  void checkRefArgs(const std::string& name, std::vector<ExprP>& args, RefMask mask) {
    for (size_t i = 0; i < args.size() && i < 64; ++i)
      if ((mask & refParam(static_cast<int>(i))) && args[i] && !args[i]->assignable())
        fail(args[i]->pos, "Variable required for argument " + std::to_string(i + 1) + " of '" + name + "'");
  }

  ExprP makeScriptCall(Routine* r, std::vector<ExprP> args, int callerLevel, SourcePos pos) {
    int n = static_cast<int>(args.size());
    if (n < r->minArgs()) fail(pos, "Not enough actual parameters for '" + r->name + "'");
    if (n > static_cast<int>(r->params.size())) fail(pos, "Too many actual parameters for '" + r->name + "'");
    for (size_t i = 0; i < args.size(); ++i) {
      ParamMode m = r->params[i].mode;
      if ((m == ParamMode::Var || m == ParamMode::Out) && !args[i]->assignable())
        fail(args[i]->pos, "Variable required for parameter '" + r->params[i].name + "' of '" + r->name + "'");
      checkConvertible(r->params[i].type.get(), *args[i]);
    }
    auto c = std::make_unique<ScriptCallExpr>();
    c->pos = pos;
    c->routine = r;
    c->args = std::move(args);
    c->linkHops = callerLevel - (r->level - 1);
    c->st = r->resultType ? r->resultType->st : SType::Variant;
    return c;
  }

  // Is `r` a function whose body is being parsed (so `Name := x` sets its result)?
  bool parsingBodyOf(const Routine* r) const {
    for (auto* x : routineStack_)
      if (x == r) return true;
    return false;
  }

  ExprP primaryFromSym(const Sym& s, const std::string& name, SourcePos pos, bool statementStart) {
    switch (s.k) {
      case Sym::K::Var: return varExpr(s, pos);
      case Sym::K::Const: {
        auto e = std::make_unique<ConstExpr>(s.value, s.constType);
        e->pos = pos;
        return e;
      }
      case Sym::K::Routine: {
        Routine* r = s.routine;
        if (r->isFunction && parsingBodyOf(r) && at(Tok::Assign)) return resultExprOf(*r, pos);
        std::vector<ExprP> args;
        if (at(Tok::LParen)) parseArgs(args, false);
        if (!r->isFunction && !statementStart) fail(pos, "Procedure '" + r->name + "' has no value");
        return makeScriptCall(r, std::move(args), level(), pos);
      }
      case Sym::K::HostFn: {
        const HostFunction* fn = s.fn;
        auto c = std::make_unique<HostCallExpr>();
        c->pos = pos;
        c->fn = fn;
        c->st = fn->resultType;
        if (at(Tok::LParen)) {
          if (ExprP range = typeRangeArg(fn)) return range;
          parseArgs(c->args, fn->writeArgs);
        }
        if (fn->resultLikeArgs && !c->args.empty()) {
          SType st = c->args[0]->st;
          for (auto& a : c->args) st = arithType(BinOp::Add, st, a->st);
          c->st = st;
        }
        int n = static_cast<int>(c->args.size());
        if (n < fn->minArgs) fail(pos, "Not enough actual parameters for '" + fn->name + "'");
        if (fn->maxArgs >= 0 && n > fn->maxArgs) fail(pos, "Too many actual parameters for '" + fn->name + "'");
        if (fn->isProcedure && !statementStart) fail(pos, "Procedure '" + fn->name + "' has no value");
        checkRefArgs(fn->name, c->args, fn->byRef);
        return c;
      }
      case Sym::K::HostVar: {
        auto e = std::make_unique<HostVarExpr>(s.hostVar);
        e->pos = pos;
        return e;
      }
      case Sym::K::Class: {
        if (accept(Tok::LParen)) {  // TClass(obj): a checked cast
          ExprP v = parseExpr();
          expect(Tok::RParen);
          auto e = std::make_unique<AsExpr>(std::move(v), s.cls);
          e->pos = pos;
          e->st = SType::Object;
          return e;
        }
        expect(Tok::Dot);
        SourcePos mp = peek().pos;
        std::string m = expectIdent();
        const ClassMethodInfo* cm = s.cls->findClassMethod(m);
        if (!cm) fail(mp, "Undeclared identifier: '" + m + "' of class " + s.cls->name());
        auto c = std::make_unique<ClassCallExpr>();
        c->pos = pos;
        c->cls = s.cls;
        c->method = cm;
        c->st = SType::Object;
        if (at(Tok::LParen)) parseArgs(c->args, false);
        int n = static_cast<int>(c->args.size());
        if (n < cm->minArgs) fail(mp, "Not enough actual parameters for '" + cm->name + "'");
        if (cm->maxArgs >= 0 && n > cm->maxArgs) fail(mp, "Too many actual parameters for '" + cm->name + "'");
        checkRefArgs(cm->name, c->args, cm->byRef);
        return c;
      }
      case Sym::K::Type: {
        if (!at(Tok::LParen)) fail(pos, "Type '" + name + "' is not a value");
        next();
        auto c = std::make_unique<CastExpr>();
        c->pos = pos;
        c->value = parseExpr();
        c->type = s.type;
        c->st = s.type->st;
        expect(Tok::RParen);
        return c;
      }
      case Sym::K::Unit: {
        expect(Tok::Dot);
        SourcePos mp = peek().pos;
        std::string m = expectIdent();
        Sym inner;
        if (!findInLibrary(*s.unit, m, inner)) fail(mp, "Undeclared identifier: '" + m + "'");
        return primaryFromSym(inner, m, mp, statementStart);
      }
    }
    fail(pos, "Undeclared identifier: '" + name + "'");
  }

  // High(Integer), Low(Byte): the bounds of an ordinal type name.
  ExprP typeRangeArg(const HostFunction* fn) {
    bool high = com::sameTextAscii(fn->name, "High");
    if (!high && !com::sameTextAscii(fn->name, "Low")) return nullptr;
    if (peek(1).kind != Tok::Ident || peek(2).kind != Tok::RParen) return nullptr;
    struct Range {
      const char* name;
      int64_t lo, hi;
    };
    static const Range ranges[] = {
        {"Integer", INT32_MIN, INT32_MAX}, {"LongInt", INT32_MIN, INT32_MAX}, {"Int64", INT64_MIN, INT64_MAX},
        {"Cardinal", 0, UINT32_MAX},       {"LongWord", 0, UINT32_MAX},       {"SmallInt", INT16_MIN, INT16_MAX},
        {"ShortInt", INT8_MIN, INT8_MAX},  {"Byte", 0, UINT8_MAX},            {"Word", 0, UINT16_MAX},
    };
    for (const auto& r : ranges) {
      if (!com::sameTextAscii(peek(1).text, r.name)) continue;
      SourcePos pos = peek(1).pos;
      next();
      next();
      next();
      int64_t v = high ? r.hi : r.lo;
      ExprP e = v >= INT32_MIN && v <= INT32_MAX ? std::make_unique<ConstExpr>(Variant(static_cast<int32_t>(v)), SType::Integer)
                                                 : std::make_unique<ConstExpr>(Variant(v), SType::Int64);
      e->pos = pos;
      return e;
    }
    if (com::sameTextAscii(peek(1).text, "Boolean")) {
      next();
      next();
      next();
      return std::make_unique<ConstExpr>(Variant(high), SType::Boolean);
    }
    return nullptr;
  }

  ExprP unresolvedName(const std::string& name, SourcePos pos, bool statementStart, bool lenient) {
    if (statementStart && at(Tok::Assign)) {
      // Scripts may assign to a name they never declared: it becomes a Variant variable.
      Sym s = newVar(nullptr);
      scope().names.emplace(asciiLower(name), s);
      return varExpr(s, pos);
    }
    auto p = std::make_unique<PendingCallExpr>();
    p->pos = pos;
    p->name = name;
    p->callerLevel = level();
    p->lenient = lenient;
    if (at(Tok::LParen)) parseArgs(p->args, false);
    pending_.push_back(p.get());
    return p;
  }

  ExprP parseDesignator(bool statementStart) {
    NestGuard guard(*this);
    SourcePos pos = peek().pos;
    std::string name = expectIdent();
    std::vector<const Scope*> withs;
    Sym s;
    bool found = lookup(name, s, &withs);
    // Names declared inside the innermost with (a handler's E) do not see the with-objects.
    ExprP e;
    if (!withs.empty()) {
      size_t save = p_;
      size_t pendingBefore = pending_.size();
      ExprP fallback;
      size_t afterFallback = p_;
      try {
        fallback = found ? primaryFromSym(s, name, pos, statementStart) : unresolvedName(name, pos, statementStart, true);
        afterFallback = p_;
      } catch (const ScriptError&) {
        // What the name would mean outside the with does not fit here (a host routine that
        // needs a variable, say); the with-object's member is the only meaning left.
        pending_.resize(pendingBefore);
        fallback.reset();
      }
      // One argument list serves every meaning of the name: the fallback's when it took the
      // arguments, else parsed here once.
      ExprList* shared = nullptr;
      ExprList ownArgs;
      bool parens = false;
      if (fallback && afterFallback > save && toks_[save].kind == Tok::LParen) shared = fallback->callArgs();
      if (shared) {
        parens = true;
        p_ = afterFallback;
      } else {
        p_ = fallback ? afterFallback : save;
        if (!fallback || afterFallback == save) {
          p_ = save;
          if (at(Tok::LParen)) {
            parens = true;
            parseArgs(ownArgs, false);
            shared = &ownArgs;
          }
        }
      }
      // Innermost with first: each one's fallback is the next outer meaning.
      for (auto it = withs.rbegin(); it != withs.rend(); ++it) {
        const Scope* w = *it;
        auto m = std::make_unique<WithMemberExpr>();
        m->pos = pos;
        Sym slot;
        slot.level = w->withLevel;
        slot.index = w->withIndex;
        m->object = varExpr(slot, pos);
        m->member.name = name;
        m->fallback = std::move(fallback);
        m->parens = parens;
        if (shared)
          for (auto& a : *shared) m->args.push_back(std::make_unique<ArgRefExpr>(a.get()));
        fallback = std::move(m);
      }
      if (shared == &ownArgs) static_cast<WithMemberExpr*>(fallback.get())->ownedArgs = std::move(ownArgs);
      e = std::move(fallback);
    } else if (found) {
      e = primaryFromSym(s, name, pos, statementStart);
    } else {
      e = unresolvedName(name, pos, statementStart, false);
    }
    return parsePostfix(std::move(e));
  }

  ExprP parsePostfix(ExprP e) {
    for (;;) {
      SourcePos pos = peek().pos;
      if (accept(Tok::Dot)) {
        auto m = std::make_unique<MemberExpr>();
        m->pos = pos;
        m->object = std::move(e);
        m->member.name = expectIdent();
        if (at(Tok::LParen)) {
          m->parens = true;
          parseArgs(m->args, false);
        }
        e = std::move(m);
      } else if (at(Tok::LBracket)) {
        next();
        auto ix = std::make_unique<IndexExpr>();
        ix->pos = pos;
        const TypeDesc* t = e->declaredType();
        ix->base = std::move(e);
        do {
          ix->index.push_back(parseExpr());
          if (t && t->st == SType::Array) t = t->elem.get();
          else if (t && t->st == SType::String) t = TypeDesc::of(SType::String).get();
          else t = nullptr;
        } while (accept(Tok::Comma));
        expect(Tok::RBracket);
        if (t && t->st != SType::Variant) {
          ix->elemType = std::make_shared<TypeDesc>(*t);
          ix->st = t->st;
        }
        e = std::move(ix);
      } else if (at(Tok::Caret)) {
        fail(pos, "Pointers are not supported");
      } else {
        return e;
      }
    }
  }

  void resolvePending() {
    for (PendingCallExpr* p : pending_) {
      auto it = scopes_.front().names.find(asciiLower(p->name));
      if (it != scopes_.front().names.end() && it->second.k == Sym::K::Routine) {
        p->target = makeScriptCall(it->second.routine, std::move(p->args), p->callerLevel, p->pos);
        p->st = p->target->st;
        continue;
      }
      if (!p->lenient) fail(p->pos, "Undeclared identifier: '" + p->name + "'");
    }
  }
};

}  // namespace

std::unique_ptr<Program> parseProgram(std::string_view source, const std::vector<VisibleLibrary>& libraries) {
  return Parser(source, libraries).run();
}

}  // namespace fis::pascal
