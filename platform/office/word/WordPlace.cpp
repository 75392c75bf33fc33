/*
 * Carries out the editing behind Selection and Range: text, breaks, pictures, files and styles go
 * in at a cursor whose source depends on the kind of place. A Selection owns no document or
 * position; it finds the active document at each use and works on the selection and typing font
 * stored there. The other kinds hold one document and their own cursor, which Content, Bookmark
 * and Cell work out at first use and then keep. The factory functions construct a place and call
 * build to fill its member table, and Font and ParagraphFormat write back through the place they
 * hold.
 */
#include "WordPlace.h"

#include <QBuffer>
#include <QImage>

#include "ClipboardService.h"
#include "WordPaths.h"

namespace fis::office::word {

namespace {

constexpr int kGoToBookmark = -1;
constexpr int kStory = 6;
constexpr int kSectionBreakNextPage = 2;
constexpr int kPageBreak = 7;
// As 32 bits this is 0xFF000000. Font keeps it as an empty colour string.
constexpr int kColorAutomatic = -16777216;

QString builtinStyle(int id) {
  if (id == -1) return QStringLiteral("Normal");
  // Maps -2 to "heading 1" and -10 to "heading 9". Other numbers give an empty name, which the
  // Style setter turns into an error.
  if (id <= -2 && id >= -10) return QStringLiteral("heading %1").arg(-id - 1);
  return {};
}

// Font of a place: what it types next.
class Font : public WordObject {
 public:
  explicit Font(std::shared_ptr<Place> at) : WordObject("Font"), at_(std::move(at)) {
    member("Bold", 0, [this](VariantList&) { return Variant(f().bold); }, [this](const Variant& v) { f().bold = v.toBool(); });
    member("Italic", 0, [this](VariantList&) { return Variant(f().italic); },
           [this](const Variant& v) { f().italic = v.toBool(); });
    // Only on or off is kept, so a script that sets 3 reads back 1.
    member("Underline", 0, [this](VariantList&) { return Variant(static_cast<int32_t>(f().underline ? 1 : 0)); },
           [this](const Variant& v) { f().underline = v.toInt32() != 0; });
    member("Size", 0, [this](VariantList&) { return Variant(f().sizePt); }, [this](const Variant& v) { f().sizePt = v.toDouble(); });
    member("Name", 0, [this](VariantList&) { return Variant(f().fontName.toStdString()); },
           [this](const Variant& v) { f().fontName = qtext(v); });
    member("Color", 0,
           [this](VariantList&) {
             if (f().color.isEmpty()) return Variant(static_cast<int32_t>(kColorAutomatic));
             const uint rgb = f().color.toUInt(nullptr, 16);
             // The stored text is red, green, blue, while scripts have red in the lowest byte, so
             // the outer bytes swap: "FF8000" becomes 0x0080FF, which is 33023.
             return Variant(static_cast<int32_t>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF)));
           },
           [this](const Variant& v) {
             const int32_t bgr = v.toInt32();
             // All negative values clear the colour, not just the automatic one.
             if (bgr == kColorAutomatic || bgr < 0) {
               f().color.clear();
               return;
             }
             const uint rgb = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
             // Padding to six digits keeps the leading zeros: 16711680 is 0xFF0000 for the script,
             // swaps to 0x0000FF and is stored as "0000FF".
             f().color = QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
           });
  }

 private:
  // Asked for at each access and not stored, because a Selection's format belongs to whichever
  // document is active.
  RunFormat& f() { return at_->format(); }
  std::shared_ptr<Place> at_;
};

class ParagraphFormat : public WordObject {
 public:
  explicit ParagraphFormat(std::shared_ptr<Place> at) : WordObject("ParagraphFormat"), at_(std::move(at)) {
    member("Alignment", 0,
           [this](VariantList&) { return Variant(static_cast<int32_t>(at_->state().doc.alignmentOf(at_->cursor()))); },
           [this](const Variant& v) {
             const int a = v.toInt32();
             // Checked before the cast, which would accept other numbers silently.
             if (a < 0 || a > 3) throw std::runtime_error("Word.Application: ParagraphFormat.Alignment takes 0-3");
             at_->state().doc.setAlignment(at_->cursor(), static_cast<Alignment>(a));
           });
  }

 private:
  std::shared_ptr<Place> at_;
};

}  // namespace

