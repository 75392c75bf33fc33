// Reading a script: program structure, routines and statements.
#include "ParserImpl.h"

namespace fis::pascal::parsing {

// Declarations, loose statements and begin blocks may alternate until the text ends; statements
// are appended to the main block in source order. A block closed by 'end.' finishes the script,
// while one closed by 'end;' is just another statement.
void Parser::parseMain() {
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
      // The semicolon may be left out after the last statement of the text.
      if (!at(Tok::End)) expect(Tok::Semi);
    } else if (accept(Tok::Semi)) {
      // empty statement
    } else {
      main.push_back(parseStatement());
      if (!at(Tok::End)) expect(Tok::Semi);
    }
  }
}

void Parser::parseUses() {
  expect(Tok::KwUses);
  do {
    SourcePos pos = peek().pos;
    std::string name = expectIdent();
    while (accept(Tok::Dot)) name += "." + expectIdent();
    // The file name after 'in' is read and dropped; only the unit name selects the library.
    if (accept(Tok::KwIn)) expect(Tok::StrLit);
    const Library* lib = findUnit(name);
    if (!lib) fail(pos, "Unit '" + name + "' not found");
    // A library named twice is entered once, so visible_ gains no duplicates from repeated uses
    // clauses.
    bool already = false;
    for (auto* v : visible_) already = already || v == lib;
    if (!already) visible_.push_back(lib);
  } while (accept(Tok::Comma));
  expect(Tok::Semi);
}

// Returns false without consuming a token when no declaration starts here, which lets callers use
// it as a loop condition and then parse the same token as a statement.
bool Parser::parseDeclaration() {
  switch (peek().kind) {
    case Tok::KwVar: next(); parseVarSection(); return true;
    case Tok::KwConst: next(); parseConstSection(); return true;
    case Tok::KwType: next(); parseTypeSection(); return true;
    case Tok::KwProcedure: next(); parseRoutine(false); return true;
    case Tok::KwFunction: next(); parseRoutine(true); return true;
    case Tok::Ident:
      // 'label' is an ordinary identifier, so the next token decides: 'label 10' is refused, but
      // 'label := 1' is left to the statement parser.
      if (atIdent("label") && (peek(1).kind == Tok::Ident || peek(1).kind == Tok::IntLit)) fail(peek().pos, "Labels and 'goto' are not supported");
      return false;
    default: return false;
  }
}

// Handles a full routine, a forward heading, and the later body of a forward routine. In the last
// case the existing Routine is reused, with the parameters, result type and slots fixed by the
// first heading, so calls already bound to it reach the body.
void Parser::parseRoutine(bool isFunction) {
  SourcePos pos = peek().pos;
  std::string name = expectIdent();
  if (at(Tok::Dot)) fail(peek().pos, "Methods of script classes are not supported");
  std::string key = asciiLower(name);
  Routine* r = nullptr;
  // Only the current scope is searched, so a nested routine may reuse a name from an outer one.
  auto existing = scope().names.find(key);
  if (existing != scope().names.end()) {
    // A second heading is accepted only while the routine has no body yet.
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
    // Declared before the body is parsed, so the routine can call itself.
    declare(name, s, pos);
  }
  // A routine's own scope: parameters, Result, locals.
  Scope sc;
  sc.routine = r;
  sc.level = r->level;
  scopes_.push_back(std::move(sc));
  // The destructor removes the routine's scope on each way out: after the body, on the early
  // return for 'forward', and when a syntax error is thrown.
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
  // The scope made for the forward heading is already gone, so the names are entered again with
  // their old slots. bindParams would allot a second set.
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
    // A forward heading may not repeat an earlier forward heading.
    if (redeclaring) fail(pos, "Identifier redeclared: '" + name + "'");
    r->forward = true;
    return;
  }
  routineStack_.push_back(r);
  int savedLoop = loopDepth_, savedHandler = handlerDepth_;
  // A body starts outside any loop or handler, so 'break' or a bare 'raise' in it needs one of its
  // own. The saved depths are put back afterwards.
  loopDepth_ = 0;
  handlerDepth_ = 0;
  // Nested routines come through here recursively, one level deeper.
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

