// Classes: TStringList (with TStrings as its parent class) and TList of Variants.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Host.h"

namespace fis::pascal {

// These two classes hold the native state behind script lists: ordered strings that each carry a
// Variant, and a plain list of Variants. Settings such as order, duplicate handling and delimiters
// are public fields beside the items, so writing one directly changes nothing in items by itself.
class StringListObject : public ScriptObject {
 public:
  explicit StringListObject(const ClassInfo* cls) : ScriptObject(cls) {}

  struct Item {
    std::string text;
    Variant object;
  };
  std::vector<Item> items;
  // Only a flag. find relies on the items really being in order, so setting this without sorting
  // first breaks its binary search.
  bool sorted = false;
  int duplicates = 0;  // dupIgnore, dupAccept, dupError
  bool caseSensitive = false;
  bool strictDelimiter = false;
  char delimiter = ',';
  char quoteChar = '"';
  char nameValueSeparator = '=';

  int count() const { return static_cast<int>(items.size()); }
  int add(const std::string& s, const Variant& obj = Variant());
  void insert(int index, const std::string& s, const Variant& obj = Variant());
  void remove(int index);
  int indexOf(const std::string& s) const;
  int indexOfName(const std::string& name) const;
  bool find(const std::string& s, int& index) const;  // binary search of a sorted list
  void sort();
  int compare(const std::string& a, const std::string& b) const;

  std::string text() const;
  void setText(const std::string& s);
  // Delimiter, quote and strictness arrive as arguments, so the caller chooses whether the fields
  // above or other values apply.
  std::string delimitedText(char delim, char quote, bool strict) const;
  void setDelimitedText(const std::string& s, char delim, char quote, bool strict);
  std::string nameAt(int index) const;
  std::string valueOf(const std::string& name) const;
  void setValue(const std::string& name, const std::string& value);

  void checkIndex(int index, bool allowEnd = false) const;
};

class ListObject : public ScriptObject {
 public:
  explicit ListObject(const ClassInfo* cls) : ScriptObject(cls) {}
  std::vector<Variant> items;
  void checkIndex(int index, bool allowEnd = false) const;
};

}  // namespace fis::pascal
