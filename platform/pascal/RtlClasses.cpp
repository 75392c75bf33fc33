/*
 * Implements the string lists and plain lists that scripts use, and binds them to script names
 * through lambdas that unpack Variant arguments. Sorted string lists depend on one byte order, the
 * sort key: find searches by it, add inserts by it and sort arranges by it, so the three have to
 * agree. Loaded files, assigned text and delimited text all enter through add, which means the
 * list's sorting and duplicate settings apply to them too. Bad indexes and refused duplicates are
 * raised as ScriptException.
 */
#include "RtlClasses.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "Gbk.h"
#include "Rtl.h"
#include "Strings.h"
#include "VariantOps.h"

namespace fis::pascal {

namespace {

[[noreturn]] void listError(const std::string& msg) { throw ScriptException("EStringListError", msg); }

// Empty and null values count as empty text, so the list methods accept them wherever they expect
// a string.
std::string textOf(const Variant& v) { return v.isEmptyOrNull() ? std::string() : v.toString(); }

// Sort key of a text: its GBK bytes, so that Chinese text sorts by pinyin as on the systems
// the scripts were written for; text that GBK cannot hold keeps its UTF-8 bytes.
std::string sortKey(const std::string& s, bool caseSensitive) {
  std::string k;
  try {
    // The fallback is decided per text, so one list can mix GBK and UTF-8 keys. The order stays
    // consistent because a key depends only on its own text and the case flag.
    k = text::utf8ToGbk(s);
  } catch (...) {
    k = s;
  }
  if (!caseSensitive) {
    // Only single-byte ASCII letters fold; GBK trail bytes are left alone.
    for (size_t i = 0; i < k.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(k[i]);
      // A byte from 0x80 up is taken as the first of a pair and the next one is skipped. A trail
      // byte of 0x61 looks like 'a', and folding it to 0x41 would turn the character into another
      // one.
      if (c >= 0x80) {
        ++i;
        continue;
      }
      k[i] = static_cast<char>(std::toupper(c));
    }
  }
  return k;
}

// std::string compares bytes as unsigned, so GBK characters sort after ASCII.
int cmpBytes(const std::string& a, const std::string& b) {
  int r = a.compare(b);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// Delimiter, quote and separator are single bytes, so only the first byte of the text counts.
// Empty text gives a NUL character.
char charOf(const Variant& v) {
  std::string s = textOf(v);
  return s.empty() ? '\0' : s[0];
}

// Returns UTF-8 whatever the file holds. A byte order mark is cut off; without one, the content
// decides the encoding. Binary mode leaves line ends as they are, for setText to split.
std::string readTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScriptException("EFOpenError", "Cannot open file \"" + path + "\"");
  std::ostringstream ss;
  ss << in.rdbuf();
  std::string s = ss.str();
  if (s.size() >= 3 && static_cast<unsigned char>(s[0]) == 0xEF && static_cast<unsigned char>(s[1]) == 0xBB &&
      static_cast<unsigned char>(s[2]) == 0xBF)
    return s.substr(3);
  // UTF-8 is tested first because GBK text with Chinese characters rarely forms valid UTF-8,
  // whereas a GBK decoder would accept much UTF-8 text and garble it. Pure ASCII passes here
  // unchanged.
  if (text::isValidUtf8(s)) return s;
  return text::gbkToUtf8(s, text::OnInvalid::Replace);
}

// Replaces an existing file and writes the bytes as given, without a byte order mark. Binary mode
// keeps the CRLF line ends that text() produces.
void writeTextFile(const std::string& path, const std::string& s) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw ScriptException("EFCreateError", "Cannot create file \"" + path + "\"");
  out << s;
  if (!out) throw ScriptException("EFCreateError", "Cannot write file \"" + path + "\"");
}

}  // namespace

// --- TStringList ----------------------------------------------------------------------------

void StringListObject::checkIndex(int index, bool allowEnd) const {
  // With allowEnd the position just past the last item is valid too, as inserting needs: in a list
  // of 3, index 3 passes with it and fails without it.
  if (index < 0 || index > count() || (!allowEnd && index == count()))
    listError("List index out of bounds (" + std::to_string(index) + ")");
}

int StringListObject::compare(const std::string& a, const std::string& b) const {
  return cmpBytes(sortKey(a, caseSensitive), sortKey(b, caseSensitive));
}

