// The executable syntax tree. The parser resolves every name while it builds the tree, so a
// variable is a slot (global, local or in an enclosing routine's frame), a call knows its
// routine, and only members of objects whose class is known at run time only are looked up
// by name (with a per-node cache).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Host.h"
#include "Runtime.h"
#include "ScriptTypes.h"
#include "VariantOps.h"

namespace fis::pascal {

struct Expr;
struct Stmt;
using ExprP = std::unique_ptr<Expr>;
using StmtP = std::unique_ptr<Stmt>;
using ExprList = std::vector<ExprP>;

enum class Flow : uint8_t { Normal, Break, Continue, Exit };

// Stored into a slot of declared type `t` (nullptr: Variant).
Variant coerceTo(const TypeDesc* t, Variant v);
Variant defaultValue(const TypeDesc* t);

struct Expr {
  SourcePos pos;
  SType st = SType::Variant;  // static type as far as the parser knows it
  const TypeDesc* enumType = nullptr;  // the enumeration the value belongs to, when known
  virtual ~Expr() = default;
  virtual Variant eval(Frame& f) = 0;
  // The value as an integer, for nodes the parser typed Integer or Int64; and as a condition.
  virtual int64_t evalInt(Frame& f) { return eval(f).toInt64(); }
  virtual bool evalBool(Frame& f) { return truthOf(eval(f)); }
  // Runs the expression as a statement (a call whose result is dropped).
  virtual void run(Frame& f) { eval(f); }
  virtual bool isConstant() const { return false; }
  virtual bool isVariable() const { return false; }  // a plain variable or parameter
  // The value itself, without a copy, for variables and constants (nullptr otherwise).
  virtual const Variant* peek(Frame&) { return nullptr; }
  // Lvalues.
  virtual bool assignable() const { return false; }
  virtual Variant* addr(Frame&) { return nullptr; }  // direct storage, when there is one
  virtual void assign(Frame& f, Variant v);
  // A property that takes an index (obj.Items[i]); false when this is no such property.
  virtual bool indexedGet(Frame&, VariantList&, Variant&) { return false; }
  virtual bool indexedSet(Frame&, VariantList&, const Variant&) { return false; }
  virtual const TypeDesc* declaredType() const { return nullptr; }
  // The argument list of a call, for the parser.
  virtual ExprList* callArgs() { return nullptr; }
};

// Another node's argument seen a second time: the member call and the outer meaning of a
// name inside `with` share one parsed argument list.
struct ArgRefExpr : Expr {
  Expr* target;
  explicit ArgRefExpr(Expr* t) : target(t) {
    pos = t->pos;
    st = t->st;
  }
  Variant eval(Frame& f) override { return target->eval(f); }
  void run(Frame& f) override { target->run(f); }
  bool isConstant() const override { return target->isConstant(); }
  bool isVariable() const override { return target->isVariable(); }
  const Variant* peek(Frame& f) override { return target->peek(f); }
  bool assignable() const override { return target->assignable(); }
  Variant* addr(Frame& f) override { return target->addr(f); }
  void assign(Frame& f, Variant v) override { target->assign(f, std::move(v)); }
  bool indexedGet(Frame& f, VariantList& i, Variant& o) override { return target->indexedGet(f, i, o); }
  bool indexedSet(Frame& f, VariantList& i, const Variant& v) override { return target->indexedSet(f, i, v); }
  const TypeDesc* declaredType() const override { return target->declaredType(); }
};

struct Stmt {
  SourcePos pos;
  virtual ~Stmt() = default;
  virtual Flow exec(Frame& f) = 0;
};

// --- script routines ------------------------------------------------------------------------

enum class ParamMode : uint8_t { Value, Const, Var, Out };

struct Param {
  std::string name;
  ParamMode mode = ParamMode::Value;
  TypeP type;
  ExprP defaultValue;  // constant, or null
  int slot = -1;       // value and const parameters
  int intSlot = -1;    // value and const parameters of type Integer or Int64 (unboxed)
  int refSlot = -1;    // var and out parameters
  int shadowSlot = -1; // copy of an argument that has no storage of its own (a property)
};

struct Routine {
  std::string name;
  SourcePos pos;
  bool isFunction = false;
  TypeP resultType;
  int level = 1;  // top-level routines 1, nested ones deeper
  std::vector<Param> params;
  int numLocals = 0;
  int numRefs = 0;
  int numInts = 0;
  int resultSlot = -1;
  int resultIntSlot = -1;  // instead of resultSlot for an Integer or Int64 result
  std::vector<std::pair<int, Variant>> inits;  // typed locals and their initial values
  std::vector<std::pair<int, int64_t>> intInits;  // initialized Integer locals
  StmtP body;
  bool defined = false;
  bool forward = false;
  // Every local, parameter and the result are unboxed integers (no Variant slots, no var
  // parameters): calls take the short way.
  bool intsOnly() const;
  int minArgs() const;
};

// --- expressions ----------------------------------------------------------------------------

struct ConstExpr : Expr {
  Variant value;
  int64_t ival = 0;  // the value when it is an integer
  bool isInt = false;
  explicit ConstExpr(Variant v, SType t = SType::Variant) : value(std::move(v)) {
    st = t;
    isInt = value.kind() == VarKind::Int32 || value.kind() == VarKind::Int64;
    if (isInt) ival = value.toInt64();
  }
  Variant eval(Frame&) override { return value; }
  int64_t evalInt(Frame& f) override { return isInt ? ival : Expr::evalInt(f); }
  bool isConstant() const override { return true; }
  const Variant* peek(Frame&) override { return &value; }
};

struct VarExprBase : Expr {
  TypeP type;
  bool assignable() const override { return true; }
  bool isVariable() const override { return true; }
  const TypeDesc* declaredType() const override { return type.get(); }
  void assign(Frame& f, Variant v) override {
    Variant* p = addr(f);
    if (!type || fits(type->st, v.kind())) *p = std::move(v);
    else *p = coerceTo(type.get(), std::move(v));
  }
  // The value already has the declared type's kind (no conversion needed).
  static bool fits(SType st, VarKind k) {
    switch (st) {
      case SType::Integer: return k == VarKind::Int32;
      case SType::Int64: return k == VarKind::Int64;
      case SType::Float: return k == VarKind::Double;
      case SType::String: return k == VarKind::String;
      case SType::Boolean: return k == VarKind::Bool;
      case SType::Variant: return true;
      default: return false;
    }
  }
  Variant eval(Frame& f) override { return *addr(f); }
  int64_t evalInt(Frame& f) override { return addr(f)->toInt64(); }
  const Variant* peek(Frame& f) override { return addr(f); }
  // Stores an integer (the variable's type is Integer or Int64).
  virtual void storeInt(Frame& f, int64_t v) {
    Variant* p = addr(f);
    if (st == SType::Integer) *p = Variant(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))));
    else *p = Variant(v);
  }
};

