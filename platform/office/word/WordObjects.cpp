/*
 * Builds the tree of objects that a script drives by name, from Application down to tables and
 * bookmarks. Constructors fill a table of names, argument limits, getters and optional setters,
 * and invoke, getProperty and setProperty do their work by looking a name up there. The lambdas
 * capture shared pointers to AppState or DocState, so wrappers made by separate reads act on the
 * same document and keep it alive after Close. Documents creates or opens a DocState, lists it and
 * makes it active; Document then hands out the ranges and collections that edit it.
 */
#include "WordObjects.h"

#include <QFile>
#include <QFileInfo>

#include "WordPaths.h"
#include "WordPlace.h"

namespace fis::office::word {

using com::DispatchPtr;

// ---- the member table

void WordObject::member(const char* name, int maxArgs, Get get, Set set) {
  // Register members while the object is being built. invoke holds a pointer into this vector
  // while a getter runs, and a push_back at that moment could move the entries.
  members_.push_back({name, maxArgs, std::move(get), std::move(set)});
}

// The first match wins, so a second entry under the same name would not be reached. The pointer
// stays owned by members_.
const WordObject::Member* WordObject::find(std::string_view name) const {
  for (const auto& m : members_)
    if (com::sameTextAscii(m.name, name)) return &m;
  return nullptr;
}

void WordObject::unsupported(std::string_view name) const {
  throw com::OleError(com::DISP_E_UNKNOWNNAME_, "Word.Application: " + object_ + "." + std::string(name) + " is not supported");
}

// Serves method calls and property reads alike. Only too many arguments are refused here; a getter
// sees a missing one as Empty through argAt.
Variant WordObject::invoke(std::string_view method, VariantList& args) {
  const Member* m = find(method);
  if (!m) unsupported(method);
  // A limit of -1 skips the check. With a limit of 2, as for Table.Cell, a third argument raises
  // the error.
  if (m->maxArgs >= 0 && static_cast<int>(args.size()) > m->maxArgs) {
    // A property set written as a call with the value last (obj.Name[i] := v) is not one of ours.
    throw com::OleError(com::DISP_E_BADPARAMCOUNT_, "Word.Application: " + object_ + "." + m->name + " takes at most " +
                                                        std::to_string(m->maxArgs) + " argument(s)");
  }
  return com::callAcrossBoundary([&] { return m->get(args); });
}

// A read is a call without arguments, so reading a name that stands for an action performs it:
// reading Quit empties the document list.
Variant WordObject::getProperty(std::string_view name) {
  VariantList none;
  return invoke(name, none);
}

void WordObject::setProperty(std::string_view name, const Variant& value) {
  const Member* m = find(name);
  // A member without a setter is reported just like an unknown name. unsupported does not return,
  // so m is valid below.
  if (!m || !m->set) unsupported(name);
  com::callAcrossBoundary([&] {
    m->set(value);
    return Variant();
  });
}

// True for properties too, since they share one table with the methods.
bool WordObject::hasMethod(std::string_view name) const { return find(name) != nullptr; }

Variant argAt(const VariantList& args, size_t i) { return i < args.size() ? args[i] : Variant(); }
// An argument passed explicitly as Empty counts as left out, which lets a script skip one in the
// middle of the list.
bool given(const VariantList& args, size_t i) { return i < args.size() && !args[i].isEmpty(); }
QString qtext(const Variant& v) { return QString::fromStdString(v.toStringOr()); }

// Callers may use the result without a null check, as having no active document raises here.
std::shared_ptr<DocState> AppState::activeOrFail() const {
  if (!active) throw std::runtime_error("Word.Application: no document is open");
  return active;
}

namespace {

// Converts a pointer to a derived object into the base pointer, so that Variant is built from a
// dispatch pointer and not from the derived type.
DispatchPtr obj(std::shared_ptr<com::Dispatch> d) { return d; }

class Options : public WordObject {
 public:
  // The lambdas use this, as they live inside the object itself, and app_ keeps the state alive.
  // Application builds a new Options for each read, so the flags have to sit in AppState to be
  // remembered.
  explicit Options(std::shared_ptr<AppState> app) : WordObject("Options"), app_(std::move(app)) {
    member("CheckSpellingAsYouType", 0, [this](VariantList&) { return Variant(app_->checkSpelling); },
           [this](const Variant& v) { app_->checkSpelling = v.toBool(); });
    member("CheckGrammarAsYouType", 0, [this](VariantList&) { return Variant(app_->checkGrammar); },
           [this](const Variant& v) { app_->checkGrammar = v.toBool(); });
  }

