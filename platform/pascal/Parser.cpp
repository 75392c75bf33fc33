#include "Parser.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <unordered_map>

#include "Exceptions.h"
#include "Lexer.h"
#include "Ordinals.h"
#include "ScriptError.h"

namespace fis::pascal {

namespace {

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
int64_t itemCount(const TypeDesc* t) {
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
      case Tok::Ident:
        if (atIdent("label") && (peek(1).kind == Tok::Ident || peek(1).kind == Tok::IntLit)) fail(peek().pos, "Labels and 'goto' are not supported");
        return false;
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
    if (s.isInt) {
      auto& inits = routine() ? routine()->intInits : prog_->globalIntInits;
      inits.emplace_back(s.index, v.toInt64());
      return;
    }
    auto& inits = routine() ? routine()->inits : prog_->globalInits;
    for (auto& [slot, val] : inits)
      if (slot == s.index) {
        val = std::move(v);
        return;
      }
    inits.emplace_back(s.index, std::move(v));
  }

  // A constant or, for a typed array or record constant, a parenthesized list of them.
  ExprP parseTypedConstValue(const TypeP& type) {
    NestGuard guard(*this);
    if (type && type->st == SType::Array && at(Tok::LParen)) {
      SourcePos pos = next().pos;
      std::vector<Variant> items;
      do {
        ExprP item = parseTypedConstValue(type->elem);
        checkConvertible(type->elem.get(), *item);
        items.push_back(coerceTo(type->elem.get(), constValue(*item)));
      } while (accept(Tok::Comma));
      expect(Tok::RParen);
      int32_t low = 0;
      if (!type->dynamic) {
        int64_t n = static_cast<int64_t>(type->high) - type->low + 1;
        if (static_cast<int64_t>(items.size()) != n)
          fail(pos, "Number of elements (" + std::to_string(items.size()) + ") differs from declaration (" +
                        std::to_string(n) + ")");
        low = type->low;
      }
      auto c = std::make_unique<ConstExpr>(Variant::arrayOf(std::move(items), low), SType::Array);
      c->pos = pos;
      return c;
    }
    if (type && type->st == SType::Record && at(Tok::LParen)) {
      SourcePos pos = next().pos;
      Variant rec = defaultValue(type.get());
      while (!at(Tok::RParen)) {
        SourcePos fp = peek().pos;
        std::string n = expectIdent();
        int fi = type->fieldIndex(n);
        if (fi < 0) fail(fp, "Unknown record field: '" + n + "'");
        expect(Tok::Colon);
        const TypeP& ft = type->fields[static_cast<size_t>(fi)].type;
        ExprP v = parseTypedConstValue(ft);
        checkConvertible(ft.get(), *v);
        rec.atMut(fi) = coerceTo(ft.get(), constValue(*v));
        if (!accept(Tok::Semi)) break;
      }
      expect(Tok::RParen);
      auto c = std::make_unique<ConstExpr>(rec, SType::Record);
      c->pos = pos;
      return c;
    }
    ExprP e = parseConstExpr();
    checkConvertible(type.get(), *e);
    return e;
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
      s.constType = dynamic_cast<SetLitExpr*>(e.get()) ? SType::Set : e->st;
      if (s.constType == SType::Set) s.value = setOf(s.value);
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

  // An ordinal constant: its number and how values of its type are held.
  int64_t ordinalConst(Expr& e, OrdKind& kind) {
    Variant v = constValue(e);
    if (v.kind() == VarKind::Bool) kind = OrdKind::Boolean;
    else if (isCharValue(v)) kind = OrdKind::Char;
    else if (v.kind() == VarKind::Int32 || v.kind() == VarKind::Int64) kind = OrdKind::Integer;
    else fail(e.pos, "Ordinal constant expected");
    return ordinalOf(v);
  }

  TypeP keep(std::shared_ptr<TypeDesc> t) {
    prog_->types.push_back(t);
    return t;
  }

  // lo..hi with constant bounds: a subrange of integers, characters, Booleans or an enumeration.
  TypeP parseSubrange() {
    ExprP lo = parseConstExpr();
    expect(Tok::DotDot);
    ExprP hi = parseConstExpr();
    OrdKind k1, k2;
    int64_t l = ordinalConst(*lo, k1), h = ordinalConst(*hi, k2);
    if (k1 != k2) fail(hi->pos, "Type mismatch in subrange bounds");
    if (h < l) fail(lo->pos, "High range limit < low range limit");
    auto t = std::make_shared<TypeDesc>();
    t->st = k1 == OrdKind::Char ? SType::String : k1 == OrdKind::Boolean ? SType::Boolean
            : (l < INT32_MIN || h > INT32_MAX) ? SType::Int64 : SType::Integer;
    t->name = "subrange";
    t->ord = lo->enumType ? OrdKind::Enum : k1;
    t->ordLow = l;
    t->ordHigh = h;
    if (lo->enumType) t->enumNames = lo->enumType->enumNames;
    return keep(t);
  }

  // (a, b, c): the names become constants 0, 1, 2 of the new type.
  TypeP parseEnum() {
    expect(Tok::LParen);
    auto t = std::make_shared<TypeDesc>();
    t->st = SType::Integer;
    t->name = "enumeration";
    t->ord = OrdKind::Enum;
    auto names = std::make_shared<std::vector<std::string>>();
    std::vector<std::pair<std::string, SourcePos>> decl;
    std::vector<int64_t> values;
    int64_t next = 0;
    do {
      SourcePos pos = peek().pos;
      std::string n = expectIdent();
      if (accept(Tok::Eq)) {
        ExprP e = parseConstExpr();
        OrdKind k;
        next = ordinalConst(*e, k);
        if (next < INT32_MIN || next > INT32_MAX) fail(e->pos, "Enumeration value out of range");
      }
      decl.emplace_back(n, pos);
      values.push_back(next++);
    } while (accept(Tok::Comma));
    expect(Tok::RParen);
    t->ordLow = values.front();
    t->ordHigh = values.front();
    for (int64_t v : values) {
      t->ordLow = std::min(t->ordLow, v);
      t->ordHigh = std::max(t->ordHigh, v);
    }
    if (t->ordHigh - t->ordLow > 65535) fail(decl.front().second, "Enumeration too large");
    names->assign(static_cast<size_t>(t->ordHigh - t->ordLow + 1), std::string());
    for (size_t i = 0; i < decl.size(); ++i) (*names)[static_cast<size_t>(values[i] - t->ordLow)] = decl[i].first;
    t->enumNames = names;
    TypeP kept = keep(t);
    for (size_t i = 0; i < decl.size(); ++i) {
      Sym s;
      s.k = Sym::K::Const;
      s.value = Variant(static_cast<int32_t>(values[i]));
      s.constType = SType::Integer;
      s.type = kept;
      declare(decl[i].first, s, decl[i].second);
    }
    return kept;
  }

  TypeP parseRecord() {
    SourcePos pos = expect(Tok::KwRecord).pos;
    auto t = std::make_shared<TypeDesc>();
    t->st = SType::Record;
    t->name = "record";
    while (!at(Tok::KwEnd)) {
      if (at(Tok::KwCase)) fail(peek().pos, "Variant parts of records are not supported");
      std::vector<std::pair<std::string, SourcePos>> names;
      do {
        SourcePos p = peek().pos;
        names.emplace_back(expectIdent(), p);
      } while (accept(Tok::Comma));
      expect(Tok::Colon);
      TypeP ft = parseType();
      for (auto& [n, p] : names) {
        if (t->fieldIndex(n) >= 0) fail(p, "Duplicate identifier: '" + n + "'");
        t->fields.push_back({n, ft && ft->st != SType::Variant ? ft : nullptr});
      }
      if (!accept(Tok::Semi)) break;
    }
    expect(Tok::KwEnd);
    if (itemCount(t.get()) > kMaxStaticItems) fail(pos, "Data type too large");
    return keep(t);
  }

  // One index range of a static array: lo..hi or the name of an ordinal type.
  void parseIndexRange(int64_t& l, int64_t& h, OrdKind& kind) {
    SourcePos pos = peek().pos;
    if (at(Tok::Ident) && (peek(1).kind == Tok::Comma || peek(1).kind == Tok::RBracket)) {
      Sym s;
      if (lookup(peek().text, s, nullptr) && s.k == Sym::K::Type) {
        next();
        if (!s.type || s.type->ord == OrdKind::None) fail(pos, "Ordinal type expected");
        l = s.type->ordLow;
        h = s.type->ordHigh;
        kind = s.type->ord == OrdKind::Enum ? OrdKind::Integer : s.type->ord;
        return;
      }
    }
    ExprP lo = parseConstExpr();
    expect(Tok::DotDot);
    ExprP hi = parseConstExpr();
    OrdKind k2;
    l = ordinalConst(*lo, kind);
    h = ordinalConst(*hi, k2);
    if (kind != k2) fail(hi->pos, "Type mismatch in array bounds");
    if (h < l) fail(lo->pos, "High range limit < low range limit");
  }

  TypeP parseType() {
    NestGuard guard(*this);
    SourcePos pos = peek().pos;
    if (atIdent("packed")) next();
    if (accept(Tok::KwArray)) {
      if (accept(Tok::LBracket)) {
        struct Dim {
          int64_t lo, hi;
          OrdKind kind;
        };
        std::vector<Dim> dims;
        do {
          SourcePos dp = peek().pos;
          Dim d{};
          parseIndexRange(d.lo, d.hi, d.kind);
          // Variant arrays keep their high bound as low + count - 1, so it stays below MaxInt.
          if (d.lo < INT32_MIN || d.hi >= INT32_MAX) fail(dp, "Array bounds out of range");
          if (d.hi - d.lo >= kMaxStaticItems) fail(dp, "Array too large");
          dims.push_back(d);
        } while (accept(Tok::Comma));
        expect(Tok::RBracket);
        expect(Tok::KwOf);
        TypeP elem = parseType();
        for (auto it = dims.rbegin(); it != dims.rend(); ++it) {
          auto t = std::make_shared<TypeDesc>();
          t->st = SType::Array;
          t->name = "array";
          t->low = static_cast<int32_t>(it->lo);
          t->high = static_cast<int32_t>(it->hi);
          t->indexKind = it->kind;
          t->elem = elem;
          if (itemCount(t.get()) > kMaxStaticItems) fail(pos, "Array too large");
          elem = keep(t);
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
      return keep(t);
    }
    if (accept(Tok::KwSet)) {
      expect(Tok::KwOf);
      SourcePos mp = peek().pos;
      TypeP m = parseType();
      if (!m || m->ord == OrdKind::None) fail(mp, "Ordinal type expected");
      if (m->ordHigh - m->ordLow > 255 || m->ordLow < 0) fail(mp, "A set may only have up to 256 elements");
      auto t = std::make_shared<TypeDesc>();
      t->st = SType::Set;
      t->name = "set";
      t->elem = m;
      return keep(t);
    }
    if (at(Tok::KwRecord)) return parseRecord();
    if (at(Tok::LParen)) return parseEnum();
    bool subrange = at(Tok::IntLit) || at(Tok::StrLit) || at(Tok::Minus) || at(Tok::Plus) ||
                    (at(Tok::Ident) && peek(1).kind == Tok::DotDot);
    if (subrange) return parseSubrange();
    if (atIdent("class") || atIdent("object") || atIdent("interface"))
      fail(pos, "Classes declared in a script are not supported");
    if (at(Tok::Caret)) fail(pos, "Pointers are not supported");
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
      if (type && type->st == SType::Array && type->dynamic) {
        auto open = std::make_shared<TypeDesc>(*type);
        open->open = true;
        type = keep(open);
      }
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
      } else if (unboxed(p.type)) {
        p.intSlot = r.numInts++;
      } else {
        p.slot = r.numLocals++;
      }
    }
    if (r.isFunction && unboxed(r.resultType)) {
      r.resultIntSlot = r.numInts++;
    } else if (r.isFunction) {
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
      } else if (p.intSlot >= 0) {
        s.isInt = true;
        s.index = p.intSlot;
      } else {
        s.index = p.slot;
      }
      declare(p.name, s, r.pos);
    }
    if (r.isFunction) {
      Sym s;
      s.k = Sym::K::Var;
      s.level = r.level;
      s.index = r.resultIntSlot >= 0 ? r.resultIntSlot : r.resultSlot;
      s.isInt = r.resultIntSlot >= 0;
      s.type = r.resultType && r.resultType->st != SType::Variant ? r.resultType : nullptr;
      scope().names["result"] = s;
    }
  }