// An Integer or Int64 variable held unboxed. It has no Variant storage (addr() is null): a var
// argument works on a copy that is written back after the call.
struct IntVarExprBase : VarExprBase {
  virtual int64_t* slot(Frame& f) = 0;
  Variant* addr(Frame&) override { return nullptr; }
  const Variant* peek(Frame&) override { return nullptr; }
  void assign(Frame& f, Variant v) override;
};

// Where: a functor giving the slot; each kind of variable gets its own calls without a second
// virtual step.
template <class Where>
struct IntVarExpr : IntVarExprBase {
  Where where;
  explicit IntVarExpr(Where w) : where(w) {}
  int64_t* slot(Frame& f) override { return where(f); }
  Variant eval(Frame& f) override {
    int64_t v = *where(f);
    if (st == SType::Integer) return Variant(static_cast<int32_t>(v));
    return Variant(v);
  }
  int64_t evalInt(Frame& f) override { return *where(f); }
  bool evalBool(Frame& f) override { return *where(f) != 0; }
  void storeInt(Frame& f, int64_t v) override {
    *where(f) = st == SType::Integer ? static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))) : v;
  }
};

struct GlobalIntSlot {
  int index;
  int64_t* operator()(Frame& f) const { return &f.in->globalInts[static_cast<size_t>(index)]; }
};
struct LocalIntSlot {
  int index;
  int64_t* operator()(Frame& f) const { return &f.ints[index]; }
};
struct OuterIntSlot {
  int hops, index;
  int64_t* operator()(Frame& f) const {
    Frame* p = &f;
    for (int i = 0; i < hops; ++i) p = p->up;
    return &p->ints[index];
  }
};
// Assignment of an integer value to an unboxed variable of the kind Where finds.
template <class Where>
struct IntSlotAssignStmt : Stmt {
  Where where;
  bool narrow;  // an Integer variable: the value wraps to 32 bits
  ExprP value;
  IntSlotAssignStmt(Where w, bool n, ExprP v) : where(w), narrow(n), value(std::move(v)) {}
  Flow exec(Frame& f) override;
};

