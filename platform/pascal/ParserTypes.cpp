// Reading declared types (enumerations, subranges, sets, records, arrays) and typed constants.
#include "ParserImpl.h"

namespace fis::pascal::parsing {

// Loops while an identifier starts the next declaration, so another token ends the section unread.
// The type may be left out, which leaves it null. Names in one list share the type, but each gets
// its own variable from newVar. They are declared after the initializer has been parsed, so an
// initializer cannot see the variable it belongs to.
void Parser::parseVarSection() {
  while (at(Tok::Ident)) {
    NameList names = parseNameList();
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

// Stores a starting value with the routine being parsed, or with the program when there is none.
// The value is coerced first, so the lists hold it in the variable's declared type.
void Parser::setInitial(const Sym& s, Variant v) {
  v = coerceTo(s.type.get(), std::move(v));
  // Integer variables use a separate list of plain int64 values, which is appended to without
  // looking for an earlier entry.
  if (s.isInt) {
    auto& inits = routine() ? routine()->intInits : prog_->globalIntInits;
    inits.emplace_back(s.index, v.toInt64());
    return;
  }
  auto& inits = routine() ? routine()->inits : prog_->globalInits;
  // A second call for the same slot replaces the stored value instead of adding a rival entry.
  for (auto& [slot, val] : inits)
    if (slot == s.index) {
      val = std::move(v);
      return;
    }
  inits.emplace_back(s.index, std::move(v));
}

// Follows the declared type downwards: an opening parenthesis under an array or record type starts
// a list whose items are parsed by recursive calls with the element or field type. For a
// two-dimensional array, ((1, 2), (3, 4)) makes the outer call collect two inner arrays. A null
// type or a simple one falls through to a constant expression.
ExprP Parser::parseTypedConstValue(const TypeP& type) {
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
    // A static array needs exactly as many items as its bounds span: 1..3 gives 3 - 1 + 1 = 3. A
    // dynamic array takes however many are listed and counts from 0.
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
    // Starting from the default record lets the list omit fields or give them in any order. A
    // field named twice keeps the later value.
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
  // The plain expression is checked here but returned uncoerced; setInitial or the enclosing list
  // does the conversion.
  checkConvertible(type.get(), *e);
  return e;
}

// A colon after the name makes a typed constant, which is stored as an initialized variable.
// Without a type the name is bound directly to the computed value.
void Parser::parseConstSection() {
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
    // A set literal is recognised by its node class, whatever st it carries. Its value then goes
    // through setOf, like that of another expression whose st is Set.
    s.constType = dynamic_cast<SetLitExpr*>(e.get()) ? SType::Set : e->st;
    if (s.constType == SType::Set) s.value = setOf(s.value);
    declare(name, s, pos);
  }
}

// The name is declared after its type has been parsed, so a type cannot refer to itself. An alias
// shares the descriptor of the type it names.
void Parser::parseTypeSection() {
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

// Returns the ordinal and reports its kind through the reference, so 'a' gives 97 and Char.
// Enumeration members are stored as Int32 and therefore come out as Integer; callers that must
// tell them apart look at the expression's enumType.
int64_t Parser::ordinalConst(Expr& e, OrdKind& kind) {
  Variant v = constValue(e);
  if (v.kind() == VarKind::Bool) kind = OrdKind::Boolean;
  else if (isCharValue(v)) kind = OrdKind::Char;
  else if (v.kind() == VarKind::Int32 || v.kind() == VarKind::Int64) kind = OrdKind::Integer;
  else fail(e.pos, "Ordinal constant expected");
  return ordinalOf(v);
}

// The program takes a share of the descriptor, so it outlives the parser's own pointers to it.
TypeP Parser::keep(std::shared_ptr<TypeDesc> t) {
  prog_->types.push_back(t);
  return t;
}

TypeP Parser::parseSubrange() {
  ExprP lo = parseConstExpr();
  expect(Tok::DotDot);
  ExprP hi = parseConstExpr();
  OrdKind k1, k2;
  int64_t l = ordinalConst(*lo, k1), h = ordinalConst(*hi, k2);
  if (k1 != k2) fail(hi->pos, "Type mismatch in subrange bounds");
  if (h < l) fail(lo->pos, "High range limit < low range limit");
  auto t = std::make_shared<TypeDesc>();
  // Characters are held as strings. Integer bounds use Integer unless one leaves the 32-bit range:
  // 0..3000000000 becomes Int64 because its high bound exceeds 2147483647.
  t->st = k1 == OrdKind::Char ? SType::String : k1 == OrdKind::Boolean ? SType::Boolean
          : (l < INT32_MIN || h > INT32_MAX) ? SType::Int64 : SType::Integer;
  t->name = "subrange";
  t->ord = lo->enumType ? OrdKind::Enum : k1;
  t->ordLow = l;
  t->ordHigh = h;
  if (lo->enumType) t->enumNames = lo->enumType->enumNames;
  return keep(t);
}

// Members count up from 0, and an explicit value restarts the count: (a, b = 5, c) gives 0, 5 and
// 6. They are declared after the closing parenthesis, so a member's value cannot refer to an
// earlier member of the same list.
TypeP Parser::parseEnum() {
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
  // Explicit values may come in any order, so both ends are searched for: (x = 5, y = 2) spans
  // 2..5.
  t->ordLow = values.front();
  t->ordHigh = values.front();
  for (int64_t v : values) {
    t->ordLow = std::min(t->ordLow, v);
    t->ordHigh = std::max(t->ordHigh, v);
  }
  // The name table has a slot for every ordinal in the span, so two members with distant values
  // could otherwise demand a huge table.
  if (t->ordHigh - t->ordLow > 65535) fail(decl.front().second, "Enumeration too large");
  // Slots are indexed by value minus ordLow and gaps stay empty. If two members share a value, the
  // later name fills the slot.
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

TypeP Parser::parseRecord() {
  SourcePos pos = expect(Tok::KwRecord).pos;
  auto t = std::make_shared<TypeDesc>();
  t->st = SType::Record;
  t->name = "record";
  while (!at(Tok::KwEnd)) {
    if (at(Tok::KwCase)) fail(peek().pos, "Variant parts of records are not supported");
    NameList names = parseNameList();
    expect(Tok::Colon);
    TypeP ft = parseType();
    for (auto& [n, p] : names) {
      // fieldIndex sees the fields pushed so far, so this also catches a name repeated within one
      // list, as in a, a: Integer.
      if (t->fieldIndex(n) >= 0) fail(p, "Duplicate identifier: '" + n + "'");
      t->fields.push_back({n, ft && ft->st != SType::Variant ? ft : nullptr});
    }
    if (!accept(Tok::Semi)) break;
  }
  expect(Tok::KwEnd);
  // Array fields were limited one by one in parseType; this limits the record as a whole.
  if (itemCount(t.get()) > kMaxStaticItems) fail(pos, "Data type too large");
  return keep(t);
}

void Parser::parseIndexRange(int64_t& l, int64_t& h, OrdKind& kind) {
  SourcePos pos = peek().pos;
  // A lone identifier before a comma or bracket may name an ordinal type, as in array[Boolean]. If
  // it is not a type, parsing goes on as low..high.
  if (at(Tok::Ident) && (peek(1).kind == Tok::Comma || peek(1).kind == Tok::RBracket)) {
    Sym s;
    if (lookup(peek().text, s, nullptr) && s.k == Sym::K::Type) {
      next();
      if (!s.type || s.type->ord == OrdKind::None) fail(pos, "Ordinal type expected");
      l = s.type->ordLow;
      h = s.type->ordHigh;
      // Enumeration members are Integer constants, so an enumeration index gets the same kind as
      // written-out bounds would.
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

// Picks the form of type from the next token and calls itself for element, field and set member
// types. The result can be null when a type name carries no descriptor, so callers test it before
// use.
TypeP Parser::parseType() {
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
        // The difference is one less than the element count, so this test still admits exactly
        // kMaxStaticItems elements.
        if (d.hi - d.lo >= kMaxStaticItems) fail(dp, "Array too large");
        dims.push_back(d);
      } while (accept(Tok::Comma));
      expect(Tok::RBracket);
      expect(Tok::KwOf);
      TypeP elem = parseType();
      // Dimensions are wrapped from the last to the first: array[1..2, 1..3] becomes an array 1..2
      // whose elements are arrays 1..3. The size is tested at each level because the dimensions
      // multiply.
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
    // For "array of const" the element type stays null.
    if (atIdent("const")) next();
    else t->elem = parseType();
    return keep(t);
  }
  if (accept(Tok::KwSet)) {
    expect(Tok::KwOf);
    SourcePos mp = peek().pos;
    TypeP m = parseType();
    if (!m || m->ord == OrdKind::None) fail(mp, "Ordinal type expected");
    // A span of 255 is 256 members, so 0..255 passes, while -1..5 fails on its negative low bound.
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
    // The length in string[20] is parsed and dropped; the lookup below yields the plain string
    // type.
    parseConstExpr();
    expect(Tok::RBracket);
  }
  Sym s;
  if (!lookup(name, s, nullptr)) fail(pos, "Undeclared identifier: '" + name + "'");
  if (s.k == Sym::K::Type) return s.type;
  if (s.k == Sym::K::Class) {
    // The shared Object descriptor is copied, so setting the name and class does not change it for
    // other users.
    auto t = std::make_shared<TypeDesc>(*TypeDesc::of(SType::Object));
    t->name = s.cls->name();
    t->cls = s.cls;
    return t;
  }
  fail(pos, "Type identifier expected: '" + name + "'");
}

}  // namespace fis::pascal::parsing
