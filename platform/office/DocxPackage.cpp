// Reading and writing the zip of a .docx, and the bookkeeping parts (relationships, content
// types, styles, settings, numbering).
#include "DocxPackage.h"

#include <zip.h>

#include <QFile>
#include <QSaveFile>
#include <list>
#include <sstream>

#include "Docx.h"
#include "DocxStyles.h"
#include "WordFinisher.h"

namespace fis::office {

namespace {

const char* const kRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const char* const kOfficeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";

// The root declares the w, r, wp, a and pic prefixes, so nodes parsed by fragment() can be copied
// in without declarations of their own. The page is A4 in twentieths of a point; 11906 less two
// side margins of 1800 leaves a text width of 8306. The section properties stay last in the body,
// after the one empty paragraph.
const char* const kBlankDocument =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"><w:body><w:p/><w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1800" w:bottom="1440" w:left="1800" w:header="851" w:footer="992" w:gutter="0"/></w:sectPr></w:body></w:document>)";

const char* const kBlankTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";

// The target here has to agree with the default docPart, because fromBytes() finds the main part
// of a saved file through this relationship.
const char* const kBlankPackageRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)";

// Discards the archive on each way out of the scope, also when a part fails to read and an
// exception is thrown. Discarding closes without writing, which is all a read-only archive needs.
struct Archive {
  zip_t* z = nullptr;
  ~Archive() {
    if (z) zip_discard(z);
  }
};

// The relationships of a part live in a _rels folder beside it: "word/document.xml" gives
// "word/_rels/document.xml.rels", and a part at the top of the zip, "document.xml", gives
// "_rels/document.xml.rels".
std::string relsOf(const std::string& part) {
  const auto slash = part.rfind('/');
  return part.substr(0, slash == std::string::npos ? 0 : slash + 1) + "_rels/" +
         part.substr(slash == std::string::npos ? 0 : slash + 1) + ".rels";
}

// Loading replaces whatever the tree held before. The whitespace flag keeps a blank that is the
// sole content of its element, such as a run text of one space, and drops the indentation between
// elements.
void parsePart(pugi::xml_document& d, const std::string& bytes, const std::string& name) {
  const auto r = d.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!r) throw OfficeError("Word文档的部件已损坏 (a part of the Word document is damaged): " + name);
}

}  // namespace

// Unlike parsePart, this keeps whitespace-only text wherever it stands. The parser does not
// resolve namespaces, so undeclared prefixes are accepted here and get their meaning from the tree
// the nodes are copied into. A string without any element throws.
pugi::xml_document fragment(const std::string& xml) {
  pugi::xml_document d;
  if (!d.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata))
    throw OfficeError("internal XML fragment does not parse");
  return d;
}

std::string xmlText(const pugi::xml_document& d) {
  std::ostringstream s;
  // Raw format adds no indentation or line breaks, which could otherwise end up as content between
  // the nodes.
  d.save(s, "", pugi::format_raw);
  return s.str();
}

std::string DocxPackage::relsPart() const { return relsOf(docPart); }

// Parts held as parsed trees are taken out of raw, so looking in raw alone would miss them. The
// three flags tell whether the optional trees count as parts of the package.
bool DocxPackage::hasPart(const std::string& name) const {
  return raw.count(name) || name == docPart || name == relsPart() || name == "[Content_Types].xml" ||
         (hasStyles && name == "word/styles.xml") || (hasSettings && name == "word/settings.xml") ||
         (hasNumbering && name == "word/numbering.xml");
}

// Takes the first gap: with image1.png and image3.png present it returns image2.png. The name is
// not reserved, so the caller has to store the part before asking for another one.
std::string DocxPackage::freePartName(const std::string& stem, const std::string& ext) const {
  for (int i = 1;; ++i) {
    std::string n = stem + std::to_string(i) + ext;
    if (!hasPart(n)) return n;
  }
}