using GlobalIntExpr = IntVarExpr<GlobalIntSlot>;
using LocalIntExpr = IntVarExpr<LocalIntSlot>;
using OuterIntExpr = IntVarExpr<OuterIntSlot>;

struct GlobalVarExpr : VarExprBase {
  int index;
  explicit GlobalVarExpr(int i) : index(i) {}
  Variant* addr(Frame& f) override { return &f.in->globals[static_cast<size_t>(index)]; }
};

struct LocalVarExpr : VarExprBase {
  int index;
  explicit LocalVarExpr(int i) : index(i) {}
  Variant* addr(Frame& f) override { return &f.vals[index]; }
};

struct OuterVarExpr : VarExprBase {
  int hops, index;
  OuterVarExpr(int h, int i) : hops(h), index(i) {}
  Variant* addr(Frame& f) override {
    Frame* p = &f;
    for (int i = 0; i < hops; ++i) p = p->up;
    return &p->vals[index];
  }
};

struct RefVarExpr : VarExprBase {
  int hops, index;
  RefVarExpr(int h, int i) : hops(h), index(i) {}
  Variant* addr(Frame& f) override {
    Frame* p = &f;
    for (int i = 0; i < hops; ++i) p = p->up;
    return p->refs[index];
  }
};

struct HostVarExpr : Expr {
  const HostVariable* var;
  explicit HostVarExpr(const HostVariable* v) : var(v) {}
  Variant eval(Frame&) override { return var->get(); }
  bool assignable() const override { return static_cast<bool>(var->set); }
  void assign(Frame&, Variant v) override;
};

struct BinaryExpr : Expr {
  BinOp op;
  ExprP l, r;
  bool direct;  // both operands are variables or constants: read them in place
  BinaryExpr(BinOp o, ExprP a, ExprP b)
      : op(o), l(std::move(a)), r(std::move(b)),
        direct((l->isVariable() || l->isConstant()) && (r->isVariable() || r->isConstant())) {}
  Variant eval(Frame& f) override;
};

// + - * div mod on two operands the parser knows to be integers: computed without Variants on
// the way, with the results Variant arithmetic gives (Integer op Integer widens to Int64
// rather than overflowing; Int64 wraps around). One node type per operator.
struct IntBinaryExpr : Expr {
  ExprP l, r;
  bool wide;  // an operand is an Int64
  IntBinaryExpr(ExprP a, ExprP b)
      : l(std::move(a)), r(std::move(b)), wide(l->st == SType::Int64 || r->st == SType::Int64) {}
  Variant eval(Frame& f) override {
    int64_t v = evalInt(f);
    if (!wide && v >= INT32_MIN && v <= INT32_MAX) return Variant(static_cast<int32_t>(v));
    return Variant(v);
  }
};

int64_t intDivide(BinOp op, int64_t x, int64_t y);  // div and mod; raises EDivByZero

// The right operand of an integer node: evaluated, or a constant read from the node itself.
template <bool ConstRight>
struct IntRight {
  static int64_t get(Expr& r, int64_t k, Frame& f) {
    if constexpr (ConstRight) return k;
    else return r.evalInt(f);
  }
};