// Binary search that is only meaningful while the items are in sort key order under the current
// caseSensitive setting. On a miss, index receives the position where the text belongs, which add
// uses for inserting.
bool StringListObject::find(const std::string& s, int& index) const {
  int lo = 0, hi = count() - 1;
  bool found = false;
  std::string key = sortKey(s, caseSensitive);
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = cmpBytes(sortKey(items[static_cast<size_t>(mid)].text, caseSensitive), key);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // hi is already mid - 1, so this ends the loop with index at the match. When duplicates
        // are accepted (1), the search goes on to the left instead and ends at the first equal
        // item: looking for b in a, b, b, b probes 1, then 0, and returns 1.
        if (duplicates != 1) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

// An unsorted list appends and ignores the duplicates setting. A sorted one inserts where find
// points. For a text already present, 0 returns the existing index and drops the new object, 1
// inserts before the equal items, and 2 raises an error.
int StringListObject::add(const std::string& s, const Variant& obj) {
  if (!sorted) {
    items.push_back({s, obj});
    return count() - 1;
  }
  int index = 0;
  if (find(s, index)) {
    if (duplicates == 0) return index;
    if (duplicates == 2) listError("String list does not allow duplicates");
  }
  items.insert(items.begin() + index, Item{s, obj});
  return index;
}

void StringListObject::insert(int index, const std::string& s, const Variant& obj) {
  // A position chosen by the caller could break the order that find relies on.
  if (sorted) listError("Operation not allowed on sorted list");
  checkIndex(index, true);
  items.insert(items.begin() + index, Item{s, obj});
}

void StringListObject::remove(int index) {
  checkIndex(index);
  items.erase(items.begin() + index);
}

// A sorted list is searched by halves, an unsorted one from the front, so there the first match
// wins. A missing text gives -1.
int StringListObject::indexOf(const std::string& s) const {
  if (sorted) {
    int i = 0;
    return find(s, i) ? i : -1;
  }
  for (int i = 0; i < count(); ++i) {
    const std::string& t = items[static_cast<size_t>(i)].text;
    if (caseSensitive ? t == s : text::sameText(t, s)) return i;
  }
  return -1;
}

// The name ends at the first separator, so a=b=c has the name a. A line without a separator has an
// empty name.
std::string StringListObject::nameAt(int index) const {
  checkIndex(index);
  const std::string& t = items[static_cast<size_t>(index)].text;
  size_t p = t.find(nameValueSeparator);
  return p == std::string::npos ? std::string() : t.substr(0, p);
}

int StringListObject::indexOfName(const std::string& name) const {
  for (int i = 0; i < count(); ++i) {
    const std::string& t = items[static_cast<size_t>(i)].text;
    size_t p = t.find(nameValueSeparator);
    // Lines without a separator are passed over, so a bare line abc does not match the name abc.
    if (p != std::string::npos && (caseSensitive ? t.substr(0, p) == name : text::sameText(t.substr(0, p), name)))
      return i;
  }
  return -1;
}

// A missing name and a name with nothing after the separator both give empty text; indexOfName
// tells them apart.
std::string StringListObject::valueOf(const std::string& name) const {
  int i = indexOfName(name);
  if (i < 0) return std::string();
  const std::string& t = items[static_cast<size_t>(i)].text;
  // indexOfName returns only lines that contain the separator, so find succeeds here. For a=b=c
  // the value is b=c.
  return t.substr(t.find(nameValueSeparator) + 1);
}

// An empty value deletes the line, or does nothing if the name is absent. Otherwise the first
// matching line is rewritten in place and keeps its object, or a new line is added.
void StringListObject::setValue(const std::string& name, const std::string& value) {
  int i = indexOfName(name);
  if (value.empty()) {
    if (i >= 0) remove(i);
    return;
  }
  std::string line = name + nameValueSeparator + value;
  if (i >= 0) items[static_cast<size_t>(i)].text = line;
  else add(line);
}

// Keys are computed once per item, because building one in each comparison would repeat the GBK
// conversion. The stable sort keeps items with equal keys in their present order: b, A, a without
// case sensitivity becomes A, a, b.
void StringListObject::sort() {
  std::vector<std::pair<std::string, size_t>> keys;
  keys.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) keys.emplace_back(sortKey(items[i].text, caseSensitive), i);
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Item> out;
  out.reserve(items.size());
  // Each original index occurs once among the keys, so no item is moved from twice.
  for (auto& k : keys) out.push_back(std::move(items[k.second]));
  items = std::move(out);
}