// Picks the lowest free number, so rId1 and rId3 lead to rId2. Ids already present are left alone
// because the document body refers to them. The same target added twice gets two relationships.
std::string DocxPackage::addRelation(const std::string& type, const std::string& target, bool external) {
  auto root = rels.child("Relationships");
  int n = 1;
  for (;; ++n) {
    const std::string id = "rId" + std::to_string(n);
    if (!root.find_child_by_attribute("Relationship", "Id", id.c_str())) break;
  }
  auto r = root.append_child("Relationship");
  const std::string id = "rId" + std::to_string(n);
  r.append_attribute("Id") = id.c_str();
  r.append_attribute("Type") = type.c_str();
  r.append_attribute("Target") = target.c_str();
  if (external) r.append_attribute("TargetMode") = "External";
  return id;
}

// An unknown id gives an empty string and leaves type and external as the caller set them. The
// target comes back as written in the file, not resolved against the folder of the main part.
std::string DocxPackage::relTarget(const std::string& id, std::string* type, bool* external) const {
  auto r = rels.child("Relationships").find_child_by_attribute("Relationship", "Id", id.c_str());
  if (!r) return {};
  if (type) *type = r.attribute("Type").value();
  if (external) *external = std::string(r.attribute("TargetMode").value()) == "External";
  return r.attribute("Target").value();
}

void DocxPackage::addDefaultType(const std::string& ext, const std::string& contentType) {
  auto root = types.child("Types");
  // Extensions are compared without regard to case, so "PNG" already covers "png". An existing
  // entry wins even if its content type differs from the one asked for.
  for (auto d : root.children("Default"))
    if (strcasecmp(d.attribute("Extension").value(), ext.c_str()) == 0) return;
  auto d = root.prepend_child("Default");
  d.append_attribute("Extension") = ext.c_str();
  d.append_attribute("ContentType") = contentType.c_str();
}

void DocxPackage::addOverrideType(const std::string& part, const std::string& contentType) {
  auto root = types.child("Types");
  // Content types name parts from the package root with a leading slash, while zip names have
  // none: "word/styles.xml" becomes "/word/styles.xml".
  const std::string name = "/" + part;
  if (root.find_child_by_attribute("Override", "PartName", name.c_str())) return;
  auto o = root.append_child("Override");
  o.append_attribute("PartName") = name.c_str();
  o.append_attribute("ContentType") = contentType.c_str();
}

// A new part needs three things together: the tree, a relationship from the main part and a
// content type. The flag makes repeated calls harmless and is what toBytes() checks before writing
// the tree. The relationship target is relative to the folder of the main part, so "styles.xml"
// beside word/document.xml means word/styles.xml.
void DocxPackage::ensureStyles() {
  if (hasStyles) return;
  parsePart(styles, blankStylesXml(), "word/styles.xml");
  hasStyles = true;
  addRelation("http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles", "styles.xml");
  addOverrideType("word/styles.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml");
}

void DocxPackage::ensureSettings() {
  if (hasSettings) return;
  parsePart(settings,
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:settings xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"/>)",
            "word/settings.xml");
  hasSettings = true;
  addRelation("http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings", "settings.xml");
  addOverrideType("word/settings.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml");
}

// Numbering is made on demand only: neither the constructor nor fromBytes() calls this, so a
// document that never needed it is written without the part.
void DocxPackage::ensureNumbering() {
  if (hasNumbering) return;
  parsePart(numbering,
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:numbering xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"/>)",
            "word/numbering.xml");
  hasNumbering = true;
  addRelation("http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering", "numbering.xml");
  addOverrideType("word/numbering.xml",
                  "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml");
}

// ---- DocxDocument: life, reading and writing