template <BinOp Op, bool ConstRight>
struct IntOpExpr : IntBinaryExpr {
  int64_t k = 0;
  IntOpExpr(ExprP a, ExprP b) : IntBinaryExpr(std::move(a), std::move(b)) {
    if constexpr (ConstRight) k = static_cast<const ConstExpr*>(r.get())->ival;  // the parser checked it is one
  }
  int64_t evalInt(Frame& f) override {
    int64_t x = l->evalInt(f);
    int64_t y = IntRight<ConstRight>::get(*r, k, f);
    uint64_t ux = static_cast<uint64_t>(x), uy = static_cast<uint64_t>(y);
    if constexpr (Op == BinOp::Add) return static_cast<int64_t>(ux + uy);
    else if constexpr (Op == BinOp::Sub) return static_cast<int64_t>(ux - uy);
    else if constexpr (Op == BinOp::Mul) return static_cast<int64_t>(ux * uy);
    else return intDivide(Op, x, y);
  }
};

// = <> < <= > >= on two integers.
template <BinOp Op, bool ConstRight>
struct IntCompareExpr : Expr {
  ExprP l, r;
  int64_t k = 0;
  IntCompareExpr(ExprP a, ExprP b) : l(std::move(a)), r(std::move(b)) {
    if constexpr (ConstRight) k = static_cast<const ConstExpr*>(r.get())->ival;  // the parser checked it is one
  }
  bool evalBool(Frame& f) override {
    int64_t x = l->evalInt(f);
    int64_t y = IntRight<ConstRight>::get(*r, k, f);
    if constexpr (Op == BinOp::Eq) return x == y;
    else if constexpr (Op == BinOp::Ne) return x != y;
    else if constexpr (Op == BinOp::Lt) return x < y;
    else if constexpr (Op == BinOp::Le) return x <= y;
    else if constexpr (Op == BinOp::Gt) return x > y;
    else return x >= y;
  }
  Variant eval(Frame& f) override { return Variant(evalBool(f)); }
};

// and/or: short-circuit when the left operand is a Boolean, bitwise otherwise.
struct ShortCircuitExpr : Expr {
  bool isAnd;
  ExprP l, r;
  ShortCircuitExpr(bool a, ExprP x, ExprP y) : isAnd(a), l(std::move(x)), r(std::move(y)) {}
  Variant eval(Frame& f) override;
  bool evalBool(Frame& f) override {
    if (l->st != SType::Boolean || r->st != SType::Boolean) return Expr::evalBool(f);
    return isAnd ? (l->evalBool(f) && r->evalBool(f)) : (l->evalBool(f) || r->evalBool(f));
  }
};

struct NegateExpr : Expr {
  ExprP e;
  explicit NegateExpr(ExprP x) : e(std::move(x)) {}
  Variant eval(Frame& f) override { return negate(e->eval(f)); }
};

struct NotExpr : Expr {
  ExprP e;
  explicit NotExpr(ExprP x) : e(std::move(x)) {}
  Variant eval(Frame& f) override { return logicalNot(e->eval(f)); }
  bool evalBool(Frame& f) override { return e->st == SType::Boolean ? !e->evalBool(f) : Expr::evalBool(f); }
};

struct SetItem {
  ExprP lo, hi;  // hi null: a single value
};

struct InExpr : Expr {
  ExprP value;
  std::vector<SetItem> items;  // a set literal
  ExprP set;                   // or a value holding an array of the members
  Variant eval(Frame& f) override;
};

// [a, b, 1..3]: a set for `in`; as a value (an open array argument) a Variant array.
struct SetLitExpr : Expr {
  std::vector<SetItem> items;
  Variant eval(Frame& f) override;
  bool isConstant() const override;
};

struct IsExpr : Expr {
  ExprP value;
  const ClassInfo* cls;
  IsExpr(ExprP v, const ClassInfo* c) : value(std::move(v)), cls(c) {}
  Variant eval(Frame& f) override;
};

struct AsExpr : Expr {
  ExprP value;
  const ClassInfo* cls;
  AsExpr(ExprP v, const ClassInfo* c) : value(std::move(v)), cls(c) {}
  Variant eval(Frame& f) override;
};

// [a, b, c] outside an `in`: a Variant array, as an open array argument.
struct ArrayLitExpr : Expr {
  ExprList items;
  Variant eval(Frame& f) override;
};

