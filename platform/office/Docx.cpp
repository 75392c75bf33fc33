// Typing into a .docx at a cursor: runs, paragraphs, breaks, bookmarks, tables, pictures.
#include "Docx.h"

#include <QStringList>

#include "DocxBody.h"
#include "DocxPackage.h"
#include "DocxStyles.h"

namespace fis::office {

namespace {

// The quote is replaced too because the result also goes into double-quoted attributes. Working
// byte by byte is enough: in UTF-8 no byte of a non-ASCII character equals one of these four.
std::string esc(const QString& s) {
  std::string out;
  for (char c : s.toStdString()) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The elements follow the order the WordprocessingML schema sets for w:rPr, so a new property has
// to go in at its place in that order. A format with nothing set gives no w:rPr, and the run keeps
// the paragraph style's look.
std::string runProperties(const RunFormat& f) {
  std::string r;
  if (!f.fontName.isEmpty()) {
    const std::string n = esc(f.fontName);
    r += "<w:rFonts w:ascii=\"" + n + "\" w:hAnsi=\"" + n + "\" w:eastAsia=\"" + n + "\" w:cs=\"" + n + "\"/>";
  }
  if (f.bold) r += "<w:b/><w:bCs/>";
  if (f.italic) r += "<w:i/><w:iCs/>";
  if (!f.color.isEmpty()) r += "<w:color w:val=\"" + esc(f.color) + "\"/>";
  if (f.sizePt > 0) {
    // w:sz counts half points, so 10.5 pt is written as 21. The added 0.5 rounds to the nearest:
    // 10.3 pt gives 20.6 and then 21.
    const std::string hp = std::to_string(static_cast<int>(f.sizePt * 2 + 0.5));
    r += "<w:sz w:val=\"" + hp + "\"/><w:szCs w:val=\"" + hp + "\"/>";
  }
  if (f.underline) r += "<w:u w:val=\"single\"/>";
  return r.empty() ? r : "<w:rPr>" + r + "</w:rPr>";
}

// Width and height in pixels of PNG or JPEG bytes; false for other bytes.
bool pictureSize(const QByteArray& b, int& w, int& h, std::string& ext) {
  auto u = [&](int i) { return static_cast<unsigned char>(b[i]); };
  if (b.size() > 24 && b.startsWith("\x89PNG\r\n\x1a\n")) {
    // The PNG header holds both sizes as big-endian 32-bit numbers: 00 00 02 80 gives 640. A size
    // with the top bit set turns negative here and is refused by the check for values above zero.
    w = (u(16) << 24) | (u(17) << 16) | (u(18) << 8) | u(19);
    h = (u(20) << 24) | (u(21) << 16) | (u(22) << 8) | u(23);
    ext = "png";
    return w > 0 && h > 0;
  }
  if (b.size() > 4 && u(0) == 0xFF && u(1) == 0xD8) {
    int i = 2;
    // Walks the JPEG segments behind the two start bytes. A length counts its own two bytes but
    // not the marker's, hence the step of 2 + len: a segment of length 16 at 2 leads to 20. The
    // bound keeps the reads up to i + 8 inside the data.
    while (i + 9 < b.size()) {
      if (u(i) != 0xFF) return false;
      const int marker = u(i + 1);
      const int len = (u(i + 2) << 8) | u(i + 3);
      // Frame headers carry the size, height before width. C4, C8 and CC lie in the same range but
      // are not frame headers, so they are stepped over.
      if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
        h = (u(i + 5) << 8) | u(i + 6);
        w = (u(i + 7) << 8) | u(i + 8);
        ext = "jpeg";
        return w > 0 && h > 0;
      }
      i += 2 + len;
    }
  }
  return false;
}

QString paragraphText(pugi::xml_node p) {
  QString s;
  for (auto n : p.select_nodes(".//w:t|.//w:tab|.//w:br|.//w:cr")) {
    // A w:tab counts only directly under a run, since the same name inside a paragraph's w:tabs
    // defines a tab stop. A page break reads as \f, other breaks as \v.
    const std::string name = n.node().name();
    if (name == "w:t") s += QString::fromUtf8(n.node().text().get());
    else if (name == "w:tab" && std::string(n.node().parent().name()) == "w:r") s += u'\t';
    else if (name == "w:br" && std::string(n.node().attribute("w:type").value()) == "page") s += u'\f';
    else if (name == "w:br" || name == "w:cr") s += u'\v';
  }
  return s;
}

}  // namespace

// ---- places

DocxDocument::Cursor DocxDocument::end() const {
  // lastParagraph adds a paragraph when the body ends with a table, so even this const method can
  // change the package. A paragraph without children gives a null last_child, which the cursor
  // keeps as the paragraph's start.
  auto para = lastParagraph(*p_);
  return makeCursor(*p_, para, para.last_child());
}

DocxDocument::Cursor DocxDocument::start() const {
  auto body = p_->body();
  auto first = body.child("w:p");
  if (!first || first != body.first_child()) first = body.prepend_child("w:p");
  return makeCursor(*p_, first, first.child("w:pPr"));
}

bool DocxDocument::hasBookmark(const QString& name) const {
  return static_cast<bool>(findBookmark(*p_, name.toStdString()));
}

QStringList DocxDocument::bookmarks() const {
  QStringList out;
  for (auto b : p_->body().select_nodes(".//w:bookmarkStart"))
    out << QString::fromUtf8(b.node().attribute("w:name").value());
  return out;
}

DocxDocument::Cursor DocxDocument::atBookmark(const QString& name) const {
  auto b = findBookmark(*p_, name.toStdString());
  if (!b) throw OfficeError("Word文档中没有书签 (the document has no bookmark \"" + name.toStdString() + "\")");
  // The cursor stands behind the start mark, so at a bookmark made by addBookmark the typed text
  // lands between the start and end marks.
  if (std::string(b.parent().name()) == "w:p") return makeCursor(*p_, b.parent(), b);
  // A bookmark between paragraphs: the start of the paragraph behind it.
  auto next = b.next_sibling("w:p");
  if (!next) next = p_->body().insert_child_after("w:p", b);
  return makeCursor(*p_, next, next.child("w:pPr"));
}

// ---- typing

void DocxDocument::typeText(Cursor& c, const QString& text, const RunFormat& format) {
  // \r\n must be replaced before \n, or it would end two paragraphs. "a\r\nb\tc" becomes "a" and
  // "b\tc": one run, a typeParagraph, then one run holding b, w:tab and c.
  const QString t = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(u'\n', u'\r');
  const QStringList paragraphs = t.split(u'\r');
  for (int i = 0; i < paragraphs.size(); ++i) {
    if (i > 0) typeParagraph(c);
    // The paragraph end in front of an empty piece is typed already, so "a\r\rb" keeps its blank
    // paragraph. Empty text leaves the cursor where it was.
    if (paragraphs[i].isEmpty()) continue;
    std::string xml = "<w:r>" + runProperties(format);
    const QStringList pieces = paragraphs[i].split(u'\t');
    for (int k = 0; k < pieces.size(); ++k) {
      if (k > 0) xml += "<w:tab/>";
      if (!pieces[k].isEmpty()) xml += "<w:t xml:space=\"preserve\">" + esc(pieces[k]) + "</w:t>";
    }
    xml += "</w:r>";
    // Resolved anew each time because typeParagraph has moved the cursor. insertInParagraph puts
    // in a copy and returns that, so the cursor never points into the temporary fragment.
    auto [para, after] = resolve(*p_, c);
    c = makeCursor(*p_, para, insertInParagraph(para, after, fragment(xml).first_child()));
  }
}

void DocxDocument::typeParagraph(Cursor& c) {
  auto [para, after] = resolve(*p_, c);
  auto q = splitParagraph(*p_, para, after);
  c = makeCursor(*p_, q, q.child("w:pPr"));
}

void DocxDocument::insertBreak(Cursor& c, BreakKind kind) {
  if (kind == BreakKind::Page) {
    auto [para, after] = resolve(*p_, c);
    c = makeCursor(*p_, para, insertInParagraph(para, after, fragment("<w:r><w:br w:type=\"page\"/></w:r>").first_child()));
    return;
  }
  auto [para, after] = resolve(*p_, c);
  // The split comes first: it moves a section end this paragraph already holds to the new one,
  // leaving the earlier paragraph free to take its own w:sectPr below.
  auto q = splitParagraph(*p_, para, after);
  // The earlier paragraph ends the section; the next section starts on a new page.
  auto pPr = para.child("w:pPr") ? para.child("w:pPr") : para.prepend_child("w:pPr");
  auto sect = pPr.append_copy(p_->bodySectPr());
  if (!sect) sect = pPr.append_child("w:sectPr");
  sect.remove_child("w:type");
  c = makeCursor(*p_, q, q.child("w:pPr"));
}

void DocxDocument::addBookmark(Cursor& c, const QString& name) {
  if (hasBookmark(name)) throw OfficeError("书签已存在 (the bookmark exists already): " + name.toStdString());
  auto [para, after] = resolve(*p_, c);
  const std::string id = std::to_string(nextBookmarkId(*p_));
  auto s = fragment("<w:bookmarkStart w:id=\"" + id + "\" w:name=\"" + esc(name) + "\"/>");
  // The end mark goes directly behind the start mark with the same id, so the bookmark encloses
  // nothing yet, and text typed at the returned cursor falls outside it.
  auto start = insertInParagraph(para, after, s.first_child());
  auto e = fragment("<w:bookmarkEnd w:id=\"" + id + "\"/>");
  c = makeCursor(*p_, para, insertInParagraph(para, start, e.first_child()));
}

void DocxDocument::setStyle(const Cursor& c, const QString& styleName) {
  const std::string id = styleIdFor(*p_, styleName);
  auto [para, after] = resolve(*p_, c);
  auto pPr = para.child("w:pPr") ? para.child("w:pPr") : para.prepend_child("w:pPr");
  // An outline level set on the paragraph itself would override the new style's, so it goes. The
  // style was looked up before this, so an unknown name raises with the paragraph untouched.
  pPr.remove_child("w:outlineLvl");
  auto ps = pPr.child("w:pStyle") ? pPr.child("w:pStyle") : pPr.prepend_child("w:pStyle");
  (ps.attribute("w:val") ? ps.attribute("w:val") : ps.append_attribute("w:val")) = id.c_str();
}

QString DocxDocument::styleOf(const Cursor& c) const {
  auto [para, after] = resolve(*p_, c);
  const std::string id = para.child("w:pPr").child("w:pStyle").attribute("w:val").value();
  if (!id.empty()) return styleNameOf(*p_, id);
  for (auto st : p_->styles.child("w:styles").children("w:style"))
    if (std::string(st.attribute("w:type").value()) == "paragraph" && st.attribute("w:default").as_bool())
      return QString::fromUtf8(st.child("w:name").attribute("w:val").value());
  return QStringLiteral("Normal");
}

void DocxDocument::setAlignment(const Cursor& c, Alignment a) {
  // Indexed by the Alignment value, so the order must match the enum. "both" is the file format's
  // word for justified.
  static const char* const kJc[] = {"left", "center", "right", "both"};
  auto [para, after] = resolve(*p_, c);
  auto pPr = para.child("w:pPr") ? para.child("w:pPr") : para.prepend_child("w:pPr");
  auto jc = pPr.child("w:jc");
  if (!jc) {
    // jc comes after the spacing and indentation of a paragraph's properties
    jc = pPr.child("w:rPr") ? pPr.insert_child_before("w:jc", pPr.child("w:rPr"))
         : pPr.child("w:sectPr") ? pPr.insert_child_before("w:jc", pPr.child("w:sectPr"))
                                 : pPr.append_child("w:jc");
  }
  (jc.attribute("w:val") ? jc.attribute("w:val") : jc.append_attribute("w:val")) = kJc[static_cast<int>(a)];
}

Alignment DocxDocument::alignmentOf(const Cursor& c) const {
  auto [para, after] = resolve(*p_, c);
  const std::string jc = para.child("w:pPr").child("w:jc").attribute("w:val").value();
  if (jc == "center") return Alignment::Center;
  if (jc == "right" || jc == "end") return Alignment::Right;
  if (jc == "both" || jc == "distribute") return Alignment::Justify;
  return Alignment::Left;
}

int DocxDocument::insertTable(Cursor& c, int rows, int cols) {
  if (rows < 1 || cols < 1 || rows > 1000 || cols > 63)
    throw OfficeError("表格的行数或列数不对 (a table needs 1-1000 rows and 1-63 columns)");
  // Widths are in twentieths of a point: 8296 is 5.76 inches. The remainder is dropped, so 3
  // columns get 2765 each.
  const std::string w = std::to_string(8296 / cols);
  const char* border = "w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"";
  std::string xml = "<w:tbl><w:tblPr>";
  bool grid = false;
  for (auto s : p_->styles.child("w:styles").children("w:style"))
    if (std::string(s.attribute("w:styleId").value()) == "TableGrid") grid = true;
  if (grid) xml += "<w:tblStyle w:val=\"TableGrid\"/>";
  xml += "<w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders>";
  for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
    xml += std::string("<w:") + side + " " + border + "/>";
  xml += "</w:tblBorders><w:tblLook w:val=\"04A0\"/></w:tblPr><w:tblGrid>";
  for (int i = 0; i < cols; ++i) xml += "<w:gridCol w:w=\"" + w + "\"/>";
  xml += "</w:tblGrid>";
  for (int r = 0; r < rows; ++r) {
    xml += "<w:tr>";
    // The format wants a paragraph in each cell, even an empty one; inCell puts its cursor there.
    for (int k = 0; k < cols; ++k) xml += "<w:tc><w:tcPr><w:tcW w:w=\"" + w + "\" w:type=\"dxa\"/></w:tcPr><w:p/></w:tc>";
    xml += "</w:tr>";
  }
  xml += "</w:tbl>";
  auto frag = fragment(xml);
  auto tbl = insertBlocks(*p_, c, frag.root());
  int index = 0;
  for (auto t = tbl.previous_sibling("w:tbl"); t; t = t.previous_sibling("w:tbl")) ++index;
  return index;
}

void DocxDocument::insertPicture(Cursor& c, const QByteArray& bytes) {
  int w = 0, h = 0;
  std::string ext;
  if (!pictureSize(bytes, w, h, ext))
    throw OfficeError("图片不是PNG或JPEG (the picture is neither PNG nor JPEG)");
  const std::string part = p_->freePartName("word/media/image", "." + ext);
  p_->raw[part] = bytes.toStdString();
  p_->addDefaultType(ext, ext == "png" ? "image/png" : "image/jpeg");
  const std::string rid =
      p_->addRelation("http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", part.substr(5));
  // 96 pixels an inch, at most the text width (5.76 inches)
  long long cx = static_cast<long long>(w) * 9525, cy = static_cast<long long>(h) * 9525;
  const long long maxCx = 5267325;
  // cy is scaled first because it needs the old cx. A picture of 1106 x 800 pixels starts as
  // 10534650 by 7620000 and becomes 5267325 by 3810000; the product on the way needs 64 bits.
  if (cx > maxCx) cy = cy * maxCx / cx, cx = maxCx;
  const std::string sx = std::to_string(cx), sy = std::to_string(cy);
  const std::string name = part.substr(part.rfind('/') + 1);
  const std::string xml =
      "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"" + sx + "\" cy=\"" +
      sy + "\"/><wp:docPr id=\"1\" name=\"" + name +
      "\"/><wp:cNvGraphicFramePr><a:graphicFrameLocks xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "noChangeAspect=\"1\"/></wp:cNvGraphicFramePr><a:graphic "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData "
      "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic "
      "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:nvPicPr><pic:cNvPr id=\"0\" name=\"" +
      name + "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" + rid +
      "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + sx +
      "\" cy=\"" + sy +
      "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>"
      "</wp:inline></w:drawing></w:r>";
  // The run uses the prefixes r and wp without declaring them, so the root has to, or the saved
  // part would not be well-formed for a namespace-aware reader.
  ensureRootNamespaces(*p_);
  auto [para, after] = resolve(*p_, c);
  c = makeCursor(*p_, para, insertInParagraph(para, after, fragment(xml).first_child()));
}

// ---- tables

int DocxDocument::tableCount() const {
  int n = 0;
  for (auto t : p_->body().children("w:tbl")) (void)t, ++n;
  return n;
}

namespace {
pugi::xml_node cellOf(const DocxPackage& p, int table, int row, int col) {
  // The table counts from 0, row and column from 1, hence the post- and pre-increments. Tables
  // nested in cells are not counted, and a cell merged across columns is a single w:tc.
  int i = 0;
  for (auto t : p.body().children("w:tbl")) {
    if (i++ != table) continue;
    int r = 0;
    for (auto tr : t.children("w:tr")) {
      if (++r != row) continue;
      int k = 0;
      for (auto tc : tr.children("w:tc"))
        if (++k == col) return tc;
    }
  }
  throw OfficeError("表格中没有这个单元格 (no such table cell: table " + std::to_string(table + 1) + ", row " +
                    std::to_string(row) + ", column " + std::to_string(col) + ")");
}
}  // namespace

DocxDocument::Cursor DocxDocument::inCell(int table, int row, int col) const {
  auto tc = cellOf(*p_, table, row, col);
  auto para = tc.last_child();
  while (para && std::string(para.name()) != "w:p") para = para.previous_sibling();
  if (!para) para = tc.append_child("w:p");
  return makeCursor(*p_, para, para.last_child());
}

void DocxDocument::setCellText(int table, int row, int col, const QString& text) {
  auto tc = cellOf(*p_, table, row, col);
  auto first = tc.child("w:p");
  // Removing a paragraph destroys its nodes, so the first one's properties are kept in a document
  // of their own; the new text then has the same style and alignment.
  pugi::xml_document keep;
  if (first.child("w:pPr")) keep.append_copy(first.child("w:pPr"));
  while (auto p = tc.child("w:p")) tc.remove_child(p);
  // Cursors hold raw node addresses, and some may just have been freed. The new generation makes
  // resolve send them to the end of the body; it must be raised before makeCursor below, or the
  // fresh cursor would be outdated too.
  ++p_->generation;
  auto p = tc.append_child("w:p");
  if (keep.first_child()) p.append_copy(keep.first_child());
  Cursor c = makeCursor(*p_, p, p.child("w:pPr"));
  typeText(c, text);
}

QString DocxDocument::cellText(int table, int row, int col) const {
  auto tc = cellOf(*p_, table, row, col);
  QStringList parts;
  for (auto p : tc.children("w:p")) parts << paragraphText(p);
  return parts.join(u'\r');
}

int DocxDocument::rowCount(int table) const {
  int i = 0;
  for (auto t : p_->body().children("w:tbl"))
    if (i++ == table) {
      int n = 0;
      for (auto r : t.children("w:tr")) (void)r, ++n;
      return n;
    }
  return 0;
}

int DocxDocument::columnCount(int table) const {
  int i = 0;
  for (auto t : p_->body().children("w:tbl"))
    if (i++ == table) {
      int n = 0;
      // Counts grid columns, not cells, so merged cells do not change the answer. An index no
      // table has gives 0, where cellText raises.
      for (auto g : t.child("w:tblGrid").children("w:gridCol")) (void)g, ++n;
      return n;
    }
  return 0;
}

// ---- reading back

QString DocxDocument::text() const {
  QString s;
  for (auto b : p_->body().children()) {
    const std::string name = b.name();
    if (name == "w:p") s += paragraphText(b) + u'\r';
    else if (name == "w:tbl")
      for (auto p : b.select_nodes(".//w:p")) s += paragraphText(p.node()) + u'\r';
  }
  return s;
}

void DocxDocument::setText(const QString& text) {
  auto body = p_->body();
  for (auto n = body.first_child(); n;) {
    auto next = n.next_sibling();
    // The body's own w:sectPr stays, so the page setup outlives the text.
    if (std::string(n.name()) != "w:sectPr") body.remove_child(n);
    n = next;
  }
  ++p_->generation;
  auto sect = body.child("w:sectPr");
  auto p = sect ? body.insert_child_before("w:p", sect) : body.append_child("w:p");
  Cursor c = makeCursor(*p_, p, {});
  QString t = text;
  // text() ends each paragraph with \r, so one is dropped here: "a\rb\r" gives two paragraphs, not
  // a third empty one.
  if (t.endsWith(u'\r')) t.chop(1);
  typeText(c, t);
}

std::vector<DocxDocument::Heading> DocxDocument::headings() const {
  std::vector<Heading> out;
  for (auto p : p_->body().children("w:p"))
    if (const int level = headingLevel(*p_, p)) out.push_back({level, paragraphText(p)});
  return out;
}

int DocxDocument::pictureCount() const {
  return static_cast<int>(p_->body().select_nodes(".//w:drawing").size());
}

int DocxDocument::sectionCount() const {
  // A section is closed by one w:sectPr, the last in the body and earlier ones in a paragraph's
  // properties, so a document without any gives 0.
  return static_cast<int>(p_->body().select_nodes(".//w:sectPr").size());
}

}  // namespace fis::office