// The last line gets a CRLF as well; setText does not turn that final break into an extra item, so
// the two round-trip.
std::string StringListObject::text() const {
  std::string s;
  for (const auto& it : items) s += it.text + "\r\n";
  return s;
}

// Accepts CR, LF and CRLF as line breaks. Blank lines inside the text become empty items, so a,
// LF, LF, b gives three, but a final break adds none.
void StringListObject::setText(const std::string& s) {
  items.clear();
  size_t i = 0;
  while (i < s.size()) {
    size_t j = s.find_first_of("\r\n", i);
    if (j == std::string::npos) {
      add(s.substr(i));
      break;
    }
    add(s.substr(i, j - i));
    // Steps over the LF of a CRLF pair, which would otherwise count as an extra blank line.
    if (s[j] == '\r' && j + 1 < s.size() && s[j + 1] == '\n') ++j;
    i = j + 1;
  }
}

std::string StringListObject::delimitedText(char delim, char quote, bool strict) const {
  // A single empty item is written as two quotes, because an empty result already stands for a
  // list with no items.
  if (items.size() == 1 && items[0].text.empty()) return std::string(2, quote);
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += delim;
    const std::string& t = items[i].text;
    bool needQuote = false;
    // Without strict mode, setDelimitedText splits at blanks and control characters too, so a text
    // such as a b has to be quoted to come back as one item. In strict mode only the quote and the
    // delimiter force quoting.
    for (char c : t)
      if ((!strict && static_cast<unsigned char>(c) <= ' ') || c == quote || c == delim) needQuote = true;
    if (needQuote) {
      out += quote;
      for (char c : t) {
        // A quote inside a quoted item is doubled, which setDelimitedText reads back as one.
        if (c == quote) out += quote;
        out += c;
      }
      out += quote;
    } else {
      out += t;
    }
  }
  return out;
}

// At the top of each pass the cursor stands at the start of an item, with leading blanks already
// skipped. Without strict mode, a b,"c,d" gives the three items a, b and c,d.
void StringListObject::setDelimitedText(const std::string& s, char delim, char quote, bool strict) {
  items.clear();
  size_t i = 0, n = s.size();
  // In strict mode nothing counts as blank, so spaces remain part of the items and only the
  // delimiter separates them.
  auto blank = [&](size_t k) { return !strict && k < n && static_cast<unsigned char>(s[k]) <= ' ' && s[k] != '\0'; };
  while (blank(i)) ++i;
  while (i < n) {
    std::string item;
    if (s[i] == quote) {
      ++i;
      while (i < n) {
        if (s[i] == quote) {
          // Two quotes in a row stand for one literal quote; a single one closes the item. If no
          // closing quote comes, the item runs to the end of the text.
          if (i + 1 < n && s[i + 1] == quote) {
            item += quote;
            i += 2;
            continue;
          }
          // Text between the closing quote and the next delimiter or blank is appended to the same
          // item, so "a"b reads as ab.
          ++i;
          break;
        }
        item += s[i++];
      }
      while (i < n && s[i] != delim && !blank(i)) item += s[i++];
    } else {
      while (i < n && s[i] != delim && !blank(i)) item += s[i++];
    }
    add(item);
    while (blank(i)) ++i;
    // The delimiter is optional here, since blanks alone may have ended the item.
    if (i < n && s[i] == delim) {
      ++i;
      // A delimiter at the very end stands for one more empty item: a, gives a and an empty text.
      if (i >= n) add("");
      while (blank(i)) ++i;
    }
  }
}

// --- TList ----------------------------------------------------------------------------------

void ListObject::checkIndex(int index, bool allowEnd) const {
  // Same contract as the string list's check, but it raises EListError.
  int n = static_cast<int>(items.size());
  if (index < 0 || index > n || (!allowEnd && index == n))
    throw ScriptException("EListError", "List index out of bounds (" + std::to_string(index) + ")");
}