struct IndexExpr : Expr {
  ExprP base;
  ExprList index;
  TypeP elemType;  // declared item type of a typed array, else null
  bool assignable() const override { return true; }
  Variant eval(Frame& f) override;
  Variant* addr(Frame& f) override;
  void assign(Frame& f, Variant v) override;
  const TypeDesc* declaredType() const override { return elemType.get(); }
};

// A field of a record value (records are held as Variant arrays of their fields).
struct FieldExpr : Expr {
  ExprP base;
  int index = 0;
  TypeP type;  // the field's declared type, or null for a Variant
  bool assignable() const override { return base->assignable(); }
  Variant eval(Frame& f) override;
  const Variant* peek(Frame& f) override;
  Variant* addr(Frame& f) override;
  void assign(Frame& f, Variant v) override;
  const TypeDesc* declaredType() const override { return type.get(); }
};

// The ordinal number of a Char or Boolean value, as an index of an array over such a range.
struct OrdinalExpr : Expr {
  ExprP value;
  explicit OrdinalExpr(ExprP v) : value(std::move(v)) {
    pos = value->pos;
    st = SType::Integer;
  }
  Variant eval(Frame& f) override;
};

// + - * = <> <= >= on sets.
struct SetBinaryExpr : Expr {
  BinOp op;
  ExprP l, r;
  SetBinaryExpr(BinOp o, ExprP a, ExprP b) : op(o), l(std::move(a)), r(std::move(b)) {}
  Variant eval(Frame& f) override;
};

// Member of an object by name: property, method or, for other Dispatch objects, invoke.
struct MemberRef {
  std::string name;
  const ClassInfo* cls = nullptr;  // cache: the class last seen and what the name meant there
  const MethodInfo* method = nullptr;
  const PropertyInfo* prop = nullptr;
  void resolve(const ClassInfo* c);
};

struct MemberExpr : Expr {
  ExprP object;
  MemberRef member;
  ExprList args;
  bool parens = false;
  Variant eval(Frame& f) override;
  bool assignable() const override { return !parens; }
  void assign(Frame& f, Variant v) override;
  bool indexedGet(Frame& f, VariantList& idx, Variant& out) override;
  bool indexedSet(Frame& f, VariantList& idx, const Variant& v) override;
};

// A name inside `with obj do`: the object's member when it has one, else the outer meaning.
struct WithMemberExpr : Expr {
  ExprP object;  // the hidden slot holding the with-object
  MemberRef member;
  ExprList args;
  bool parens = false;
  ExprP fallback;  // null: an unknown name (fails at run time)
  ExprList ownedArgs;  // the arguments, when no fallback holds them
  Variant eval(Frame& f) override;
  void run(Frame& f) override { eval(f); }
  bool assignable() const override { return true; }
  Variant* addr(Frame& f) override;
  void assign(Frame& f, Variant v) override;
  bool indexedGet(Frame& f, VariantList& idx, Variant& out) override;
  bool indexedSet(Frame& f, VariantList& idx, const Variant& v) override;

 private:
  bool objectHas(Frame& f, Variant& obj);
};

struct ClassCallExpr : Expr {
  const ClassInfo* cls;
  const ClassMethodInfo* method;
  ExprList args;
  Variant eval(Frame& f) override;
  ExprList* callArgs() override { return &args; }
};

struct HostCallExpr : Expr {
  const HostFunction* fn;
  ExprList args;
  Variant eval(Frame& f) override;
  ExprList* callArgs() override { return &args; }
};

struct ScriptCallExpr : Expr {
  Routine* routine;
  ExprList args;  // null entries take the parameter's default
  int linkHops;   // frames to walk up from the caller to the callee's enclosing frame
  uint8_t intsOnlyKnown = 0;  // 0: not looked at yet (routines are complete once the script runs), 1 no, 2 yes
  Variant eval(Frame& f) override;
  int64_t evalInt(Frame& f) override;
  void run(Frame& f) override { call(f, nullptr, nullptr); }

 private:
  // Runs the routine; the result goes to `out` or, for an unboxed one, to `intOut`.
  void call(Frame& f, Variant* out, int64_t* intOut);

 public:
  const TypeDesc* declaredType() const override { return routine->resultType.get(); }
  ExprList* callArgs() override { return &args; }
};

