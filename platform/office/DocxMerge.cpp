// One document inserted into another, and the table of contents.
#include <QString>
#include <map>
#include <set>

#include "Docx.h"
#include "DocxBody.h"
#include "DocxPackage.h"
#include "DocxStyles.h"

namespace fis::office {

namespace {

// insertDocument gives parts of this type a word/media/image name; other parts keep their own name
// without its number.
const char* const kImageRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

std::string lower(std::string s) {
  // The cast is needed because tolower is undefined for negative char values, which bytes of
  // non-ASCII names can be.
  for (auto& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}

void setVal(pugi::xml_node n, const char* attr, const std::string& v) {
  (n.attribute(attr) ? n.attribute(attr) : n.append_attribute(attr)) = v.c_str();
}

// Style ids of `from` as the target calls them; styles the target lacks are copied to it.
std::map<std::string, std::string> mergeStyles(DocxPackage& to, const DocxPackage& from,
                                               const std::map<std::string, std::string>& numIds) {
  std::map<std::string, std::string> ids;
  // With no styles to merge the map stays empty, and the caller leaves the style ids in the copied
  // blocks as they are.
  if (!from.hasStyles) return ids;
  to.ensureStyles();
  auto target = to.styles.child("w:styles");
  std::map<std::string, std::string> byName;  // lower-case name -> target id
  std::set<std::string> targetIds;
  for (auto s : target.children("w:style")) {
    // Styles are matched by name without regard to case, not by id, since two documents may use
    // different ids for the same style or one id for different styles.
    byName[lower(s.child("w:name").attribute("w:val").value())] = s.attribute("w:styleId").value();
    targetIds.insert(s.attribute("w:styleId").value());
  }
  std::vector<pugi::xml_node> copied;
  for (auto s : from.styles.child("w:styles").children("w:style")) {
    const std::string id = s.attribute("w:styleId").value();
    const std::string name = lower(s.child("w:name").attribute("w:val").value());
    if (auto it = byName.find(name); it != byName.end()) {
      ids[id] = it->second;  // the target's style of that name wins
      continue;
    }
    // A free id is made by adding underscores: if the target uses "a3" for a style of another
    // name, the copy becomes "a3_", or "a3__" if that is taken too.
    std::string newId = id;
    while (targetIds.count(newId)) newId += "_";
    auto c = target.append_copy(s);
    // The target has its own default styles, and a copied mark would make a second default of the
    // same type.
    c.remove_attribute("w:default");
    setVal(c, "w:styleId", newId);
    ids[id] = newId;
    targetIds.insert(newId);
    copied.push_back(c);
  }
  // References are changed in a second pass because a style can name one that comes later in the
  // list, whose new id is not known during the first. An id missing from the map is left alone.
  for (auto c : copied) {
    for (const char* ref : {"w:basedOn", "w:next", "w:link"})
      if (auto r = c.child(ref); r && ids.count(r.attribute("w:val").value()))
        setVal(r, "w:val", ids[r.attribute("w:val").value()]);
    for (auto n : c.select_nodes(".//w:numId"))
      if (auto it = numIds.find(n.node().attribute("w:val").value()); it != numIds.end())
        setVal(n.node(), "w:val", it->second);
  }
  return ids;
}

// numIds of `from` -> the target's, after copying its lists behind the target's own.
std::map<std::string, std::string> mergeNumbering(DocxPackage& to, const DocxPackage& from) {
  std::map<std::string, std::string> out;
  if (!from.hasNumbering) return out;
  auto src = from.numbering.child("w:numbering");
  // Without a w:num nothing in the text can refer to a list, so the target is not given a
  // numbering part for it.
  if (!src.child("w:num")) return out;
  to.ensureNumbering();
  auto dst = to.numbering.child("w:numbering");
  // The start values make the first new ids 0 and 1; numId 0 is left out because the format uses
  // it for "no numbering". In a target with abstract ids up to 2 and numIds up to 3, the first
  // copies get 3 and 4.
  int maxAbs = -1, maxNum = 0;
  for (auto a : dst.children("w:abstractNum")) maxAbs = std::max(maxAbs, a.attribute("w:abstractNumId").as_int());
  for (auto n : dst.children("w:num")) maxNum = std::max(maxNum, n.attribute("w:numId").as_int());
  std::map<std::string, std::string> absIds;
  pugi::xml_node lastAbs;
  for (auto a : dst.children("w:abstractNum")) lastAbs = a;
  for (auto a : src.children("w:abstractNum")) {
    const std::string nid = std::to_string(++maxAbs);
    absIds[a.attribute("w:abstractNumId").value()] = nid;
    // The schema wants every w:abstractNum in front of the first w:num. So a copy goes behind the
    // last abstract list, else before the first w:num, and is appended only when there is neither.
    auto c = lastAbs ? dst.insert_copy_after(a, lastAbs)
                     : (dst.child("w:num") ? dst.insert_copy_before(a, dst.child("w:num")) : dst.append_copy(a));
    setVal(c, "w:abstractNumId", nid);
    c.remove_child("w:nsid");  // a list of its own, not continued with the target's
    lastAbs = c;
  }
  for (auto n : src.children("w:num")) {
    const std::string nid = std::to_string(++maxNum);
    out[n.attribute("w:numId").value()] = nid;
    auto c = dst.append_copy(n);
    setVal(c, "w:numId", nid);
    // The copied w:num still names its abstract list by the source's id, so it is pointed at the
    // renumbered copy.
    if (auto a = c.child("w:abstractNumId"); a && absIds.count(a.attribute("w:val").value()))
      setVal(a, "w:val", absIds[a.attribute("w:val").value()]);
  }
  return out;
}

// The content type of a part of `from` (its override, else the default of its extension).
std::pair<bool, std::string> contentTypeOf(const DocxPackage& from, const std::string& part) {
  // Override names start with a slash, part names here do not. The flag in the result tells the
  // caller whether to register the type for this one part or for its extension.
  const std::string name = "/" + part;
  for (auto o : from.types.child("Types").children("Override"))
    if (name == o.attribute("PartName").value()) return {true, o.attribute("ContentType").value()};
  const std::string ext = lower(part.substr(part.rfind('.') + 1));
  for (auto d : from.types.child("Types").children("Default"))
    if (ext == lower(d.attribute("Extension").value())) return {false, d.attribute("ContentType").value()};
  return {false, "application/octet-stream"};
}

}  // namespace

void DocxDocument::insertDocument(Cursor& c, const DocxDocument& other) {
  const DocxPackage& from = *other.p_;
  DocxPackage& to = *p_;
  // Everything is worked out on copies first; the target changes only at the end.
  pugi::xml_document blocks;
  // The blocks are edited under a holder of their own, so `other` stays untouched. The body's
  // closing w:sectPr is left out, which keeps the target's page setup; section ends inside
  // paragraphs come along.
  auto holder = blocks.append_child("blocks");
  for (auto b : from.body().children())
    if (std::string(b.name()) != "w:sectPr") holder.append_copy(b);

  const std::string fromDir = from.docPart.substr(0, from.docPart.rfind('/') + 1);
  std::map<std::string, std::string> relIds;
  std::set<std::string> used;
  for (auto x : holder.select_nodes(".//@*")) {
    const std::string n = x.attribute().name();
    // Attributes with the prefix r, such as r:embed and r:id, hold relation ids. The set makes a
    // picture used twice in the text come over as one part.
    if (n.rfind("r:", 0) == 0) used.insert(x.attribute().value());
  }
  for (const auto& id : used) {
    std::string type;
    bool external = false;
    const std::string target = from.relTarget(id, &type, &external);
    if (target.empty()) continue;
    if (external) {
      relIds[id] = to.addRelation(type, target, true);
      continue;
    }
    // A target with a leading slash counts from the package root, any other from the document
    // part's folder: "media/image1.png" becomes "word/media/image1.png".
    const std::string part = target[0] == '/' ? target.substr(1) : fromDir + target;
    auto it = from.raw.find(part);
    if (it == from.raw.end()) continue;
    const auto dot = part.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : part.substr(dot);
    // The number is cut off so that freePartName can choose another: "word/charts/chart12.xml" is
    // passed on as "word/charts/chart" and ".xml".
    std::string stem = part.substr(0, dot);
    while (!stem.empty() && isdigit(static_cast<unsigned char>(stem.back()))) stem.pop_back();
    const std::string name = to.freePartName(type == kImageRel ? std::string("word/media/image") : stem, ext);
    to.raw[name] = it->second;
    const auto [isOverride, ct] = contentTypeOf(from, part);
    if (isOverride) to.addOverrideType(name, ct);
    else if (!ext.empty()) to.addDefaultType(ext.substr(1), ct);
    // A part below the target's document folder is named relative to it, so
    // "word/media/image3.png" becomes "media/image3.png"; one elsewhere gets its full name with a
    // leading slash.
    const std::string toDir = to.docPart.substr(0, to.docPart.rfind('/') + 1);
    relIds[id] = to.addRelation(type, name.rfind(toDir, 0) == 0 ? name.substr(toDir.size()) : "/" + name);
  }
  // Ids are replaced only after the whole map is built, and each attribute is looked up once. Old
  // and new ids can overlap, so with rId5 -> rId9 and rId9 -> rId12 a repeated replacement would
  // send rId5 to the wrong part.
  for (auto x : holder.select_nodes(".//@*")) {
    auto a = x.attribute();
    if (std::string(a.name()).rfind("r:", 0) == 0)
      if (auto it = relIds.find(a.value()); it != relIds.end()) a.set_value(it->second.c_str());
  }

  // Lists go before styles, because mergeStyles needs the new numIds for the styles it copies.
  const auto numIds = mergeNumbering(to, from);
  for (auto n : holder.select_nodes(".//w:numId"))
    if (auto it = numIds.find(n.node().attribute("w:val").value()); it != numIds.end())
      setVal(n.node(), "w:val", it->second);
  const auto styleIds = mergeStyles(to, from, numIds);
  for (auto n : holder.select_nodes(".//w:pStyle|.//w:rStyle|.//w:tblStyle"))
    if (auto it = styleIds.find(n.node().attribute("w:val").value()); it != styleIds.end())
      setVal(n.node(), "w:val", it->second);

  // Bookmarks: ids behind the target's; a name the target has already stays the target's.
  int nextId = nextBookmarkId(to);
  std::map<std::string, std::string> bmIds;
  std::vector<pugi::xml_node> drop;
  // The blocks are not in the target yet, so findBookmark sees only the target's own names. The
  // map remembers by id which starts are dropped, so that the matching ends go with them.
  for (auto b : holder.select_nodes(".//w:bookmarkStart")) {
    const std::string old = b.node().attribute("w:id").value();
    if (findBookmark(to, b.node().attribute("w:name").value())) {
      bmIds[old] = "";
      drop.push_back(b.node());
    } else {
      bmIds[old] = std::to_string(nextId++);
      setVal(b.node(), "w:id", bmIds[old]);
    }
  }
  for (auto e : holder.select_nodes(".//w:bookmarkEnd")) {
    auto it = bmIds.find(e.node().attribute("w:id").value());
    if (it == bmIds.end()) continue;
    if (it->second.empty()) drop.push_back(e.node());
    else setVal(e.node(), "w:id", it->second);
  }
  for (auto d : drop) d.parent().remove_child(d);

  ensureRootNamespaces(to);
  auto root = to.doc.child("w:document");
  // The blocks may use prefixes declared only on the source's root. A prefix the target has
  // already keeps its own meaning there.
  for (auto a : from.doc.child("w:document").attributes())
    if (std::string(a.name()).rfind("xmlns:", 0) == 0 && !root.attribute(a.name()))
      root.append_attribute(a.name()) = a.value();
  if (holder.first_child()) insertBlocks(to, c, holder);
}

// ---- contents

namespace {

bool isTocStart(pugi::xml_node p) {
  // A contents field is known by its instruction, not by a style. The PAGEREF instructions of the
  // entries do not match.
  for (auto t : p.select_nodes(".//w:instrText"))
    if (QString::fromUtf8(t.node().text().get()).trimmed().startsWith(QStringLiteral("TOC"), Qt::CaseInsensitive))
      return true;
  return false;
}

// Removes the paragraphs of the first table of contents; returns the node behind it.
pugi::xml_node removeToc(DocxPackage& p) {
  auto body = p.body();
  for (auto para = body.child("w:p"); para; para = para.next_sibling("w:p")) {
    if (!isTocStart(para)) continue;
    // The field can span many paragraphs with page fields nested in it, so begins and ends are
    // balanced. With two entries the first paragraph counts +1 +1 -1 and leaves 1; the second
    // counts +1 -1 -1 and reaches 0, where removal stops.
    int depth = 0;
    auto n = para;
    while (n) {
      for (auto f : n.select_nodes(".//w:fldChar")) {
        const std::string t = f.node().attribute("w:fldCharType").value();
        depth += t == "begin" ? 1 : t == "end" ? -1 : 0;
      }
      auto next = n.next_sibling();
      body.remove_child(n);
      ++p.generation;
      n = next;
      if (depth <= 0) break;
    }
    return n;
  }
  return {};
}

std::string esc(const QString& s) {
  std::string out;
  // The quote is left as it is, since the result is used only between tags, not in an attribute.
  for (char ch : s.toStdString()) {
    if (ch == '&') out += "&amp;";
    else if (ch == '<') out += "&lt;";
    else if (ch == '>') out += "&gt;";
    else out += ch;
  }
  return out;
}

QString plainText(pugi::xml_node p) {
  QString s;
  // Unlike paragraphText this leaves out tabs and breaks, so a heading "1", tab, "Intro" gives
  // "1Intro" and the entry's only tab is the one before the page number.
  for (auto t : p.select_nodes(".//w:t")) s += QString::fromUtf8(t.node().text().get());
  return s;
}

}  // namespace

bool DocxDocument::hasTableOfContents() const {
  for (auto para : p_->body().children("w:p"))
    if (isTocStart(para)) return true;
  return false;
}

void DocxDocument::addTableOfContents(const QString& bookmark, int fromLevel, int toLevel) {
  if (fromLevel < 1 || toLevel > 9 || fromLevel > toLevel) throw OfficeError("目录的级别不对 (contents levels must be 1-9)");
  if (!hasBookmark(bookmark))
    throw OfficeError("Word文档中没有书签 (the document has no bookmark \"" + bookmark.toStdString() + "\")");
  // The old entries go before headings are gathered and nodes are held in `heads`, so nothing
  // collected below can be one of the removed paragraphs.
  removeToc(*p_);
  DocxPackage& p = *p_;
  std::vector<std::pair<int, pugi::xml_node>> heads;
  for (auto para : p.body().children("w:p")) {
    const int level = headingLevel(p, para);
    if (level >= fromLevel && level <= toLevel && !plainText(para).trimmed().isEmpty()) heads.push_back({level, para});
  }
  // Each heading gets a bookmark "_Toc..." the entry links to.
  int nextId = nextBookmarkId(p);
  int serial = 1;
  std::set<std::string> names;
  for (auto b : p.body().select_nodes(".//w:bookmarkStart")) names.insert(b.node().attribute("w:name").value());
  std::vector<std::string> anchors;
  for (auto& [level, para] : heads) {
    std::string anchor;
    // A "_Toc" bookmark from an earlier call is used again, so repeated updates do not pile up
    // bookmarks on the headings.
    for (auto b : para.children("w:bookmarkStart"))
      if (std::string(b.attribute("w:name").value()).rfind("_Toc", 0) == 0) anchor = b.attribute("w:name").value();
    if (anchor.empty()) {
      do {
        // The first name tried is _Toc100000001; names already in the body are passed over, and
        // each new one joins the set.
        anchor = "_Toc" + std::to_string(100000000 + serial++);
      } while (names.count(anchor));
      names.insert(anchor);
      const std::string id = std::to_string(nextId++);
      auto s = fragment("<w:bookmarkStart w:id=\"" + id + "\" w:name=\"" + anchor + "\"/>");
      // The start goes in front of the heading's runs and the end behind its last child, so the
      // bookmark covers the whole heading.
      insertInParagraph(para, para.child("w:pPr"), s.first_child());
      para.append_copy(fragment("<w:bookmarkEnd w:id=\"" + id + "\"/>").first_child());
    }
    anchors.push_back(anchor);
  }
  const std::string instr = " TOC \\o \"" + std::to_string(fromLevel) + "-" + std::to_string(toLevel) + "\" \\h \\z ";
  const std::string begin = "<w:r><w:fldChar w:fldCharType=\"begin\" w:dirty=\"true\"/></w:r><w:r><w:instrText "
                            "xml:space=\"preserve\">" + instr + "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>";
  const std::string end = "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
  std::string xml = "<blocks>";
  // The message is wrapped in a complete field, so hasTableOfContents and a later update still
  // find the place when there are no headings yet.
  if (heads.empty()) {
    xml += "<w:p>" + begin + "<w:r><w:t>No table of contents entries found.</w:t></w:r>" + end + "</w:p>";
  }
  for (size_t i = 0; i < heads.size(); ++i) {
    const std::string style = styleIdFor(p, QStringLiteral("toc %1").arg(heads[i].first));
    xml += "<w:p><w:pPr><w:pStyle w:val=\"" + style + "\"/><w:tabs><w:tab w:val=\"right\" w:leader=\"dot\" "
           "w:pos=\"8296\"/></w:tabs></w:pPr>";
    // One field encloses all entries: it is opened in the first paragraph and closed in the last,
    // which for a single entry is the same one. removeToc relies on this balance.
    if (i == 0) xml += begin;
    xml += "<w:hyperlink w:anchor=\"" + anchors[i] + "\" w:history=\"1\"><w:r><w:t xml:space=\"preserve\">" +
           esc(plainText(heads[i].second)) + "</w:t></w:r><w:r><w:tab/></w:r><w:r><w:fldChar w:fldCharType=\"begin\" "
           "w:dirty=\"true\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> PAGEREF " + anchors[i] +
           " \\h </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t></w:t></w:r>" + end +
           "</w:hyperlink>";
    if (i + 1 == heads.size()) xml += end;
    xml += "</w:p>";
  }
  xml += "</blocks>";
  // Behind the bookmark's paragraph.
  auto bm = findBookmark(p, bookmark.toStdString());
  // A bookmark between paragraphs has no paragraph of its own, so the entries go directly behind
  // its start mark.
  auto anchorPara = std::string(bm.parent().name()) == "w:p" ? bm.parent() : bm;
  auto frag = fragment(xml);
  auto at = anchorPara;
  // `at` moves on to each copy, which keeps the entries in order; inserting behind a fixed node
  // would reverse them.
  for (auto b : frag.child("blocks").children()) at = at.parent().insert_copy_after(b, at);
  // A word processor that opens the file updates the fields (page numbers).
  p.ensureSettings();
  auto settings = p.settings.child("w:settings");
  if (!settings.child("w:updateFields")) {
    static const char* const kAfter[] = {"w:hdrShapeDefaults", "w:footnotePr", "w:endnotePr", "w:compat", "w:docVars",
                                         "w:rsids", "m:mathPr", "w:attachedSchema", "w:themeFontLang",
                                         "w:clrSchemeMapping", "w:doNotIncludeSubdocsInStats",
                                         "w:doNotAutoCompressPictures", "w:forceUpgrade", "w:captions",
                                         "w:readModeInkLockDown", "w:smartTagType", "sl:schemaLibrary",
                                         "w:shapeDefaults", "w:doNotEmbedSmartTags", "w:decimalSymbol",
                                         "w:listSeparator"};
    pugi::xml_node before;
    // The children of w:settings have a fixed order in the schema. The first child found that
    // belongs behind w:updateFields marks the place to insert; with none, the end is right.
    for (auto n : settings.children()) {
      for (const char* a : kAfter)
        if (std::string(n.name()) == a) before = n;
      if (before) break;
    }
    auto u = before ? settings.insert_child_before("w:updateFields", before) : settings.append_child("w:updateFields");
    u.append_attribute("w:val") = "true";
  }
}

void DocxDocument::updateTableOfContents() {
  // The entries are rebuilt at the place of the first table of contents.
  auto body = p_->body();
  pugi::xml_node first;
  for (auto para : body.children("w:p"))
    if (isTocStart(para)) {
      first = para;
      break;
    }
  if (!first) throw OfficeError("Word文档中没有目录 (the document has no table of contents)");
  std::string instr;
  for (auto t : first.select_nodes(".//w:instrText")) {
    const std::string s = t.node().text().get();
    if (QString::fromStdString(s).trimmed().startsWith(QStringLiteral("TOC"), Qt::CaseInsensitive)) instr = s;
  }
  int from = 1, to = 4;
  // The offset of 4 skips \o, the space and the quote, so \o "1-3" gives 1 and 3. Without the
  // switch the levels stay 1 to 4.
  if (auto pos = instr.find("\\o \""); pos != std::string::npos) sscanf(instr.c_str() + pos + 4, "%d-%d", &from, &to);
  auto prev = first.previous_sibling();
  // addTableOfContents removes the old entries and writes behind a bookmark, so a temporary one is
  // set in front of them to hold the place.
  const std::string mark = "_TocPlace" + std::to_string(nextBookmarkId(*p_));
  const std::string id = std::to_string(nextBookmarkId(*p_));
  // The mark needs a paragraph that survives the removal. If the contents open the body or follow
  // a table, an empty paragraph is added and stays; the next update finds it and adds no other.
  auto holder = prev ? prev : body.prepend_child("w:p");
  if (std::string(holder.name()) != "w:p") holder = body.insert_child_before("w:p", first);
  auto s = holder.append_copy(fragment("<w:bookmarkStart w:id=\"" + id + "\" w:name=\"" + mark + "\"/>").first_child());
  auto e = holder.append_copy(fragment("<w:bookmarkEnd w:id=\"" + id + "\"/>").first_child());
  addTableOfContents(QString::fromStdString(mark), from, to);
  // The two marks served only to find the place. Removing them frees nodes, hence the new
  // generation.
  holder.remove_child(s);
  holder.remove_child(e);
  ++p_->generation;
}

}  // namespace fis::office