// Starts on the opening parenthesis and counts nesting, so a default such as '(a: Integer = (1))'
// takes the depth through 1, 2, 1, 0. The closing parenthesis is consumed too. The test for the
// end of the text comes before next(), so an unclosed list raises an error.
void Parser::skipParams() {
  int depth = 0;
  do {
    if (at(Tok::LParen)) ++depth;
    if (at(Tok::RParen)) --depth;
    if (at(Tok::End)) expected("')'");
    next();
  } while (depth > 0);
}

void Parser::parseParams(Routine& r) {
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
    NameList names = parseNameList();
    TypeP type;
    if (accept(Tok::Colon)) type = parseType();
    if (type && type->st == SType::Array && type->dynamic) {
      // The open flag is set on a copy, because the descriptor may be shared with other uses of
      // the same array type.
      auto open = std::make_shared<TypeDesc>(*type);
      open->open = true;
      type = keep(open);
    }
    ExprP def;
    if (accept(Tok::Eq)) {
      if (mode == ParamMode::Var || mode == ParamMode::Out) fail(peek().pos, "Default value for a var parameter");
      def = parseConstExpr();
    }
    // The names of a group share mode and type, but each gets its own default: 'a, b: Integer = 5'
    // makes two parameters with separate ConstExpr objects.
    for (auto& [n, pos] : names) {
      Param p;
      p.name = n;
      p.mode = mode;
      // Variant is stored as a null type, so later code needs to test only for null.
      p.type = type && type->st != SType::Variant ? type : nullptr;
      if (def) p.defaultValue = std::make_unique<ConstExpr>(constValue(*def), def->st);
      r.params.push_back(std::move(p));
    }
  } while (accept(Tok::Semi));
  expect(Tok::RParen);
  // Checked over the whole list, since defaults may sit in different groups: '(a: Integer = 1; b:
  // Integer)' fails at b.
  bool seenDefault = false;
  for (auto& p : r.params) {
    if (p.defaultValue) seenDefault = true;
    else if (seenDefault) fail(r.pos, "Default parameter values must come last: '" + p.name + "'");
  }
}

// Allots storage for parameters and the result. It raises the routine's counters, so it must run
// once per routine. With counters at 0 and parameters (var a; b; c), of which only b is unboxed, a
// gets reference slot 0 and shadow slot 0, b gets integer slot 0, and c gets local slot 1.
void Parser::bindParams(Routine& r) {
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
    // An initial value is recorded only if the result type's default is something other than an
    // empty Variant.
    if (!init.isEmpty()) r.inits.emplace_back(r.resultSlot, init);
  }
  redeclareParams(r);
}

// Enters parameters and Result as names of the current scope, using slots already allotted. A
// negative slot number means that kind of storage is not used, so exactly one of the three
// branches describes each parameter.
void Parser::redeclareParams(Routine& r) {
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
    // The key is in lower case because names are stored and looked up that way.
    scope().names["result"] = s;
  }
}

// Builds a new expression for the function's Result, which Exit(value) assigns to. The choice
// between integer and ordinary slot must match redeclareParams, or Exit and 'Result :=' would
// write to different places.
ExprP Parser::resultExprOf(Routine& r, SourcePos pos) {
  Sym s;
  s.level = r.level;
  s.index = r.resultIntSlot >= 0 ? r.resultIntSlot : r.resultSlot;
  s.isInt = r.resultIntSlot >= 0;
  s.type = r.resultType && r.resultType->st != SType::Variant ? r.resultType : nullptr;
  return varExpr(s, pos);
}

std::unique_ptr<BlockStmt> Parser::parseCompound() {
  auto b = std::make_unique<BlockStmt>();
  b->pos = expect(Tok::KwBegin).pos;
  parseStatementList(b->items, {Tok::KwEnd});
  expect(Tok::KwEnd);
  return b;
}

// Leaves the ending token for the caller to consume. The end is tested both before and after a
// statement, so the last semicolon is optional and empty statements are allowed: 'begin ; x end'
// yields one statement.
void Parser::parseStatementList(std::vector<StmtP>& out, std::initializer_list<Tok> enders) {
  auto isEnd = [&] {
    for (Tok t : enders)
      if (at(t)) return true;
    return false;
  };
  for (;;) {
    if (isEnd()) return;
    // Of several possible enders, the first is the one named in the error.
    if (at(Tok::End)) expected(tokenName(*enders.begin()));
    if (!at(Tok::Semi)) out.push_back(parseStatement());
    if (isEnd()) return;
    expect(Tok::Semi);
  }
}