namespace {

// Methods and properties are registered on TStrings, and TStringList inherits them and adds the
// constructor. Both names are served by StringListObject.
void addStringsClass(Library& lib) {
  ClassInfo& strings = lib.addClass("TStrings");
  ClassInfo& list = lib.addClass("TStringList", &strings);
  using B = ClassBuilder<StringListObject>;
  // Each list created by a script is given this raw pointer, so the class entry has to outlive
  // those lists.
  const ClassInfo* listCls = &list;
  B(list).constructor("Create", 0, 0, [listCls](VariantList&) {
    return Variant(com::DispatchPtr(std::make_shared<StringListObject>(listCls)));
  });
  auto idx = [](const Variant& v) { return v.toInt32(); };
  B(strings)
      .method("Add", 1, [](StringListObject& s, VariantList& a) { return Variant(s.add(textOf(a[0]))); })
      .method("AddObject", 2, [](StringListObject& s, VariantList& a) { return Variant(s.add(textOf(a[0]), a[1])); })
      .method("Append", 1, [](StringListObject& s, VariantList& a) {
        s.add(textOf(a[0]));
        return Variant();
      })
      .method("Insert", 2, [idx](StringListObject& s, VariantList& a) {
        s.insert(idx(a[0]), textOf(a[1]));
        return Variant();
      })
      .method("InsertObject", 3, [idx](StringListObject& s, VariantList& a) {
        s.insert(idx(a[0]), textOf(a[1]), a[2]);
        return Variant();
      })
      .method("Delete", 1, [idx](StringListObject& s, VariantList& a) {
        s.remove(idx(a[0]));
        return Variant();
      })
      .method("Clear", 0, [](StringListObject& s, VariantList&) {
        s.items.clear();
        return Variant();
      })
      .method("IndexOf", 1, [](StringListObject& s, VariantList& a) { return Variant(s.indexOf(textOf(a[0]))); })
      .method("IndexOfName", 1, [](StringListObject& s, VariantList& a) { return Variant(s.indexOfName(textOf(a[0]))); })
      .method("IndexOfObject", 1, [](StringListObject& s, VariantList& a) {
        for (int i = 0; i < s.count(); ++i)
          if (sameValue(s.items[static_cast<size_t>(i)].object, a[0])) return Variant(i);
        return Variant(int32_t{-1});
      })
      .method("Find", 2, [](StringListObject& s, VariantList& a) {
        int i = 0;
        bool found = s.find(textOf(a[0]), i);
        // The index goes back to the script through the reference parameter even on a miss, where
        // it is the insertion point.
        a[1] = Variant(i);
        return Variant(found);
      }, refParam(1))
      .method("Sort", 0, [](StringListObject& s, VariantList&) {
        s.sort();
        return Variant();
      })
      .method("Exchange", 2, [idx](StringListObject& s, VariantList& a) {
        int i = idx(a[0]), j = idx(a[1]);
        // Both indexes are checked before the swap, so a bad second one leaves the list unchanged.
        s.checkIndex(i);
        s.checkIndex(j);
        std::swap(s.items[static_cast<size_t>(i)], s.items[static_cast<size_t>(j)]);
        return Variant();
      })
      .method("Move", 2, [idx](StringListObject& s, VariantList& a) {
        int i = idx(a[0]), j = idx(a[1]);
        s.checkIndex(i);
        s.checkIndex(j);
        auto item = s.items[static_cast<size_t>(i)];
        // The target index counts positions after the removal: moving 0 to 2 in a, b, c leaves b,
        // c and then inserts a at 2, giving b, c, a. The highest index that passes the check is
        // then the end of the shortened list, so the insert stays in range.
        s.items.erase(s.items.begin() + i);
        s.items.insert(s.items.begin() + j, item);
        return Variant();
      })
      .method("AddStrings", 1, [](StringListObject& s, VariantList& a) {
        auto* other = a[0].isDispatch() ? dynamic_cast<StringListObject*>(a[0].toDispatch().get()) : nullptr;
        if (!other) throw ScriptException("EInvalidCast", "AddStrings needs a string list");
        // The copy allows a list to be added to itself; otherwise add would grow the very vector
        // being walked.
        auto copy = other->items;
        for (auto& it : copy) s.add(it.text, it.object);
        return Variant();
      })
      .method("Assign", 1, [](StringListObject& s, VariantList& a) {
        auto* other = a[0].isDispatch() ? dynamic_cast<StringListObject*>(a[0].toDispatch().get()) : nullptr;
        if (!other) throw ScriptException("EInvalidCast", "Assign needs a string list");
        // Copied before the clear so that assigning a list to itself keeps its items. Only texts
        // and objects are taken over, not settings such as the delimiter.
        auto copy = other->items;
        s.items.clear();
        for (auto& it : copy) s.add(it.text, it.object);
        return Variant();
      })
      .method("BeginUpdate", 0, [](StringListObject&, VariantList&) { return Variant(); })
      .method("EndUpdate", 0, [](StringListObject&, VariantList&) { return Variant(); })
      .method("LoadFromFile", 1, [](StringListObject& s, VariantList& a) {
        s.setText(readTextFile(textOf(a[0])));
        return Variant();
      })
      .method("SaveToFile", 1, [](StringListObject& s, VariantList& a) {
        writeTextFile(textOf(a[0]), s.text());
        return Variant();
      })
      .property("Count", [](StringListObject& s) { return Variant(s.count()); })
      .property("Text", [](StringListObject& s) { return Variant(s.text()); },
                [](StringListObject& s, const Variant& v) { s.setText(textOf(v)); })
      .property("CommaText", [](StringListObject& s) { return Variant(s.delimitedText(',', '"', false)); },
                [](StringListObject& s, const Variant& v) { s.setDelimitedText(textOf(v), ',', '"', false); })
      .property("DelimitedText",
                [](StringListObject& s) { return Variant(s.delimitedText(s.delimiter, s.quoteChar, s.strictDelimiter)); },
                [](StringListObject& s, const Variant& v) {
                  s.setDelimitedText(textOf(v), s.delimiter, s.quoteChar, s.strictDelimiter);
                })
      .property("Delimiter", [](StringListObject& s) { return Variant(std::string(1, s.delimiter)); },
                [](StringListObject& s, const Variant& v) { s.delimiter = charOf(v); })
      .property("QuoteChar", [](StringListObject& s) { return Variant(std::string(1, s.quoteChar)); },
                [](StringListObject& s, const Variant& v) { s.quoteChar = charOf(v); })
      .property("NameValueSeparator", [](StringListObject& s) { return Variant(std::string(1, s.nameValueSeparator)); },
                [](StringListObject& s, const Variant& v) { s.nameValueSeparator = charOf(v); })
      .property("StrictDelimiter", [](StringListObject& s) { return Variant(s.strictDelimiter); },
                [](StringListObject& s, const Variant& v) { s.strictDelimiter = v.toBool(); })
      .property("Sorted", [](StringListObject& s) { return Variant(s.sorted); },
                [](StringListObject& s, const Variant& v) {
                  bool on = v.toBool();
                  // The items must be in order before the flag is set, because from then on find
                  // and add rely on it. Switching the flag off leaves the order as it is.
                  if (on && !s.sorted) s.sort();
                  s.sorted = on;
                })
      .property("Duplicates", [](StringListObject& s) { return Variant(int32_t{s.duplicates}); },
                [](StringListObject& s, const Variant& v) { s.duplicates = v.toInt32(); })
      .property("CaseSensitive", [](StringListObject& s) { return Variant(s.caseSensitive); },
                [](StringListObject& s, const Variant& v) {
                  s.caseSensitive = v.toBool();
                  // Case sensitivity changes the sort keys, so a sorted list is put in order again
                  // before the next binary search.
                  if (s.sorted) s.sort();
                })
      .indexed("Strings", 1,
               [idx](StringListObject& s, VariantList& i) {
                 int k = idx(i[0]);
                 s.checkIndex(k);
                 return Variant(s.items[static_cast<size_t>(k)].text);
               },
               [idx](StringListObject& s, VariantList& i, const Variant& v) {
                 int k = idx(i[0]);
                 // The new text might belong at another position, so a sorted list refuses it.
                 // Objects may be replaced at any time because they play no part in the order.
                 if (s.sorted) listError("Operation not allowed on sorted list");
                 s.checkIndex(k);
                 s.items[static_cast<size_t>(k)].text = textOf(v);
               })
      .indexed("Objects", 1,
               [idx](StringListObject& s, VariantList& i) {
                 int k = idx(i[0]);
                 s.checkIndex(k);
                 return s.items[static_cast<size_t>(k)].object;
               },
               [idx](StringListObject& s, VariantList& i, const Variant& v) {
                 int k = idx(i[0]);
                 s.checkIndex(k);
                 s.items[static_cast<size_t>(k)].object = v;
               })
      .indexed("Names", 1, [idx](StringListObject& s, VariantList& i) { return Variant(s.nameAt(idx(i[0]))); })
      .indexed("Values", 1, [](StringListObject& s, VariantList& i) { return Variant(s.valueOf(textOf(i[0]))); },
               [](StringListObject& s, VariantList& i, const Variant& v) { s.setValue(textOf(i[0]), textOf(v)); })
      .indexed("ValueFromIndex", 1,
               [idx](StringListObject& s, VariantList& i) {
                 int k = idx(i[0]);
                 s.checkIndex(k);
                 const std::string& t = s.items[static_cast<size_t>(k)].text;
                 size_t p = t.find(s.nameValueSeparator);
                 // A line without a separator gives empty text, not the whole line.
                 return Variant(p == std::string::npos ? std::string() : t.substr(p + 1));
               })
      .defaultProperty("Strings");
}

void addListClass(Library& lib) {
  ClassInfo& list = lib.addClass("TList");
  const ClassInfo* cls = &list;
  using B = ClassBuilder<ListObject>;
  B(list)
      .constructor("Create", 0, 0, [cls](VariantList&) { return Variant(com::DispatchPtr(std::make_shared<ListObject>(cls))); })
      .method("Add", 1, [](ListObject& l, VariantList& a) {
        l.items.push_back(a[0]);
        return Variant(static_cast<int32_t>(l.items.size() - 1));
      })
      .method("Insert", 2, [](ListObject& l, VariantList& a) {
        int i = a[0].toInt32();
        // An index equal to the count is allowed here and appends.
        l.checkIndex(i, true);
        l.items.insert(l.items.begin() + i, a[1]);
        return Variant();
      })
      .method("Delete", 1, [](ListObject& l, VariantList& a) {
        int i = a[0].toInt32();
        l.checkIndex(i);
        l.items.erase(l.items.begin() + i);
        return Variant();
      })
      .method("Remove", 1, [](ListObject& l, VariantList& a) {
        // Removes only the first equal item and returns the index it had, or -1 if there is none.
        // Returning at once means the loop never continues over the shifted items.
        for (size_t i = 0; i < l.items.size(); ++i)
          if (sameValue(l.items[i], a[0])) {
            l.items.erase(l.items.begin() + static_cast<long>(i));
            return Variant(static_cast<int32_t>(i));
          }
        return Variant(int32_t{-1});
      })
      .method("IndexOf", 1, [](ListObject& l, VariantList& a) {
        for (size_t i = 0; i < l.items.size(); ++i)
          if (sameValue(l.items[i], a[0])) return Variant(static_cast<int32_t>(i));
        return Variant(int32_t{-1});
      })
      .method("Clear", 0, [](ListObject& l, VariantList&) {
        l.items.clear();
        return Variant();
      })
      .method("Exchange", 2, [](ListObject& l, VariantList& a) {
        int i = a[0].toInt32(), j = a[1].toInt32();
        l.checkIndex(i);
        l.checkIndex(j);
        std::swap(l.items[static_cast<size_t>(i)], l.items[static_cast<size_t>(j)]);
        return Variant();
      })
      .method("First", 0, [](ListObject& l, VariantList&) {
        // Turns an empty list into EListError; front() and back() on an empty vector are
        // undefined.
        l.checkIndex(0);
        return l.items.front();
      })
      .method("Last", 0, [](ListObject& l, VariantList&) {
        l.checkIndex(0);
        return l.items.back();
      })
      .property("Count", [](ListObject& l) { return Variant(static_cast<int32_t>(l.items.size())); },
                [](ListObject& l, const Variant& v) {
                  // Read as 64 bits so that an oversized count reaches the range check and the
                  // message. Growing adds default Variants, shrinking drops items from the end,
                  // and the upper limit stops a script from requesting a huge allocation.
                  int64_t n = v.toInt64();
                  if (n < 0 || n > 50000000) throw ScriptException("EListError", "List count out of bounds (" + std::to_string(n) + ")");
                  l.items.resize(static_cast<size_t>(n));
                })
      .indexed("Items", 1,
               [](ListObject& l, VariantList& i) {
                 int k = i[0].toInt32();
                 l.checkIndex(k);
                 return l.items[static_cast<size_t>(k)];
               },
               [](ListObject& l, VariantList& i, const Variant& v) {
                 int k = i[0].toInt32();
                 l.checkIndex(k);
                 l.items[static_cast<size_t>(k)] = v;
               })
      .defaultProperty("Items");
}

}  // namespace

// The three dup values are the numbers that find and add compare with the duplicates setting, so
// they have to change together.
void addClassesUnit(Library& lib) {
  lib.addConstant("dupIgnore", Variant(int32_t{0}));
  lib.addConstant("dupAccept", Variant(int32_t{1}));
  lib.addConstant("dupError", Variant(int32_t{2}));
  addStringsClass(lib);
  addListClass(lib);
}

}  // namespace fis::pascal
