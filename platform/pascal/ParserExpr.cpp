// Reading expressions and designators.
#include "ParserImpl.h"

namespace fis::pascal::parsing {

// Leaves op unset when it returns false, so a caller may read op only after true.
bool Parser::relational(Tok t, BinOp& op) {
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

// Turns an operator known while parsing into a node type specialised for it; intNode further picks
// the variant for a constant right operand. Only the five arithmetic operators named here and the
// six comparisons may be passed: whatever is not listed ends in the default and becomes >=.
// makeBinary keeps to this by testing intArith or op >= Eq first.
ExprP Parser::intOperation(BinOp op, ExprP a, ExprP b) {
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

// Shared by the three precedence levels: picks the node class and static type from the operand
// types, then folds the result if both operands are constant. Two literals compared with = skip
// the set branch unless one of them has the type Set, and take the general path below.
ExprP Parser::makeBinary(BinOp op, ExprP a, ExprP b, SourcePos pos) {
  if (isSetValue(*a) && isSetValue(*b) && (a->st == SType::Set || b->st == SType::Set || op != BinOp::Eq)) {
    bool setOperator = op == BinOp::Add || op == BinOp::Sub || op == BinOp::Mul || op == BinOp::Eq ||
                       op == BinOp::Ne || op == BinOp::Le || op == BinOp::Ge;
    if (!setOperator) fail(pos, std::string("Operator '") + binOpText(op) + "' does not apply to sets");
    // Read before the operands are moved into the node, since a and b are null afterwards.
    bool constant = a->isConstant() && b->isConstant();
    ExprP e = std::make_unique<SetBinaryExpr>(op, std::move(a), std::move(b));
    e->pos = pos;
    e->st = op == BinOp::Add || op == BinOp::Sub || op == BinOp::Mul ? SType::Set : SType::Boolean;
    return constant ? fold(std::move(e)) : std::move(e);
  }
  SType st;
  // Relies on the order of BinOp: the comparisons stand from Eq on, so one test covers them. For
  // and, or and xor, two Booleans give Boolean, while ordinals are typed as in an addition:
  // Integer with Int64 gives Int64. Everything else is left as Variant.
  if (op >= BinOp::Eq) st = SType::Boolean;
  else if (op == BinOp::And || op == BinOp::Or || op == BinOp::Xor)
    st = (a->st == SType::Boolean && b->st == SType::Boolean) ? SType::Boolean
         : (isOrdinalType(a->st) && isOrdinalType(b->st)) ? arithType(BinOp::Add, a->st, b->st) : SType::Variant;
  else st = arithType(op, a->st, b->st);
  bool constant = a->isConstant() && b->isConstant();
  bool ints = (a->st == SType::Integer || a->st == SType::Int64) && (b->st == SType::Integer || b->st == SType::Int64);
  bool intArith = op == BinOp::Add || op == BinOp::Sub || op == BinOp::Mul || op == BinOp::IntDiv || op == BinOp::Mod;
  ExprP e;
  // and and or take this node for any operand types, integers included, so this test must come
  // before the integer ones. xor, /, shl and shr fall through to BinaryExpr even for two integers.
  if (op == BinOp::And || op == BinOp::Or) e = std::make_unique<ShortCircuitExpr>(op == BinOp::And, std::move(a), std::move(b));
  else if (ints && intArith) e = intOperation(op, std::move(a), std::move(b));
  else if (ints && op >= BinOp::Eq) e = intOperation(op, std::move(a), std::move(b));
  else e = std::make_unique<BinaryExpr>(op, std::move(a), std::move(b));
  // Position and type are set before folding, because fold copies both to the constant and reports
  // a failing evaluation as a syntax error at this position.
  e->pos = pos;
  e->st = st;
  return constant ? fold(std::move(e)) : std::move(e);
}

// Lowest precedence level: comparisons, in and is, grouped from the left, so a = b = c means (a =
// b) = c. As and and or bind tighter, x > 0 and y reads as x > (0 and y), which is why scripts put
// comparisons in parentheses. The guard stops deep nesting with a syntax error before the
// recursion can exhaust the stack.
ExprP Parser::parseExpr() {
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
      // A literal gives up its items, so x in [1, 3..5] keeps the two items directly in the node;
      // any other right side stays whole in set. For x in [] the item list is empty and set is
      // null.
      if (auto* lit = dynamic_cast<SetLitExpr*>(rhs.get())) in->items = std::move(lit->items);
      else in->set = std::move(rhs);
      e = std::move(in);
    } else if (accept(Tok::KwIs)) {
      SourcePos cp = peek().pos;
      std::string n = expectIdent();
      Sym s;
      // Names are resolved without regard to with-objects here, as a class cannot be a member of
      // one. The error points at the class name, not at the operator.
      if (!lookup(n, s, nullptr) || s.k != Sym::K::Class) fail(cp, "Class type expected: '" + n + "'");
      e = std::make_unique<IsExpr>(std::move(e), s.cls);
      e->pos = pos;
      e->st = SType::Boolean;
    } else {
      return e;
    }
  }
}

// Middle level: additive operators together with or and xor. Each round wraps the expression so
// far as the left operand, so 10 - 3 - 2 is (10 - 3) - 2 = 5.
ExprP Parser::parseSimple() {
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

ExprP Parser::parseTerm() {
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
      // The right side is a class name rather than a factor, so this case builds its node itself
      // and continues the loop, bypassing makeBinary. No postfix is read after the class name: a
      // member of the result needs parentheses, as in (x as TFoo).Name.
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

// Tightest level. Signs and not are read here and apply to a single factor, so -a * b is (-a) * b
// and not a = b is (not a) = b.
ExprP Parser::parseFactor() {
  NestGuard guard(*this);
  const Token& t = peek();
  SourcePos pos = t.pos;
  switch (t.kind) {
    case Tok::IntLit: {
      int64_t v = next().ival;
      // The smallest type that holds the value is chosen: 2147483647 is an Integer, 2147483648 an
      // Int64. This decides the result type of later arithmetic.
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
      // Parenthesised expressions may be followed by .member or [index]; literals return without
      // that step.
      return parsePostfix(std::move(e));
    }
    case Tok::KwNot: {
      next();
      ExprP inner = parseFactor();
      // Asked before inner is moved away; a constant operand is folded at once, so not True can
      // serve where a constant is required.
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
    // False marks a value position: procedures are rejected there and := does not create a
    // variable.
    case Tok::Ident: return parseDesignator(false);
    default: expected("Expression");
  }
}

// A single value leaves hi null, so [1, 3..5] yields the items (1, null) and (3, 5). Bounds are
// kept as expressions and are not compared here. A trailing comma fails, because another
// expression must follow it.
ExprP Parser::parseSetLiteral() {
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

ExprP Parser::parseArgs(std::vector<ExprP>& out, bool writeStyle, RefMask byRef) {
  expect(Tok::LParen);
  if (accept(Tok::RParen)) return nullptr;
  do {
    ExprP a = parseExpr();
    // The size of out is the index of the argument just read, so the test has to come before it is
    // appended. The mask covers 64 positions; later arguments count as plain values.
    if (out.size() < 64 && (byRef & refParam(static_cast<int>(out.size())))) {
      out.push_back(std::move(a));  // a variable argument (Str's result) is no write item
      continue;
    }
    const TypeDesc* dt = a->declaredType();
    // Worked out while a still owns the expression, as both branches below move it into the
    // wrapper. It lets a write item carry the enumeration its number belongs to.
    const TypeDesc* enumeration = a->enumType ? a->enumType : dt && dt->ord == OrdKind::Enum ? dt : nullptr;
    // In x:8:2 the width is 8 and the decimals 2; both stay null when absent. Without writeStyle a
    // colon is not consumed, and the closing parenthesis check rejects it.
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

// Runs after parsing, when every argument is known. Positions past 64 have no bit in the mask and
// are not checked; the message counts from 1.
void Parser::checkRefArgs(const std::string& name, std::vector<ExprP>& args, RefMask mask) {
  for (size_t i = 0; i < args.size() && i < 64; ++i)
    if ((mask & refParam(static_cast<int>(i))) && args[i] && !args[i]->assignable())
      fail(args[i]->pos, "Variable required for argument " + std::to_string(i + 1) + " of '" + name + "'");
}

// Checks count, variable parameters and types, then builds the call. Used both for routines
// already declared and, through resolvePending, for those declared after the call, so callerLevel
// is passed in instead of being read from the current scope.
ExprP Parser::makeScriptCall(Routine* r, std::vector<ExprP> args, int callerLevel, SourcePos pos) {
  int n = static_cast<int>(args.size());
  if (n < r->minArgs()) fail(pos, "Not enough actual parameters for '" + r->name + "'");
  // Must precede the loop, which indexes params by argument number. Omitted optional arguments are
  // not filled in; the node's list is simply shorter.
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
  // Number of frames to climb from the caller to the scope that declares the routine. A level 1
  // routine called from the main block gives 0 - 0 = 0, calling itself 1 - 0 = 1, and a level 2
  // routine called by its owner 1 - 1 = 0.
  c->linkHops = callerLevel - (r->level - 1);
  c->st = r->resultType ? r->resultType->st : SType::Variant;
  return c;
}

// Searches the whole stack, not just the top, so a nested routine can set the result of the
// function around it.
bool Parser::parsingBodyOf(const Routine* r) const {
  for (auto* x : routineStack_)
    if (x == r) return true;
  return false;
}

// Builds the node for a resolved name, with the parser standing just after that name; arguments,
// casts and qualified members are consumed here. pos is the place of the name, used for errors and
// for the node.
ExprP Parser::primaryFromSym(const Sym& s, const std::string& name, SourcePos pos, bool statementStart) {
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
      // Only a following := makes the name mean the result. In F := F + 1 inside F, the left F is
      // the result and the right one a recursive call, even without parentheses.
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
        // Tried before the arguments are parsed, because a bare type name such as in High(Integer)
        // would be rejected as not being a value.
        if (ExprP range = typeRangeArg(fn)) return range;
        parseArgs(c->args, fn->writeArgs, fn->byRef);
      }
      // Joins the argument types as a chain of additions and overrides the declared result type:
      // Integer and Float give Float, Integer and Int64 give Int64.
      if (fn->resultLikeArgs && !c->args.empty()) {
        SType st = c->args[0]->st;
        for (auto& a : c->args) st = arithType(BinOp::Add, st, a->st);
        c->st = st;
      }
      int n = static_cast<int>(c->args.size());
      if (n < fn->minArgs) fail(pos, "Not enough actual parameters for '" + fn->name + "'");
      // A negative maxArgs means no upper limit.
      if (fn->maxArgs >= 0 && n > fn->maxArgs) fail(pos, "Too many actual parameters for '" + fn->name + "'");
      if (fn->isProcedure && !statementStart) fail(pos, "Procedure '" + fn->name + "' has no value");
      checkRefArgs(fn->name, c->args, fn->byRef);
      // The constant replaces the whole call, and the parsed arguments are dropped with c.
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
      // Without a parenthesis a class name has to be followed by a class method; on its own it is
      // not a value.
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
    // Looks in the named library alone, so a name hidden by a declaration or a later library can
    // still be reached. findInLibrary yields functions, variables, constants and classes but no
    // units, so the recursion goes one step deep.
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

// Bounds of an enumeration are held as integers and those of a character type as strings. Integer
// bounds are typed by value, not by the type's own width: Low(Cardinal) is 0 and an Integer,
// High(Cardinal) is 4294967295 and an Int64.
ExprP Parser::ordinalConstExpr(const TypeDesc& t, bool high, SourcePos pos) {
  OrdKind k = t.ord == OrdKind::Enum ? OrdKind::Integer : t.ord;
  int64_t v = high ? t.ordHigh : t.ordLow;
  SType st = k == OrdKind::Char ? SType::String : k == OrdKind::Boolean ? SType::Boolean
             : (v >= INT32_MIN && v <= INT32_MAX) ? SType::Integer : SType::Int64;
  auto e = std::make_unique<ConstExpr>(ordinalValue(k, v), st);
  e->pos = pos;
  if (t.ord == OrdKind::Enum) e->enumType = &t;
  return e;
}

// Looks ahead for exactly '(' name ')' and consumes nothing until the name proves to be a suitable
// type. On null the parser still stands at the parenthesis, so the caller can parse ordinary
// arguments.
ExprP Parser::typeRangeArg(const HostFunction* fn) {
  bool high = com::sameTextAscii(fn->name, "High");
  if (!high && !com::sameTextAscii(fn->name, "Low")) return nullptr;
  if (peek(1).kind != Tok::Ident || peek(2).kind != Tok::RParen) return nullptr;
  Sym s;
  if (!lookup(peek(1).text, s, nullptr) || s.k != Sym::K::Type || !s.type) return nullptr;
  SourcePos pos = peek(1).pos;
  const TypeDesc& t = *s.type;
  if (t.ord != OrdKind::None) {
    // Steps over the parenthesis, the name and the closing parenthesis.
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

// Counterpart of typeRangeArg for an argument that is an expression. Null leaves the ordinary host
// call in place, as happens for integers, integer-indexed arrays, dynamic arrays and expressions
// of unknown type.
ExprP Parser::typedRange(const HostFunction* fn, const ExprList& args, SourcePos pos) {
  bool high = com::sameTextAscii(fn->name, "High");
  if ((!high && !com::sameTextAscii(fn->name, "Low")) || args.size() != 1) return nullptr;
  const TypeDesc* t = args[0]->declaredType();
  if (!t) return nullptr;
  if (t->ord != OrdKind::None && t->ord != OrdKind::Integer) return ordinalConstExpr(*t, high, pos);
  // For a variable of array['a'..'z'], High gives the character 'z' rather than its number.
  if (t->st == SType::Array && !t->dynamic && t->indexKind != OrdKind::Integer) {
    auto index = std::make_shared<TypeDesc>();
    index->ord = t->indexKind;
    index->ordLow = t->low;
    index->ordHigh = t->high;
    // The resulting constant may point to this descriptor as its enumeration, so it is handed to
    // keep instead of ending with this call.
    return ordinalConstExpr(*keep(index), high, pos);
  }
  return nullptr;
}

ExprP Parser::unresolvedName(const std::string& name, SourcePos pos, bool statementStart, bool lenient) {
  if (statementStart && at(Tok::Assign)) {
    // Scripts may assign to a name they never declared: it becomes a Variant variable.
    Sym s = newVar(nullptr);
    scope().names.emplace(asciiLower(name), s);
    return varExpr(s, pos);
  }
  // The name may be a routine declared further down, so the decision waits for resolvePending. The
  // level is stored now because the scope will have been left by then.
  auto p = std::make_unique<PendingCallExpr>();
  p->pos = pos;
  p->name = name;
  p->callerLevel = level();
  p->lenient = lenient;
  if (at(Tok::LParen)) parseArgs(p->args, false);
  // A plain pointer to a node the tree owns; moving the owner does not move the node. Arguments
  // were parsed first, so in F(G(1)) G is resolved before F and its type is known when F's
  // parameters are checked.
  pending_.push_back(p.get());
  return p;
}

// Inside a with, a name can mean a member of each with-object or whatever it means outside, which
// is settled when the script runs. The outside meaning is read first and then wrapped in one
// WithMemberExpr per object.
ExprP Parser::parseDesignator(bool statementStart) {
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
    // If reading the fallback throws, nodes it registered are already destroyed, so pending_ is
    // cut back to this length to drop their pointers.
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
      // Nothing after the name was consumed, as with a plain variable or a failed fallback, so a
      // parenthesis here can belong only to the member call.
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
      // The with-object lives in a hidden slot and is read like an untyped variable; varExpr works
      // out the hops if a nested routine stands between.
      Sym slot;
      slot.level = w->withLevel;
      slot.index = w->withIndex;
      m->object = varExpr(slot, pos);
      m->member.name = name;
      m->fallback = std::move(fallback);
      m->parens = parens;
      // The arguments are referenced, not owned, by these nodes. The references survive
      // resolvePending moving the list, since the argument nodes stay where they are.
      if (shared)
        for (auto& a : *shared) m->args.push_back(std::make_unique<ArgRefExpr>(a.get()));
      fallback = std::move(m);
    }
    // The outermost node takes ownership, because it holds all the others through fallback and so
    // lives as long as their references. The cast holds because withs is not empty and the loop
    // has made at least one node.
    if (shared == &ownArgs) static_cast<WithMemberExpr*>(fallback.get())->ownedArgs = std::move(ownArgs);
    e = std::move(fallback);
  } else if (found) {
    e = primaryFromSym(s, name, pos, statementStart);
  } else {
    e = unresolvedName(name, pos, statementStart, false);
  }
  return parsePostfix(std::move(e));
}

// Wraps e once per suffix, so a.b[1].c becomes a chain with a innermost. The declared type is
// looked up anew each round, since each suffix changes it.
ExprP Parser::parsePostfix(ExprP e) {
  for (;;) {
    SourcePos pos = peek().pos;
    const TypeDesc* rt = e->declaredType();
    // Fields of a known record are resolved to an index now, and a wrong name is a syntax error.
    // Any other member is kept by name. This test comes first because the next one consumes the
    // dot.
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
      // parens keeps x.M() distinct from x.M, which have the same empty argument list.
      if (at(Tok::LParen)) {
        m->parens = true;
        parseArgs(m->args, false);
      }
      e = std::move(m);
    } else if (at(Tok::LBracket)) {
      next();
      auto ix = std::make_unique<IndexExpr>();
      ix->pos = pos;
      // Fetched before e is moved. Each index steps t one level down: for an array of arrays of
      // Integer, m[1, 2] goes from the outer array to the inner one to Integer, which becomes the
      // node's type. Indexing a string gives a string; an unknown type stays unknown.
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

// Runs after the whole script is read, while the global scope is still in place. Only routines of
// that scope are considered, so a nested routine cannot be called ahead of its declaration. Count
// and parameter errors for such calls surface here, at the position of the call.
void Parser::resolvePending() {
  for (PendingCallExpr* p : pending_) {
    auto it = scopes_.front().names.find(asciiLower(p->name));
    if (it != scopes_.front().names.end() && it->second.k == Sym::K::Routine) {
      p->target = makeScriptCall(it->second.routine, std::move(p->args), p->callerLevel, p->pos);
      p->st = p->target->st;
      continue;
    }
    // A lenient entry is the fallback of a with member: it stays without a target, because the
    // with-object may still supply the name.
    if (!p->lenient) fail(p->pos, "Undeclared identifier: '" + p->name + "'");
  }
}

}  // namespace fis::pascal::parsing