DocxDocument::DocxDocument() : p_(std::make_unique<DocxPackage>()) {
  // The types and rels trees must be loaded before the ensure calls below, which append to their
  // root elements; on a missing root the additions would silently go nowhere. Styles then get rId1
  // and settings rId2.
  parsePart(p_->doc, kBlankDocument, p_->docPart);
  parsePart(p_->types, kBlankTypes, "[Content_Types].xml");
  parsePart(p_->rels, R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"/>)",
            p_->relsPart());
  p_->raw["_rels/.rels"] = kBlankPackageRels;
  p_->ensureStyles();
  p_->ensureSettings();
}

// These are defaulted here, where DocxPackage is a complete type, as deleting it requires. A
// moved-from document is left without a package and may only be destroyed or assigned to.
DocxDocument::~DocxDocument() = default;
DocxDocument::DocxDocument(DocxDocument&&) noexcept = default;
DocxDocument& DocxDocument::operator=(DocxDocument&&) noexcept = default;
DocxDocument::DocxDocument(const DocxDocument& o) : p_(std::make_unique<DocxPackage>()) { *this = o; }
DocxDocument& DocxDocument::operator=(const DocxDocument& o) {
  if (this == &o) return *this;
  // The copy is built aside and swapped in at the end, so an exception on the way leaves this
  // document unchanged. The XML trees cannot be copied by assignment; reset() clones each one, and
  // node handles into the old trees become invalid.
  auto p = std::make_unique<DocxPackage>();
  p->raw = o.p_->raw;
  p->docPart = o.p_->docPart;
  p->doc.reset(o.p_->doc);
  p->styles.reset(o.p_->styles);
  p->rels.reset(o.p_->rels);
  p->types.reset(o.p_->types);
  p->settings.reset(o.p_->settings);
  p->numbering.reset(o.p_->numbering);
  p->hasStyles = o.p_->hasStyles;
  p->hasSettings = o.p_->hasSettings;
  p->hasNumbering = o.p_->hasNumbering;
  p_ = std::move(p);
  return *this;
}