  ExprP resultExprOf(Routine& r, SourcePos pos) {
    Sym s;
    s.level = r.level;
    s.index = r.resultIntSlot >= 0 ? r.resultIntSlot : r.resultSlot;
    s.isInt = r.resultIntSlot >= 0;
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
      if (!declared && key == "goto") fail(pos, "'goto' is not supported");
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
      ExprP value = parseExpr();
      checkAssignable(*target, *value);
      bool intValue = value->st == SType::Integer || value->st == SType::Int64;
      bool narrow = target->st == SType::Integer;
      if (intValue) {
        if (auto* g = dynamic_cast<GlobalIntExpr*>(target.get()))
          return std::make_unique<IntSlotAssignStmt<GlobalIntSlot>>(g->where, narrow, std::move(value));
        if (auto* l = dynamic_cast<LocalIntExpr*>(target.get()))
          return std::make_unique<IntSlotAssignStmt<LocalIntSlot>>(l->where, narrow, std::move(value));
        if (auto* o = dynamic_cast<OuterIntExpr*>(target.get()))
          return std::make_unique<IntSlotAssignStmt<OuterIntSlot>>(o->where, narrow, std::move(value));
      }
      if (auto* v = dynamic_cast<VarExprBase*>(target.get())) {
        auto a = std::make_unique<VarAssignStmt>();
        bool intTarget = v->st == SType::Integer || v->st == SType::Int64;
        a->intStore = intTarget && (value->st == SType::Integer || value->st == SType::Int64);
        target.release();
        a->target.reset(v);
        a->value = std::move(value);
        return a;
      }
      auto a = std::make_unique<AssignStmt>();
      a->value = std::move(value);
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
    if (accept(Tok::KwIn)) {
      auto fi = std::make_unique<ForInStmt>();
      fi->var = std::move(s->var);
      fi->items = parseExpr();
      expect(Tok::KwDo);
      ++loopDepth_;
      fi->body = parseStatement();
      --loopDepth_;
      return fi;
    }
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
    struct PopScopes {
      Parser& p;
      int& n;
      ~PopScopes() {
        for (int i = 0; i < n; ++i) p.scopes_.pop_back();
      }
    } pop{*this, pushed};
    do {
      ExprP obj = parseExpr();
      Sym slot = newVar(nullptr);
      WithBinding b;
      b.slot = varExpr(slot, obj->pos);
      const TypeDesc* rt = obj->declaredType();
      if (rt && rt->st == SType::Record) {
        // The record's fields are names of this scope, reached through a reference to it.
        b.refIndex = routine() ? routine()->numRefs++ : prog_->numMainRefs++;
        Scope w;
        w.routine = routine();
        w.level = level();
        for (size_t i = 0; i < rt->fields.size(); ++i) {
          Sym fs;
          fs.k = Sym::K::Var;
          fs.level = level();
          fs.index = b.refIndex;
          fs.ref = true;
          fs.field = static_cast<int>(i);
          fs.type = rt->fields[i].type;
          w.names[asciiLower(rt->fields[i].name)] = fs;
        }
        b.object = std::move(obj);
        s->bindings.push_back(std::move(b));
        scopes_.push_back(std::move(w));
        ++pushed;
        continue;
      }
      b.object = std::move(obj);
      s->bindings.push_back(std::move(b));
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
    s->body = parseStatement();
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

  template <template <BinOp, bool> class Node, BinOp Op>
  static ExprP intNode(ExprP a, ExprP b) {
    auto* c = dynamic_cast<ConstExpr*>(b.get());
    if (c && c->isInt) return std::make_unique<Node<Op, true>>(std::move(a), std::move(b));
    return std::make_unique<Node<Op, false>>(std::move(a), std::move(b));
  }

  static ExprP intOperation(BinOp op, ExprP a, ExprP b) {
    switch (op) {
      case BinOp::Add: return intNode<IntOpExpr, BinOp::Add>(std::move(a), std::move(b));
      case BinOp::Sub: return intNode<IntOpExpr, BinOp::Sub>(std::move(a), std::move(b));
      case BinOp::Mul: return intNode<IntOpExpr, BinOp::Mul>(std::move(a), std::move(b));
      case BinOp::IntDiv: return intNode<IntOpExpr, BinOp::IntDiv>(std::move(a), std::move(b));
      case BinOp::Mod: return intNode<IntOpExpr, BinOp::Mod>(std::move(a), std::move(b));
      case BinOp::Eq: return intNode<IntCompareExpr, BinOp::Eq>(std::move(a), std::move(b));
      case BinOp::Ne: return intNode<IntCompareExpr, BinOp::Ne>(std::move(a), std::move(b));
      case BinOp::Lt: return intNode<IntCompareExpr, BinOp::Lt>(std::move(a), std::move(b));
      case BinOp::Le: return intNode<IntCompareExpr, BinOp::Le>(std::move(a), std::move(b));
      case BinOp::Gt: return intNode<IntCompareExpr, BinOp::Gt>(std::move(a), std::move(b));
      default: return intNode<IntCompareExpr, BinOp::Ge>(std::move(a), std::move(b));
    }
  }

  static bool isSetValue(const Expr& e) { return e.st == SType::Set || dynamic_cast<const SetLitExpr*>(&e); }

  ExprP makeBinary(BinOp op, ExprP a, ExprP b, SourcePos pos) {
    if (isSetValue(*a) && isSetValue(*b) && (a->st == SType::Set || b->st == SType::Set || op != BinOp::Eq)) {
      bool setOperator = op == BinOp::Add || op == BinOp::Sub || op == BinOp::Mul || op == BinOp::Eq ||
                         op == BinOp::Ne || op == BinOp::Le || op == BinOp::Ge;
      if (!setOperator) fail(pos, std::string("Operator '") + binOpText(op) + "' does not apply to sets");
      bool constant = a->isConstant() && b->isConstant();
      ExprP e = std::make_unique<SetBinaryExpr>(op, std::move(a), std::move(b));
      e->pos = pos;
      e->st = op == BinOp::Add || op == BinOp::Sub || op == BinOp::Mul ? SType::Set : SType::Boolean;
      return constant ? fold(std::move(e)) : std::move(e);
    }
    SType st;
    if (op >= BinOp::Eq) st = SType::Boolean;
    else if (op == BinOp::And || op == BinOp::Or || op == BinOp::Xor)
      st = (a->st == SType::Boolean && b->st == SType::Boolean) ? SType::Boolean
           : (isOrdinalType(a->st) && isOrdinalType(b->st)) ? arithType(BinOp::Add, a->st, b->st) : SType::Variant;
    else st = arithType(op, a->st, b->st);
    bool constant = a->isConstant() && b->isConstant();
    bool ints = (a->st == SType::Integer || a->st == SType::Int64) && (b->st == SType::Integer || b->st == SType::Int64);
    bool intArith = op == BinOp::Add || op == BinOp::Sub || op == BinOp::Mul || op == BinOp::IntDiv || op == BinOp::Mod;
    ExprP e;
    if (op == BinOp::And || op == BinOp::Or) e = std::make_unique<ShortCircuitExpr>(op == BinOp::And, std::move(a), std::move(b));
    else if (ints && intArith) e = intOperation(op, std::move(a), std::move(b));
    else if (ints && op >= BinOp::Eq) e = intOperation(op, std::move(a), std::move(b));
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
  ExprP parseArgs(std::vector<ExprP>& out, bool writeStyle, RefMask byRef = 0) {
    expect(Tok::LParen);
    if (accept(Tok::RParen)) return nullptr;
    do {
      ExprP a = parseExpr();
      if (out.size() < 64 && (byRef & refParam(static_cast<int>(out.size())))) {
        out.push_back(std::move(a));  // a variable argument (Str's result) is no write item
        continue;
      }
      const TypeDesc* dt = a->declaredType();
      const TypeDesc* enumeration = a->enumType ? a->enumType : dt && dt->ord == OrdKind::Enum ? dt : nullptr;
      if (writeStyle && at(Tok::Colon)) {
        auto w = std::make_unique<WriteArgExpr>();
        w->pos = a->pos;
        w->valueType = a->st;
        w->value = std::move(a);
        w->enumeration = enumeration;
        next();
        w->width = parseExpr();
        if (accept(Tok::Colon)) w->decimals = parseExpr();
        a = std::move(w);
      } else if (writeStyle) {
        auto w = std::make_unique<WriteArgExpr>();
        w->pos = a->pos;
        w->valueType = a->st;
        w->value = std::move(a);
        w->enumeration = enumeration;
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
        if (s.type && s.type->ord == OrdKind::Enum) e->enumType = s.type.get();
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
          parseArgs(c->args, fn->writeArgs, fn->byRef);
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
        if (ExprP range = typedRange(fn, c->args, pos)) return range;
        // Succ, Pred and casts keep an enumeration's type for Write.
        if (c->args.size() == 1 && (com::sameTextAscii(fn->name, "Succ") || com::sameTextAscii(fn->name, "Pred"))) {
          c->enumType = c->args[0]->enumType;
          c->st = c->args[0]->st;
        }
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
        if (s.type->ord == OrdKind::Enum) c->enumType = s.type.get();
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

  ExprP ordinalConstExpr(const TypeDesc& t, bool high, SourcePos pos) {
    OrdKind k = t.ord == OrdKind::Enum ? OrdKind::Integer : t.ord;
    int64_t v = high ? t.ordHigh : t.ordLow;
    SType st = k == OrdKind::Char ? SType::String : k == OrdKind::Boolean ? SType::Boolean
               : (v >= INT32_MIN && v <= INT32_MAX) ? SType::Integer : SType::Int64;
    auto e = std::make_unique<ConstExpr>(ordinalValue(k, v), st);
    e->pos = pos;
    if (t.ord == OrdKind::Enum) e->enumType = &t;
    return e;
  }

  // High(Integer), Low(TKind), High(Char): the bounds of an ordinal type name.
  ExprP typeRangeArg(const HostFunction* fn) {
    bool high = com::sameTextAscii(fn->name, "High");
    if (!high && !com::sameTextAscii(fn->name, "Low")) return nullptr;
    if (peek(1).kind != Tok::Ident || peek(2).kind != Tok::RParen) return nullptr;
    Sym s;
    if (!lookup(peek(1).text, s, nullptr) || s.k != Sym::K::Type || !s.type) return nullptr;
    SourcePos pos = peek(1).pos;
    const TypeDesc& t = *s.type;
    if (t.ord != OrdKind::None) {
      next();
      next();
      next();
      return ordinalConstExpr(t, high, pos);
    }
    if (t.st == SType::Array && !t.dynamic) {
      next();
      next();
      next();
      TypeDesc index;
      index.ord = t.indexKind;
      index.ordLow = t.low;
      index.ordHigh = t.high;
      return ordinalConstExpr(index, high, pos);
    }
    return nullptr;
  }

  // Low(x), High(x) of a variable whose type is known: an ordinal's range, a static array's
  // bounds in the type of its index.
  ExprP typedRange(const HostFunction* fn, const ExprList& args, SourcePos pos) {
    bool high = com::sameTextAscii(fn->name, "High");
    if ((!high && !com::sameTextAscii(fn->name, "Low")) || args.size() != 1) return nullptr;
    const TypeDesc* t = args[0]->declaredType();
    if (!t) return nullptr;
    if (t->ord != OrdKind::None && t->ord != OrdKind::Integer) return ordinalConstExpr(*t, high, pos);
    if (t->st == SType::Array && !t->dynamic && t->indexKind != OrdKind::Integer) {
      auto index = std::make_shared<TypeDesc>();
      index->ord = t->indexKind;
      index->ordLow = t->low;
      index->ordHigh = t->high;
      return ordinalConstExpr(*keep(index), high, pos);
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
      const TypeDesc* rt = e->declaredType();
      if (rt && rt->st == SType::Record && at(Tok::Dot)) {
        next();
        SourcePos fp = peek().pos;
        std::string fname = expectIdent();
        int fi = rt->fieldIndex(fname);
        if (fi < 0) fail(fp, "Unknown record field: '" + fname + "'");
        e = fieldExpr(std::move(e), fi, rt->fields[static_cast<size_t>(fi)].type, fp);
        continue;
      }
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
          ExprP index = parseExpr();
          if (t && t->st == SType::Array && !t->dynamic && t->indexKind != OrdKind::Integer)
            index = std::make_unique<OrdinalExpr>(std::move(index));
          ix->index.push_back(std::move(index));
          if (t && t->st == SType::Array) t = t->elem.get();
          else if (t && t->st == SType::String) t = TypeDesc::of(SType::String).get();
          else t = nullptr;
        } while (accept(Tok::Comma));
        expect(Tok::RBracket);
        if (t && t->st != SType::Variant) {
          ix->elemType = std::make_shared<TypeDesc>(*t);
          ix->st = t->st;
          if (t->ord == OrdKind::Enum) ix->enumType = t;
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
  std::unique_ptr<Parser> parser;
  try {
    parser = std::make_unique<Parser>(source, libraries);
  } catch (const ScriptError&) {
    throw;
  } catch (const std::exception& e) {
    throw ScriptError(ScriptError::Kind::Syntax, e.what(), SourcePos{});
  }
  return parser->run();
}

}  // namespace fis::pascal