Place::Place(Kind kind, std::shared_ptr<AppState> app, std::shared_ptr<DocState> doc)
    : WordObject(kind == Kind::Selection ? "Selection" : "Range"), kind_(kind), app_(std::move(app)), doc_(std::move(doc)) {}

std::shared_ptr<Place> Place::selection(std::shared_ptr<AppState> app) {
  // doc_ stays null for a Selection, so code shared by all kinds has to go through state() or
  // stateRef().
  std::shared_ptr<Place> p(new Place(Kind::Selection, std::move(app), nullptr));
  p->build();
  return p;
}

std::shared_ptr<Place> Place::range(std::shared_ptr<DocState> doc, Kind kind) {
  std::shared_ptr<Place> p(new Place(kind, nullptr, std::move(doc)));
  p->build();
  return p;
}

std::shared_ptr<Place> Place::atCursor(std::shared_ptr<DocState> doc, DocxDocument::Cursor c) {
  auto p = range(std::move(doc), Kind::Cursor);
  p->cursor_ = c;
  p->placed_ = true;
  return p;
}

std::shared_ptr<Place> Place::atBookmark(std::shared_ptr<DocState> doc, const QString& name) {
  // Must come before doc is moved from. The position is dropped here and looked up again at first
  // use.
  doc->doc.atBookmark(name);  // raises for a bookmark the document lacks
  auto p = range(std::move(doc), Kind::Bookmark);
  p->bookmark_ = name;
  return p;
}

std::shared_ptr<Place> Place::inCell(std::shared_ptr<DocState> doc, int table, int row, int col) {
  auto p = range(std::move(doc), Kind::Cell);
  p->table_ = table, p->row_ = row, p->col_ = col;
  // Goes through p->doc_, as doc was moved from two lines above.
  p->doc_->doc.inCell(table, row, col);  // raises for a cell the table lacks
  return p;
}

std::shared_ptr<DocState> Place::stateRef() const { return kind_ == Kind::Selection ? app_->activeOrFail() : doc_; }
DocState& Place::state() const { return *stateRef(); }

// Returns a reference because EndKey and GoTo assign through it. placed_ is set only after a
// lookup succeeds, so one that throws is tried again next time.
DocxDocument::Cursor& Place::cursor() {
  switch (kind_) {
    case Kind::Selection: return state().selection;
    case Kind::Content:
      // Content starts at the end of the document, so typing into it appends.
      if (!placed_) cursor_ = doc_->doc.end(), placed_ = true;
      return cursor_;
    case Kind::Bookmark:
      if (!placed_) cursor_ = doc_->doc.atBookmark(bookmark_), placed_ = true;
      return cursor_;
    case Kind::Cell:
      if (!placed_) cursor_ = doc_->doc.inCell(table_, row_, col_), placed_ = true;
      return cursor_;
    case Kind::Cursor: break;
  }
  return cursor_;
}

RunFormat& Place::format() { return kind_ == Kind::Selection ? state().typing : format_; }

void Place::typeText(const QString& text) {
  auto& c = cursor();
  state().doc.typeText(c, text, format());
}

void Place::paste() {
  // A picture on the clipboard wins over text, and text is asked for only when there is none.
  const QImage picture = pellow::ClipboardService::image();
  if (!picture.isNull()) {
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    picture.save(&buf, "PNG");
    state().doc.insertPicture(cursor(), png);
    return;
  }
  const QString text = pellow::ClipboardService::text();
  if (text.isEmpty()) throw std::runtime_error("Word.Application: " + className() + ".Paste: the clipboard is empty");
  typeText(text);
}

