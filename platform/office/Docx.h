// Word documents (.docx) read, changed and written without a word processor: the package is
// held in memory (libzip), its parts as XML (pugixml). A document is changed at a Cursor, a
// place between the runs of one paragraph, the way a person types: text, paragraph ends,
// breaks, tables, pictures, other documents. Every failure raises OfficeError (Workbook.h)
// with a message for the user; a call that fails leaves the document as it was.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "Workbook.h"

namespace fis::office {

struct DocxPackage;  // the parts, private to the implementation

// Font properties of the runs typed next. Empty or negative members leave the paragraph
// style's own value.
struct RunFormat {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  double sizePt = 0;
  QString fontName;  // Latin and East Asian
  QString color;     // "FF0000"
  bool operator==(const RunFormat&) const = default;
};

enum class Alignment { Left = 0, Center = 1, Right = 2, Justify = 3 };
enum class BreakKind { Page, SectionNextPage };

class DocxDocument {
 public:
  // A place in the body: after `run` inside paragraph `para` (both are node handles of the
  // package; a cursor from before a removal of nodes falls back to the end of the body).
  struct Cursor {
    uintptr_t para = 0;
    uintptr_t after = 0;  // 0: the start of the paragraph
    uint64_t generation = 0;
  };

  // An empty document with the styles Normal, Heading 1-9, Title, TOC 1-4 and Table Grid.
  DocxDocument();
  ~DocxDocument();
  DocxDocument(DocxDocument&&) noexcept;
  DocxDocument& operator=(DocxDocument&&) noexcept;
  DocxDocument(const DocxDocument&);
  DocxDocument& operator=(const DocxDocument&);

  // Reads .docx/.dotx/.docm bytes. Binary Word files (.doc/.dot) go through LibreOffice when it
  // is installed; without it: "binary Word document: reading it needs LibreOffice".
  static DocxDocument fromBytes(const QByteArray& bytes);
  static DocxDocument open(const QString& path);

  QByteArray toBytes() const;
  // Writes a temporary file beside `path` and renames it over `path`.
  void save(const QString& path) const;

  // ---- places
  Cursor end() const;    // behind the last paragraph's runs
  Cursor start() const;  // in front of the first paragraph's runs
  // The start of the bookmark; raises when the document has no bookmark of that name.
  Cursor atBookmark(const QString& name) const;
  bool hasBookmark(const QString& name) const;
  QStringList bookmarks() const;
  // Behind the text of a table cell (0-based table, 1-based row and column).
  Cursor inCell(int table, int row, int col) const;

  // ---- typing at a cursor; each moves the cursor behind what it put there
  void typeText(Cursor& c, const QString& text, const RunFormat& format = {});
  void typeParagraph(Cursor& c);
  void insertBreak(Cursor& c, BreakKind kind);
  void addBookmark(Cursor& c, const QString& name);
  // The paragraph at the cursor. Style names are those a user sees: "Heading 1" and "标题 1"
  // are the same style; an unknown name raises.
  void setStyle(const Cursor& c, const QString& styleName);
  QString styleOf(const Cursor& c) const;  // the style's name ("heading 1"; the default style's for none)
  void setAlignment(const Cursor& c, Alignment a);
  Alignment alignmentOf(const Cursor& c) const;
  // A table of rows x cols empty cells (with grid lines) at the cursor, which moves behind it.
  // Returns its index among the body's tables (0-based).
  int insertTable(Cursor& c, int rows, int cols);
  // A PNG or JPEG picture in its own size (at most the text width). Raises for other bytes.
  void insertPicture(Cursor& c, const QByteArray& imageBytes);
  // The other document's body at the cursor: its relationships and media renamed, its
  // numbering renumbered, its styles added where the target has none of the same name (the
  // target's style wins), its bookmarks kept unless the target has the name already.
  void insertDocument(Cursor& c, const DocxDocument& other);

  // ---- tables (0-based table index, 1-based row and column)
  int tableCount() const;
  void setCellText(int table, int row, int col, const QString& text);
  QString cellText(int table, int row, int col) const;
  int rowCount(int table) const;
  int columnCount(int table) const;

  // ---- contents
  // A table of contents (TOC \o "1-4" \h \z) at the bookmark's paragraph: one entry per
  // heading of level 1-4, linked to a "_Toc..." bookmark on the heading; page numbers are
  // left to the word processor (settings ask it to update fields on opening). A second call
  // replaces the entries of the first.
  void addTableOfContents(const QString& bookmark, int fromLevel = 1, int toLevel = 4);
  void updateTableOfContents();
  bool hasTableOfContents() const;

  // ---- reading back
  // The text of the body, paragraphs ended by "\r" as a word processor gives it.
  QString text() const;
  // Replaces the whole body with the text (paragraphs split at "\r" / "\n").
  void setText(const QString& text);
  struct Heading {
    int level;
    QString text;
  };
  std::vector<Heading> headings() const;
  int pictureCount() const;
  int sectionCount() const;

 private:
  std::unique_ptr<DocxPackage> p_;
};

// Whether bytes are a binary (OLE) Word file, a zip, or neither.
bool isBinaryWord(const QByteArray& bytes);

}  // namespace fis::office
