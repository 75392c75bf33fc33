// The objects of "Word.Application" as scripts see them: Application, Documents, Document,
// Selection and Range, Font, ParagraphFormat, Options, Bookmarks, Tables, Cell,
// TablesOfContents, InlineShapes. Each Application owns its documents; two Applications share
// nothing. A member outside the tables fails with
// "Word.Application: <object>.<member> is not supported".
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Dispatch.h"
#include "Docx.h"

namespace fis::office::word {

using com::Variant;
using com::VariantList;

struct DocState {
  DocxDocument doc;
  QString path;  // where it was read or saved; empty for a new document
  DocxDocument::Cursor selection;
  RunFormat typing;  // the font of what the selection types next
  int tocFormat = 0;
};

struct AppState {
  std::vector<std::shared_ptr<DocState>> docs;
  std::shared_ptr<DocState> active;
  bool visible = false;
  bool checkSpelling = true, checkGrammar = true;
  std::shared_ptr<DocState> activeOrFail() const;
};

// A late-bound object with a table of members; each member reads (or is called) and may be set.
class WordObject : public com::Dispatch {
 public:
  using Get = std::function<Variant(VariantList&)>;
  using Set = std::function<void(const Variant&)>;
  Variant invoke(std::string_view method, VariantList& args) override;
  Variant getProperty(std::string_view name) override;
  void setProperty(std::string_view name, const Variant& value) override;
  bool hasMethod(std::string_view name) const override;
  std::string className() const override { return object_; }

 protected:
  explicit WordObject(std::string object) : object_(std::move(object)) {}
  // maxArgs -1: any number
  void member(const char* name, int maxArgs, Get get, Set set = {});
  [[noreturn]] void unsupported(std::string_view member) const;

 private:
  struct Member {
    std::string name;
    int maxArgs;
    Get get;
    Set set;
  };
  const Member* find(std::string_view name) const;
  std::string object_;
  std::vector<Member> members_;
};

// Argument i, or Empty when the script left it out.
Variant argAt(const VariantList& args, size_t i);
bool given(const VariantList& args, size_t i);
QString qtext(const Variant& v);

com::DispatchPtr createWordApplication();
com::DispatchPtr makeDocument(std::shared_ptr<AppState> app, std::shared_ptr<DocState> doc);

}  // namespace fis::office::word