// Looks at the first eight bytes only; shorter input gives false.
bool isBinaryWord(const QByteArray& bytes) { return bytes.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")); }

DocxDocument DocxDocument::fromBytes(const QByteArray& input) {
  QByteArray bytes = input;
  // Conversion comes before the "PK" test, so its result has to pass the same checks as a .docx
  // given directly.
  if (isBinaryWord(bytes)) bytes = convertBinaryWordToDocx(bytes);
  if (!bytes.startsWith("PK"))
    throw OfficeError("这不是Word文档 (the file is no Word document: neither .docx nor .doc)");
  zip_error_t err;
  zip_error_init(&err);
  // The source reads from bytes without copying them. They are declared before the archive and
  // therefore outlive it.
  zip_source_t* src = zip_source_buffer_create(bytes.constData(), bytes.size(), 0, &err);
  if (!src) throw OfficeError("Word文档读不出 (the .docx cannot be read)");
  Archive a;
  a.z = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (!a.z) {
    // A failed open leaves the source with the caller, while a successful one hands it to the
    // archive. The message is copied before the error object that owns its text is released.
    zip_source_free(src);
    const std::string why = zip_error_strerror(&err);
    zip_error_fini(&err);
    throw OfficeError("Word文档已损坏或不完整 (the .docx file is damaged or cut short: " + why + ")");
  }
  zip_error_fini(&err);
  DocxDocument d;
  DocxPackage& p = *d.p_;
  // The new document starts as a blank one, so its stored package relationships must go before the
  // parts of the file are filled in.
  p.raw.clear();
  const zip_int64_t n = zip_get_num_entries(a.z, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    if (zip_stat_index(a.z, i, 0, &st) != 0) throw OfficeError("Word文档已损坏 (the .docx file is damaged)");
    std::string name = st.name;
    // Folder entries carry no data and are not parts.
    if (name.ends_with('/')) continue;
    zip_file_t* f = zip_fopen_index(a.z, i, 0);
    if (!f) throw OfficeError("Word文档的部件读不出 (a part of the Word document cannot be read): " + name);
    std::string data(st.size, '\0');
    const zip_int64_t got = zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    if (got < 0 || static_cast<zip_uint64_t>(got) != st.size)
      throw OfficeError("Word文档的部件不完整 (a part of the Word document is cut short): " + name);
    // Should a name occur twice, the later entry replaces the earlier one.
    p.raw[name] = std::move(data);
  }
  // The main part is what the package relationships call the office document.
  std::string main;
  if (p.raw.count("_rels/.rels")) {
    pugi::xml_document r;
    parsePart(r, p.raw["_rels/.rels"], "_rels/.rels");
    for (auto rel : r.child("Relationships").children("Relationship"))
      if (std::string(rel.attribute("Type").value()) == kOfficeDocument) main = rel.attribute("Target").value();
    if (!main.empty() && main[0] == '/') main = main.substr(1);
  }
  // The main part may have any name, as long as the relationship points to an entry that exists.
  // This test also keeps the lookups below from creating empty entries in raw.
  if (main.empty() || !p.raw.count(main) || !p.raw.count("[Content_Types].xml"))
    throw OfficeError("这个zip文件不是Word文档 (the zip file holds no Word document)");
  p.docPart = main;
  parsePart(p.doc, p.raw[main], main);
  if (!p.body()) throw OfficeError("这个文件不是Word文档 (the file holds no Word document body): " + main);
  // Once parsed, a part leaves raw, so that toBytes() writes the edited tree and not the old bytes
  // under the same name.
  p.raw.erase(main);
  parsePart(p.types, p.raw["[Content_Types].xml"], "[Content_Types].xml");
  p.raw.erase("[Content_Types].xml");
  if (p.raw.count(p.relsPart())) {
    parsePart(p.rels, p.raw[p.relsPart()], p.relsPart());
    p.raw.erase(p.relsPart());
  } else {
    parsePart(p.rels, R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"/>)", p.relsPart());
  }
  (void)kRelNs;
  // Relationship targets are relative to this folder: "word/" for "word/document.xml", and empty
  // for a main part at the top of the zip.
  const std::string dir = main.substr(0, main.rfind('/') + 1);
  auto adopt = [&](const char* typeEnd, pugi::xml_document& target, bool& flag) {
    for (auto rel : p.rels.child("Relationships").children("Relationship")) {
      // Only the end of the type is compared, slash included, so "/styles" does not match a type
      // ending in "/stylesWithEffects".
      if (!std::string(rel.attribute("Type").value()).ends_with(typeEnd)) continue;
      const std::string name = dir + rel.attribute("Target").value();
      // Just these names are parsed, because toBytes() writes the trees back under exactly them. A
      // part with another name stays in raw and is saved byte for byte.
      if (name != "word/styles.xml" && name != "word/settings.xml" && name != "word/numbering.xml") return;
      if (!p.raw.count(name)) return;
      parsePart(target, p.raw[name], name);
      p.raw.erase(name);
      flag = true;
      return;
    }
  };
  // The blank document had set these flags; they are cleared so that only what the file really
  // brings counts.
  p.hasStyles = p.hasSettings = p.hasNumbering = false;
  adopt("/styles", p.styles, p.hasStyles);
  adopt("/settings", p.settings, p.hasSettings);
  adopt("/numbering", p.numbering, p.hasNumbering);
  p.ensureStyles();
  // A body ends with a paragraph, so that there is always a place to type.
  auto body = p.body();
  // A body of w:tbl and w:sectPr becomes w:tbl, w:p, w:sectPr: the paragraph goes before the
  // section properties, which must remain last. An empty body simply gets the paragraph.
  auto last = body.last_child();
  if (last && std::string(last.name()) == "w:sectPr") last = last.previous_sibling();
  if (!last || std::string(last.name()) != "w:p") {
    auto sect = body.child("w:sectPr");
    sect ? body.insert_child_before("w:p", sect) : body.append_child("w:p");
  }
  return d;
}

DocxDocument DocxDocument::open(const QString& path) {
  QFile f(path);
  if (!f.exists()) throw OfficeError("文件不存在 (no such file): " + path.toStdString());
  if (!f.open(QIODevice::ReadOnly)) throw OfficeError("文件打不开 (the file cannot be opened): " + path.toStdString());
  return fromBytes(f.readAll());
}

QByteArray DocxDocument::toBytes() const {
  // Picture ids must be unique in the document: numbered afresh.
  int id = 1;
  for (auto x : p_->body().select_nodes(".//wp:docPr")) x.node().attribute("id").set_value(id++);
  // The parts below hold pointers to these strings, and a list never moves its elements as it
  // grows; a vector would.
  std::list<std::string> keep;
  std::vector<std::pair<std::string, const std::string*>> parts;
  keep.push_back(xmlText(p_->types));
  parts.push_back({"[Content_Types].xml", &keep.back()});
  for (const auto& [name, data] : p_->raw) parts.push_back({name, &data});
  keep.push_back(xmlText(p_->doc));
  parts.push_back({p_->docPart, &keep.back()});
  keep.push_back(xmlText(p_->rels));
  parts.push_back({p_->relsPart(), &keep.back()});
  if (p_->hasStyles) keep.push_back(xmlText(p_->styles)), parts.push_back({"word/styles.xml", &keep.back()});
  if (p_->hasSettings) keep.push_back(xmlText(p_->settings)), parts.push_back({"word/settings.xml", &keep.back()});
  if (p_->hasNumbering) keep.push_back(xmlText(p_->numbering)), parts.push_back({"word/numbering.xml", &keep.back()});

  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
  if (!src) throw OfficeError("Word文档写不了 (the .docx cannot be written)");
  zip_t* z = zip_open_from_source(src, ZIP_TRUNCATE, &err);
  if (!z) {
    zip_source_free(src);
    throw OfficeError("Word文档写不了 (the .docx cannot be written)");
  }
  // Closing or discarding the archive gives up its reference to the source. This extra one keeps
  // the written zip readable afterwards and must be released on each path below.
  zip_source_keep(src);
  for (const auto& [name, data] : parts) {
    // The data is not copied here but read during zip_close(), so keep and raw must stay unchanged
    // until then. Adding passes the source to the archive; only on failure is it still ours to
    // free.
    zip_source_t* s = zip_source_buffer(z, data->data(), data->size(), 0);
    if (!s || zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
      if (s) zip_source_free(s);
      zip_discard(z);
      zip_source_free(src);
      throw OfficeError("Word文档写不了 (the .docx cannot be written): " + name);
    }
  }
  // Compression and writing happen here. After a failure the archive is still open and has to be
  // discarded.
  if (zip_close(z) < 0) {
    zip_discard(z);
    zip_source_free(src);
    throw OfficeError("Word文档写不了 (the .docx cannot be written)");
  }
  QByteArray out;
  if (zip_source_open(src) == 0) {
    zip_source_seek(src, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(src);
    zip_source_seek(src, 0, SEEK_SET);
    out.resize(size);
    const zip_int64_t got = zip_source_read(src, out.data(), size);
    zip_source_close(src);
    // A short read is turned into an empty result, which the check below reports like a source
    // that would not open.
    if (got != size) out.clear();
  }
  zip_source_free(src);
  if (out.isEmpty()) throw OfficeError("Word文档写不了 (the .docx cannot be written)");
  return out;
}

void DocxDocument::save(const QString& path) const {
  // The bytes are made before the file is touched. QSaveFile replaces the target only on commit,
  // so a failure at any step leaves an existing file as it was.
  const QByteArray bytes = toBytes();
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
    throw OfficeError("Word文档存不了 (the document cannot be saved): " + path.toStdString());
}

}  // namespace fis::office