 private:
  std::shared_ptr<AppState> app_;
};

class Bookmark : public WordObject {
 public:
  Bookmark(std::shared_ptr<DocState> doc, QString name) : WordObject("Bookmark") {
    // The bookmark is looked up by name at each read of Range, so this raises if the document no
    // longer has it.
    member("Range", 0, [doc, name](VariantList&) { return Variant(obj(Place::atBookmark(doc, name))); });
    member("Name", 0, [name](VariantList&) { return Variant(name.toStdString()); });
  }
};

class Bookmarks : public WordObject {
 public:
  explicit Bookmarks(std::shared_ptr<DocState> doc) : WordObject("Bookmarks") {
    member("Item", 1, [doc](VariantList& a) {
      const Variant k = argAt(a, 0);
      const QStringList names = doc->doc.bookmarks();
      QString name = qtext(k);
      // A number is a position counted from 1, other keys are names. With three bookmarks, 1 gives
      // names[0], while 0 and 4 raise.
      if (k.isNumeric()) {
        const int i = k.toInt32();
        if (i < 1 || i > names.size()) throw std::runtime_error("Word.Application: Bookmarks.Item: no bookmark " + std::to_string(i));
        name = names[i - 1];
      } else if (!doc->doc.hasBookmark(name)) {
        throw std::runtime_error("Word.Application: the document has no bookmark \"" + name.toStdString() + "\"");
      }
      return Variant(obj(std::make_shared<Bookmark>(doc, name)));
    });
    // Takes its key as a name even when it is a number, unlike Item.
    member("Exists", 1, [doc](VariantList& a) { return Variant(doc->doc.hasBookmark(qtext(argAt(a, 0)))); });
    member("Count", 0, [doc](VariantList&) { return Variant(static_cast<int32_t>(doc->doc.bookmarks().size())); });
    member("Add", 2, [doc](VariantList& a) {
      const QString name = qtext(argAt(a, 0));
      // Without a Range the bookmark goes to this document's selection. c is a copy, so the call
      // does not reassign the Range's cursor or the selection.
      DocxDocument::Cursor c = given(a, 1) ? placeOf(argAt(a, 1), "Bookmarks.Add")->cursor() : doc->selection;
      doc->doc.addBookmark(c, name);
      return Variant(obj(std::make_shared<Bookmark>(doc, name)));
    });
  }
};

class Cell : public WordObject {
 public:
  Cell(std::shared_ptr<DocState> doc, int table, int row, int col) : WordObject("Cell") {
    // Place::inCell checks the coordinates again at each read, as the table may have changed since
    // this object was made.
    member("Range", 0, [=](VariantList&) { return Variant(obj(Place::inCell(doc, table, row, col))); });
  }
};

class Table : public WordObject {
 public:
  Table(std::shared_ptr<DocState> doc, int index) : WordObject("Table") {
    member("Cell", 2, [doc, index](VariantList& a) {
      // The table index counts from 0, while row and column go on exactly as the script gave them.
      const int r = argAt(a, 0).toInt32(), c = argAt(a, 1).toInt32();
      doc->doc.inCell(index, r, c);  // raises for a cell the table lacks
      return Variant(obj(std::make_shared<Cell>(doc, index, r, c)));
    });
  }
};

class Tables : public WordObject {
 public:
  explicit Tables(std::shared_ptr<DocState> doc) : WordObject("Tables") {
    member("Add", 5, [doc](VariantList& a) {
      // The Range decides which document gets the table, so the new Table is bound to the Range's
      // state and not to the captured doc. Arguments after the column count are accepted and not
      // read.
      auto at = placeOf(argAt(a, 0), "Tables.Add");
      const int index = at->state().doc.insertTable(at->cursor(), argAt(a, 1).toInt32(), argAt(a, 2).toInt32());
      return Variant(obj(std::make_shared<Table>(at->stateRef(), index)));
    });
    member("Item", 1, [doc](VariantList& a) {
      const int i = argAt(a, 0).toInt32();
      // Scripts count from 1 and the document from 0: Item(1) is index 0, and with two tables
      // Item(3) raises.
      if (i < 1 || i > doc->doc.tableCount()) throw std::runtime_error("Word.Application: Tables.Item: no table " + std::to_string(i));
      return Variant(obj(std::make_shared<Table>(doc, i - 1)));
    });
    member("Count", 0, [doc](VariantList&) { return Variant(static_cast<int32_t>(doc->doc.tableCount())); });
  }
};

class TableOfContents : public WordObject {
 public:
  // Carries no index, because the collection below knows at most one table of contents per
  // document.
  explicit TableOfContents(std::shared_ptr<DocState> doc) : WordObject("TableOfContents") {
    member("Update", 0, [doc](VariantList&) {
      doc->doc.updateTableOfContents();
      return Variant();
    });
  }
};

class TablesOfContents : public WordObject {
 public:
  explicit TablesOfContents(std::shared_ptr<DocState> doc) : WordObject("TablesOfContents") {
    // Add(Range, UseHeadingStyles, UpperHeadingLevel, LowerHeadingLevel, ...)
    member("Add", -1, [doc](VariantList& a) {
      auto at = placeOf(argAt(a, 0), "TablesOfContents.Add");
      // Left-out levels default to the full span, 1 to 9.
      const int upper = given(a, 2) ? argAt(a, 2).toInt32() : 1, lower = given(a, 3) ? argAt(a, 3).toInt32() : 9;
      QString mark = at->bookmark();
      // addTableOfContents finds its place by bookmark name, so a Range that did not come from a
      // bookmark gets one at its cursor first.
      if (at->kind() != Place::Kind::Bookmark) {
        // Tries numbers until a name is free: if _TocAt1 and _TocAt2 exist, the third pass yields
        // _TocAt3 and the loop ends. The empty test makes the first pass run.
        for (int i = 1; mark.isEmpty() || doc->doc.hasBookmark(mark); ++i) mark = QStringLiteral("_TocAt%1").arg(i);
        doc->doc.addBookmark(at->cursor(), mark);
      }
      doc->doc.addTableOfContents(mark, upper, lower);
      return Variant(obj(std::make_shared<TableOfContents>(doc)));
    });
    member("Item", 1, [doc](VariantList& a) {
      // The only valid position is 1, in step with Count, which is 0 or 1.
      if (argAt(a, 0).toInt32() != 1 || !doc->doc.hasTableOfContents())
        throw std::runtime_error("Word.Application: TablesOfContents.Item: no table of contents " + argAt(a, 0).toStringOr());
      return Variant(obj(std::make_shared<TableOfContents>(doc)));
    });
    member("Count", 0, [doc](VariantList&) { return Variant(static_cast<int32_t>(doc->doc.hasTableOfContents() ? 1 : 0)); });
    member("Format", 0, [doc](VariantList&) { return Variant(static_cast<int32_t>(doc->tocFormat)); },
           [doc](const Variant& v) { doc->tocFormat = v.toInt32(); });
  }
};

class InlineShapes : public WordObject {
 public:
  explicit InlineShapes(std::shared_ptr<DocState> doc) : WordObject("InlineShapes") {
    // AddPicture(FileName, LinkToFile, SaveWithDocument, Range)
    member("AddPicture", 4, [doc](VariantList& a) {
      QFile f(scriptPath(qtext(argAt(a, 0))));
      // The file is read before the document is touched, so an unreadable picture leaves the
      // document as it was.
      if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("Word.Application: InlineShapes.AddPicture: the picture cannot be read: " + f.fileName().toStdString());
      const QByteArray bytes = f.readAll();
      // A given Range also chooses the document. Without one the picture goes to this document's
      // own selection, even when another document is active. The second and third arguments are
      // not read.
      if (given(a, 3)) {
        auto at = placeOf(argAt(a, 3), "InlineShapes.AddPicture");
        at->state().doc.insertPicture(at->cursor(), bytes);
      } else {
        doc->doc.insertPicture(doc->selection, bytes);
      }
      return Variant();
    });
  }
};

class Document : public WordObject {
 public:
  Document(std::shared_ptr<AppState> app, std::shared_ptr<DocState> doc) : WordObject("Document") {
    member("Range", 2, [doc](VariantList& a) {
      if (!given(a, 0) && !given(a, 1)) return Variant(obj(Place::range(doc, Place::Kind::Content)));
      // A lone start means an empty range at that point, so the end takes the same value.
      const int s = argAt(a, 0).toInt32(), e = given(a, 1) ? argAt(a, 1).toInt32() : s;
      const int length = static_cast<int>(doc->doc.text().size());
      // Tested before the end, because in a text of at most one character (0, 0) fits both cases
      // and must mean the start.
      if (s == 0 && e == 0) return Variant(obj(Place::atCursor(doc, doc->doc.start())));
      // For a text of 120 characters, (119, 119), (120, 120) and higher equal pairs all mean the
      // end, while (50, 50) raises below.
      if (s == e && s >= length - 1) return Variant(obj(Place::atCursor(doc, doc->doc.end())));
      throw std::runtime_error("Word.Application: Document.Range takes the start (0, 0) or the end of the document only");
    });
    member("Content", 0, [doc](VariantList&) { return Variant(obj(Place::range(doc, Place::Kind::Content))); });
    member("Bookmarks", 0, [doc](VariantList&) { return Variant(obj(std::make_shared<Bookmarks>(doc))); });
    member("Tables", 0, [doc](VariantList&) { return Variant(obj(std::make_shared<Tables>(doc))); });
    member("TablesOfContents", 0, [doc](VariantList&) { return Variant(obj(std::make_shared<TablesOfContents>(doc))); });
    member("InlineShapes", 0, [doc](VariantList&) { return Variant(obj(std::make_shared<InlineShapes>(doc))); });
    member("SaveAs", -1, [doc](VariantList& a) {
      const QString path = writePath(qtext(argAt(a, 0)));
      doc->doc.save(path);
      // The name is kept only after save returns, so a save that throws leaves the earlier one in
      // force for Save.
      doc->path = path;
      return Variant();
    });
    member("Save", 0, [doc](VariantList&) {
      if (doc->path.isEmpty()) throw std::runtime_error("Word.Application: Document.Save: the document has no name yet (SaveAs names it)");
      doc->doc.save(doc->path);
      return Variant();
    });
    member("Close", 3, [app, doc](VariantList& a) {
      // Writes the file only for a first argument of -1 and a document that has a name. Other
      // calls close without saving and without an error.
      if (given(a, 0) && argAt(a, 0).toInt32() == -1 && !doc->path.isEmpty()) doc->doc.save(doc->path);
      std::erase(app->docs, doc);
      // Closing the active document activates the last one left in the list: with A, B and C open
      // and C active, B follows. Closing another one leaves the active document alone.
      if (app->active == doc) app->active = app->docs.empty() ? nullptr : app->docs.back();
      return Variant();
    });
  }
};

class Documents : public WordObject {
 public:
  explicit Documents(std::shared_ptr<AppState> app) : WordObject("Documents") {
    // Add(Template, NewTemplate, DocumentType, Visible)
    member("Add", 4, [app](VariantList& a) {
      auto d = std::make_shared<DocState>();
      if (given(a, 0)) {
        // path stays empty for a document made from a template, so Save refuses until SaveAs names
        // it and the template is not overwritten.
        d->doc = DocxDocument::open(readPath(qtext(argAt(a, 0))));
        // A cursor belongs to the document it was taken from, so it is set after doc is replaced.
        d->selection = d->doc.start();
      }
      app->docs.push_back(d);
      app->active = d;
      return Variant(makeDocument(app, d));
    });
    member("Open", -1, [app](VariantList& a) {
      auto d = std::make_shared<DocState>();
      const QString path = readPath(qtext(argAt(a, 0)));
      d->doc = DocxDocument::open(path);
      d->selection = d->doc.start();
      // The name that Save will use. An existing old.doc is opened as it is but saved as old.docx
      // beside it; a .docx keeps its name in either letter case.
      d->path = QFileInfo(path).suffix().compare(u"docx", Qt::CaseInsensitive) == 0 ? path : writePath(path);
      // Listed and activated only once the open has succeeded, so a failing open changes neither
      // the list nor the active document.
      app->docs.push_back(d);
      app->active = d;
      return Variant(makeDocument(app, d));
    });
    member("Item", 1, [app](VariantList& a) {
      const int i = argAt(a, 0).toInt32();
      // Positions count from 1 in the order of opening, and they shift down when an earlier
      // document is closed.
      if (i < 1 || i > static_cast<int>(app->docs.size()))
        throw std::runtime_error("Word.Application: Documents.Item: no document " + std::to_string(i));
      return Variant(makeDocument(app, app->docs[static_cast<size_t>(i - 1)]));
    });
    member("Count", 0, [app](VariantList&) { return Variant(static_cast<int32_t>(app->docs.size())); });
  }
};

class Application : public WordObject {
 public:
  Application() : WordObject("Application"), app_(std::make_shared<AppState>()) {
    // A local copy for the lambdas to capture by value, so that Documents and the other objects
    // stay usable after the Application object is gone.
    auto app = app_;
    member("Visible", 0, [app](VariantList&) { return Variant(app->visible); },
           [app](const Variant& v) { app->visible = v.toBool(); });
    member("Documents", 0, [app](VariantList&) { return Variant(obj(std::make_shared<Documents>(app))); });
    member("ActiveDocument", 0, [app](VariantList&) { return Variant(makeDocument(app, app->activeOrFail())); });
    member("Selection", 0, [app](VariantList&) {
      // Called only for its error, so that reading Selection fails at once when nothing is open.
      // The Selection itself keeps app and finds the active document anew at each use.
      app->activeOrFail();
      return Variant(obj(Place::selection(app)));
    });
    member("Options", 0, [app](VariantList&) { return Variant(obj(std::make_shared<Options>(app))); });
    // Drops the documents without saving, whatever the arguments. Objects a script still holds
    // keep their own document alive, and Documents.Add works again afterwards.
    member("Quit", 3, [app](VariantList&) {
      app->docs.clear();
      app->active = nullptr;
      return Variant();
    });
  }

 private:
  std::shared_ptr<AppState> app_;
};

}  // namespace

// Makes a new wrapper at each call, so two reads of ActiveDocument give different objects over one
// DocState.
DispatchPtr makeDocument(std::shared_ptr<AppState> app, std::shared_ptr<DocState> doc) {
  return std::make_shared<Document>(std::move(app), std::move(doc));
}

DispatchPtr createWordApplication() { return std::make_shared<Application>(); }

}  // namespace fis::office::word