// A call of a routine declared further down; bound when the parser has read the whole script.
struct PendingCallExpr : Expr {
  std::string name;
  ExprList args;
  int callerLevel = 0;
  bool lenient = false;  // inside `with`: an unresolved name fails at run time instead
  ExprP target;
  Variant eval(Frame& f) override;
  void run(Frame& f) override;
  // Before resolution the arguments are here; after it, in the target call.
  ExprList* callArgs() override { return target ? target->callArgs() : &args; }
};

// A value converted to a declared type: Integer(x), string(v).
struct CastExpr : Expr {
  ExprP value;
  TypeP type;
  Variant eval(Frame& f) override;
  const TypeDesc* declaredType() const override { return type.get(); }
};

// Write-style argument with a width and decimals (x:8:2): the text Write prints.
struct WriteArgExpr : Expr {
  ExprP value, width, decimals;
  SType valueType;
  const TypeDesc* enumeration = nullptr;  // an enumeration's values are written by name
  Variant eval(Frame& f) override;
};

// --- statements -----------------------------------------------------------------------------

struct BlockStmt : Stmt {
  std::vector<StmtP> items;
  Flow exec(Frame& f) override;
};

struct AssignStmt : Stmt {
  ExprP target, value;
  Flow exec(Frame& f) override;
};

// Assignment to a plain variable or parameter: its storage is found once, and an integer value
// of an integer variable is stored without a Variant on the way.
struct VarAssignStmt : Stmt {
  std::unique_ptr<VarExprBase> target;
  ExprP value;
  bool intStore = false;  // target Integer or Int64, value typed integral
  Flow exec(Frame& f) override;
};

struct CallStmt : Stmt {
  ExprP call;
  Flow exec(Frame& f) override;
};

struct IfStmt : Stmt {
  ExprP cond;
  StmtP then, otherwise;
  Flow exec(Frame& f) override;
};

struct WhileStmt : Stmt {
  ExprP cond;
  StmtP body;
  Flow exec(Frame& f) override;
};

struct RepeatStmt : Stmt {
  StmtP body;
  ExprP cond;
  Flow exec(Frame& f) override;
};

struct ForStmt : Stmt {
  ExprP var, from, to;
  bool down = false;
  StmtP body;
  Flow exec(Frame& f) override;
};

// for x in items: the items of an array or set, the characters of a string.
struct ForInStmt : Stmt {
  ExprP var, items;
  StmtP body;
  Flow exec(Frame& f) override;
};

struct CaseBranch {
  std::vector<SetItem> labels;
  StmtP body;
};

struct CaseStmt : Stmt {
  ExprP selector;
  std::vector<CaseBranch> branches;
  StmtP otherwise;
  Flow exec(Frame& f) override;
};

struct OnClause {
  const ClassInfo* cls = nullptr;
  ExprP var;  // null without a name
  StmtP body;
};

struct TryExceptStmt : Stmt {
  StmtP body;
  std::vector<OnClause> handlers;  // empty: the except part handles everything
  StmtP handleAll;                 // the statements after `except` (no `on`), or the `else`
  Flow exec(Frame& f) override;
};

struct TryFinallyStmt : Stmt {
  StmtP body, final;
  Flow exec(Frame& f) override;
};

struct RaiseStmt : Stmt {
  ExprP value;  // null: re-raise
  Flow exec(Frame& f) override;
};

struct FlowStmt : Stmt {
  Flow flow;
  explicit FlowStmt(Flow fl) : flow(fl) {}
  Flow exec(Frame& f) override;
};

struct ExitStmt : Stmt {
  ExprP value, result;  // Exit(value) stores into the function result first
  Flow exec(Frame& f) override;
};

struct WithBinding {
  ExprP slot;         // the hidden slot holding the object (or a record without storage)
  ExprP object;
  int refIndex = -1;  // a record: the reference slot of this frame that points to it
};

struct WithStmt : Stmt {
  std::vector<WithBinding> bindings;
  StmtP body;
  Flow exec(Frame& f) override;
};

struct EmptyStmt : Stmt {
  Flow exec(Frame&) override { return Flow::Normal; }
};

}  // namespace fis::pascal