StmtP Parser::parseStatement() {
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
    // These tokens end or separate statements, so a body may be empty, as in 'while x do ;'. The
    // token is not consumed here; the enclosing construct needs it.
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

StmtP Parser::parseSimpleStatement() {
  SourcePos pos = peek().pos;
  if (at(Tok::Ident)) {
    std::string key = asciiLower(peek().text);
    Sym dummy;
    // Break, Continue and Exit are plain identifiers, so a script's own declaration of such a name
    // wins. A host function of that name does not count as one.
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
          // The stack is empty in the main program, where Exit can't carry a value.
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
  // A designator is parsed first; only the token after it tells an assignment from a call.
  ExprP target = parseDesignator(true);
  if (accept(Tok::Assign)) {
    if (!target->assignable()) fail(target->pos, "Left side cannot be assigned to");
    ExprP value = parseExpr();
    checkAssignable(*target, *value);
    bool intValue = value->st == SType::Integer || value->st == SType::Int64;
    // Tells the store that the target is a 32-bit Integer: true for Integer, false for Int64.
    bool narrow = target->st == SType::Integer;
    // An integer value going to an integer slot gets a statement typed for that slot, chosen at
    // parse time by global, local or outer storage. The slot's position is copied out, so the
    // target expression itself is not kept.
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
      // Ownership moves from the general pointer to one of the narrower type. Both v and target
      // refer to the same object, so it must be released before a->target takes it.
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
  // A variable or constant standing alone does nothing and is refused; other designators become
  // calls.
  if (target->isVariable() || target->isConstant()) fail(pos, "Illegal expression: a statement is expected");
  auto c = std::make_unique<CallStmt>();
  c->call = std::move(target);
  return c;
}

// Rejects only pairs of static types known to clash, and a null type accepts anything. An Integer
// target refuses a Float value, while a Float target takes an Integer. Kinds not listed, such as
// records, pass this check.
void Parser::checkConvertible(const TypeDesc* t, const Expr& value) {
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

StmtP Parser::parseIf() {
  expect(Tok::KwIf);
  auto s = std::make_unique<IfStmt>();
  s->cond = parseExpr();
  expect(Tok::KwThen);
  // In 'if a then else b' the first branch stays null.
  if (!at(Tok::KwElse)) s->then = parseStatement();
  // An inner 'if' reaches this line first, so in 'if a then if b then x else y' the else belongs
  // to 'if b'.
  if (accept(Tok::KwElse)) s->otherwise = parseStatement();
  return s;
}

StmtP Parser::parseWhile() {
  expect(Tok::KwWhile);
  auto s = std::make_unique<WhileStmt>();
  s->cond = parseExpr();
  expect(Tok::KwDo);
  // The raised depth is what permits 'break' and 'continue' in the body.
  ++loopDepth_;
  s->body = parseStatement();
  --loopDepth_;
  return s;
}

StmtP Parser::parseRepeat() {
  expect(Tok::KwRepeat);
  auto s = std::make_unique<RepeatStmt>();
  auto body = std::make_unique<BlockStmt>();
  ++loopDepth_;
  // The body is a statement list ended by 'until', so several statements need no begin and end.
  parseStatementList(body->items, {Tok::KwUntil});
  --loopDepth_;
  expect(Tok::KwUntil);
  s->body = std::move(body);
  s->cond = parseExpr();
  return s;
}

StmtP Parser::parseFor() {
  expect(Tok::KwFor);
  auto s = std::make_unique<ForStmt>();
  SourcePos pos = peek().pos;
  // The counter is a variable of the routine; members of with-objects do not count.
  std::string name = expectIdent();
  Sym v;
  // An undeclared counter is created without a type and named in the current scope, so later
  // statements in that scope find it too.
  if (!lookup(name, v, nullptr)) {
    v = newVar(nullptr);
    scope().names.emplace(asciiLower(name), v);
  }
  if (v.k != Sym::K::Var) fail(pos, "Illegal counter variable");
  s->var = varExpr(v, pos);
  if (accept(Tok::KwIn)) {
    auto fi = std::make_unique<ForInStmt>();
    // Both loop forms begin alike, so the counter is parsed into the ForStmt and moved over once
    // 'in' shows which form it is.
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

// A missing hi marks a single value: '1, 3..5' gives one item with lo 1 and one with lo 3 and hi
// 5.
void Parser::parseLabels(std::vector<SetItem>& out) {
  do {
    SetItem it;
    it.lo = parseConstExpr();
    if (accept(Tok::DotDot)) it.hi = parseConstExpr();
    out.push_back(std::move(it));
  } while (accept(Tok::Comma));
}

StmtP Parser::parseCase() {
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
    // Without a semicolon no further branch can follow, so only 'else' or 'end' is accepted next.
    if (!accept(Tok::Semi)) break;
  }
  if (accept(Tok::KwElse)) {
    // The else part runs to 'end' and may hold several statements, unlike a branch body, which is
    // one statement.
    auto body = std::make_unique<BlockStmt>();
    parseStatementList(body->items, {Tok::KwEnd});
    s->otherwise = std::move(body);
  }
  expect(Tok::KwEnd);
  return s;
}

// Each object opens a scope before the next is parsed, so in 'with a, b do' the expression b can
// already use members of a. The body is parsed with all these scopes in place.
StmtP Parser::parseWith() {
  expect(Tok::KwWith);
  auto s = std::make_unique<WithStmt>();
  int pushed = 0;
  // Pops exactly as many scopes as were pushed, also when an error is thrown halfway through the
  // list; n refers to the live counter.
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
    // A record's fields are known while parsing, so each becomes a name bound to the reference
    // slot and its field number. For a record with fields X and Y, Y gets field 1.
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
      // In a do-while loop, continue goes to the condition, so the comma is still checked.
      continue;
    }
    b.object = std::move(obj);
    s->bindings.push_back(std::move(b));
    Scope w;
    // For other objects no names are entered; the scope records the slot that holds the object,
    // through which members are reached.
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

StmtP Parser::parseTry() {
  expect(Tok::KwTry);
  auto body = std::make_unique<BlockStmt>();
  // Either keyword may end the protected part; which one it was decides the kind of statement
  // built below.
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
  // Permits a bare 'raise' until the handlers have been parsed.
  ++handlerDepth_;
  if (atIdent("on")) {
    while (atIdent("on")) {
      next();
      OnClause c;
      SourcePos pos = peek().pos;
      std::string first = expectIdent();
      std::string className = first;
      std::string varName;
      // The first identifier is a variable only if a colon follows: 'on E: EAbort do' names both,
      // 'on EAbort do' only the class.
      if (accept(Tok::Colon)) {
        varName = first;
        pos = peek().pos;
        className = expectIdent();
      }
      Sym cs;
      if (!lookup(className, cs, nullptr) || cs.k != Sym::K::Class) fail(pos, "Exception class expected: '" + className + "'");
      c.cls = cs.cls;
      expect(Tok::KwDo);
      // Each handler has its own scope, so several may call their variable E.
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
      // The scope must also go when the body fails to parse, so it is popped before the error is
      // passed on.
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
    // Without 'on' clauses the whole block handles any exception.
    auto all = std::make_unique<BlockStmt>();
    parseStatementList(all->items, {Tok::KwEnd});
    s->handleAll = std::move(all);
  }
  --handlerDepth_;
  expect(Tok::KwEnd);
  return s;
}

StmtP Parser::parseRaise() {
  SourcePos pos = expect(Tok::KwRaise).pos;
  auto s = std::make_unique<RaiseStmt>();
  // A raise with no value repeats the current exception, so it needs an enclosing handler.
  if (at(Tok::Semi) || at(Tok::KwEnd) || at(Tok::KwElse) || at(Tok::KwUntil) || at(Tok::End)) {
    if (handlerDepth_ == 0) fail(pos, "Re-raise outside an exception handler");
    return s;
  }
  s->value = parseExpr();
  if (atIdent("at")) {
    next();
    // The address after 'at' must be a valid expression, but its value is dropped.
    parseExpr();
  }
  return s;
}

}  // namespace fis::pascal::parsing

namespace fis::pascal {

using parsing::Parser;

// Errors from setting up the parser reach the caller as ScriptError. One that already is a
// ScriptError keeps its kind and position; other standard exceptions become syntax errors with a
// default position. Errors raised by run() pass through unchanged.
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