// Runs once per place, from the factory functions. The lambdas capture a plain this, since a
// shared pointer stored in the place's own table would keep it alive for good.
void Place::build() {
  member("TypeText", 1, [this](VariantList& a) {
    typeText(qtext(argAt(a, 0)));
    return Variant();
  });
  member("TypeParagraph", 0, [this](VariantList&) {
    auto& c = cursor();
    state().doc.typeParagraph(c);
    return Variant();
  });
  member("Text", 0,
         [this](VariantList&) {
           switch (kind_) {
             case Kind::Content: return Variant(doc_->doc.text().toStdString());
             case Kind::Cell: return Variant(doc_->doc.cellText(table_, row_, col_).toStdString());
             default: return Variant(std::string());
           }
         },
         [this](const Variant& v) {
           if (kind_ == Kind::Content) {
             doc_->doc.setText(qtext(v));
             // The old cursor pointed into the replaced text, so it is found anew at the next use.
             // The same holds for a cell below.
             placed_ = false;
           } else if (kind_ == Kind::Cell) {
             doc_->doc.setCellText(table_, row_, col_, qtext(v));
             placed_ = false;
           } else {
             typeText(qtext(v));
           }
         });
  member("InsertAfter", 1, [this](VariantList& a) {
    // Forces the cursor back to the current end, even if GoTo or earlier typing left it elsewhere.
    if (kind_ == Kind::Content) placed_ = false;
    typeText(qtext(argAt(a, 0)));
    return Variant();
  });
  member("InsertBreak", 1, [this](VariantList& a) {
    const int type = given(a, 0) ? argAt(a, 0).toInt32() : kPageBreak;
    if (type != kPageBreak && type != kSectionBreakNextPage)
      throw std::runtime_error("Word.Application: " + className() + ".InsertBreak takes 2 (section, next page) or 7 (page), not " +
                               std::to_string(type));
    auto& c = cursor();
    state().doc.insertBreak(c, type == kPageBreak ? BreakKind::Page : BreakKind::SectionNextPage);
    return Variant();
  });
  member("InsertFile", 5, [this](VariantList& a) {
    // Opened before the cursor is used, so a file that fails to open leaves the document
    // unchanged.
    const DocxDocument other = DocxDocument::open(readPath(qtext(argAt(a, 0))));
    auto& c = cursor();
    state().doc.insertDocument(c, other);
    return Variant();
  });
  member("EndKey", 2, [this](VariantList& a) {
    const int unit = given(a, 0) ? argAt(a, 0).toInt32() : kStory;
    if (unit != kStory) throw std::runtime_error("Word.Application: " + className() + ".EndKey takes the unit 6 (story) only");
    // cursor() marks the place as placed before the new value is stored, so the move is not undone
    // by a later lookup.
    cursor() = state().doc.end();
    return Variant(static_cast<int32_t>(0));
  });
  member("GoTo", 4, [this](VariantList& a) {
    // A left-out What becomes 0 and is refused below. The bookmark name is the fourth argument.
    const int what = given(a, 0) ? argAt(a, 0).toInt32() : 0;
    if (what != kGoToBookmark)
      throw std::runtime_error("Word.Application: " + className() + ".GoTo takes What = -1 (a bookmark) only");
    const QString name = qtext(argAt(a, 3));
    cursor() = state().doc.atBookmark(name);
    // The returned Range gets a copy of the position, so moving this place later does not move it.
    return Variant(com::DispatchPtr(atCursor(stateRef(), cursor())));
  });
  member("Paste", 0, [this](VariantList&) {
    paste();
    return Variant();
  });
  member("Style", 0, [this](VariantList&) { return Variant(state().doc.styleOf(cursor()).toStdString()); },
         [this](const Variant& v) {
           const QString name = v.isNumeric() ? builtinStyle(v.toInt32()) : qtext(v);
           if (name.isEmpty()) throw std::runtime_error("Word.Application: style " + v.toStringOr() + " is not supported");
           state().doc.setStyle(cursor(), name);
         });
  member("Font", 0, [this](VariantList&) {
    // The Font owns the place, so it stays valid after the script lets go of the Range it came
    // from.
    return Variant(com::DispatchPtr(std::make_shared<Font>(std::static_pointer_cast<Place>(shared_from_this()))));
  });
  member("ParagraphFormat", 0, [this](VariantList&) {
    return Variant(com::DispatchPtr(std::make_shared<ParagraphFormat>(std::static_pointer_cast<Place>(shared_from_this()))));
  });
  // Gives a Range fixed at the current position and document, whereas the Selection goes on
  // following the active document.
  if (kind_ == Kind::Selection)
    member("Range", 0, [this](VariantList&) { return Variant(com::DispatchPtr(atCursor(stateRef(), cursor()))); });
}

std::shared_ptr<Place> placeOf(const Variant& v, const char* member) {
  auto d = v.isDispatch() ? v.toDispatch() : nullptr;
  // A value that is no object and an object of another class both end as null and share one error.
  // A Selection passes, being a Place too.
  auto p = std::dynamic_pointer_cast<Place>(d);
  if (!p) throw std::runtime_error(std::string("Word.Application: ") + member + " needs a Range");
  return p;
}

}  // namespace fis::office::word
