/*
 * Reads from the zip of a workbook what the import is not relied on for: inline strings, comments,
 * wrap flags and underlines. readZipExtras follows the relationships from the workbook to each
 * sheet and on to its comments, and notes whether any target is absolute. If so, the caller can
 * pass the same bytes to withRelativeTargets, which returns a copy with those targets rewritten.
 * Both work on an Archive, which discards the open zip on every early exit.
 */
#include "ZipParts.h"

#include <zip.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <list>
#include <memory>
#include <pugixml.hpp>

#include "SheetModel.h"
#include "Workbook.h"

namespace fis::office {

namespace {

// Closes by discarding, so changes are lost unless the handle is taken out first and passed to
// zip_close.
struct Archive {
  zip_t* z = nullptr;
  ~Archive() {
    if (z) zip_discard(z);
  }
  bool has(const std::string& name) const { return zip_name_locate(z, name.c_str(), 0) >= 0; }
  // A missing part gives an empty string, but a part that exists and cannot be read in full raises
  // an error.
  std::string part(const std::string& name) const {
    zip_stat_t st;
    if (zip_stat(z, name.c_str(), 0, &st) != 0) return {};
    zip_file_t* f = zip_fopen(z, name.c_str(), 0);
    if (!f) throw OfficeError("工作簿的部件读不出 (a part of the workbook cannot be read): " + name);
    std::string data(st.size, '\0');
    const zip_int64_t n = zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    if (n < 0 || static_cast<zip_uint64_t>(n) != st.size)
      throw OfficeError("工作簿的部件不完整 (a part of the workbook is cut short): " + name);
    return data;
  }
};

// The parse result is not checked. Looking up children in an empty document yields null nodes in
// pugixml, so loops over a missing part simply run zero times.
pugi::xml_document parseXml(const std::string& text) {
  pugi::xml_document doc;
  doc.load_buffer(text.data(), text.size());
  return doc;
}

// "xl/worksheets/sheet1.xml" and "../comments1.xml" -> "xl/comments1.xml"
std::string resolve(const std::string& base, const std::string& target) {
  // A leading slash means the root of the archive, whose entry names carry no slash.
  if (!target.empty() && target[0] == '/') return target.substr(1);
  std::string dir = base.substr(0, base.rfind('/') + 1);
  std::string t = target;
  while (t.rfind("../", 0) == 0) {
    t = t.substr(3);
    // Dropping the last slash lets rfind find the one before it: "xl/worksheets/" becomes
    // "xl/worksheets" and then "xl/".
    dir.pop_back();
    dir = dir.substr(0, dir.rfind('/') + 1);
  }
  return dir + t;
}

// "xl/worksheets/sheet1.xml" gives "xl/worksheets/_rels/sheet1.xml.rels". For a name without a
// slash, npos + 1 wraps to 0 and the folder part is empty.
std::string relsOf(const std::string& part) {
  const auto slash = part.rfind('/');
  return part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
}

// Joins the t elements at any depth, so the runs of a rich text come out as one string, whatever
// namespace prefix they use.
QString textOf(pugi::xml_node n) {
  QString s;
  for (auto t : n.select_nodes(".//*[local-name()='t']")) s += QString::fromUtf8(t.node().text().get());
  return s;
}

// Targets of a part's relationships by id, with their types.
std::map<std::string, std::pair<std::string, std::string>> relations(const Archive& a, const std::string& part,
                                                                     bool* absolute = nullptr) {
  std::map<std::string, std::pair<std::string, std::string>> out;
  const auto doc = parseXml(a.part(relsOf(part)));
  for (auto r : doc.child("Relationships").children("Relationship")) {
    const std::string target = r.attribute("Target").value();
    // The flag is only ever raised, so one variable can collect the answer over several calls.
    if (absolute && !target.empty() && target[0] == '/') *absolute = true;
    out[r.attribute("Id").value()] = {r.attribute("Type").value(), resolve(part, target)};
  }
  return out;
}

void readInlineStrings(const std::string& xml, std::map<std::pair<int, int>, QString>& out) {
  // A plain search spares most sheets a second full parse.
  if (xml.find("inlineStr") == std::string::npos) return;
  const auto doc = parseXml(xml);
  for (auto c : doc.child("worksheet").child("sheetData").select_nodes(".//*[local-name()='c'][@t='inlineStr']")) {
    int row = 0, col = 0;
    if (sheet::SheetModel::parseCellName(QString::fromUtf8(c.node().attribute("r").value()), row, col))
      out[{row, col}] = textOf(c.node().child("is"));
  }
}


}  // namespace

ZipExtras readZipExtras(const QByteArray& bytes) {
  zip_error_t err;
  zip_error_init(&err);
  // The 0 leaves the buffer with the caller, so bytes must live as long as the archive.
  zip_source_t* src = zip_source_buffer_create(bytes.constData(), bytes.size(), 0, &err);
  if (!src) throw OfficeError("zip文件读不出 (the zip cannot be read)");
  Archive a;
  a.z = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (!a.z) {
    // After a failed open the source still belongs to the caller; after a successful one the
    // archive owns it.
    zip_source_free(src);
    const std::string why = zip_error_strerror(&err);
    zip_error_fini(&err);
    throw OfficeError("文件已损坏或不完整 (the zip of the workbook is damaged or cut short: " + why + ")");
  }
  zip_error_fini(&err);
  if (!a.has("xl/workbook.xml")) throw OfficeError("这个zip文件不是Excel工作簿 (the zip file holds no workbook)");

  ZipExtras x;
  const std::string wbPart = "xl/workbook.xml";
  const auto wb = parseXml(a.part(wbPart));
  const auto rels = a.has(relsOf(wbPart)) ? relations(a, wbPart, &x.absoluteTargets)
                                          : decltype(relations(a, wbPart)){};
  // One entry per sheet is pushed to both lists, even when its part is not found, so that indexes
  // follow the order of the sheets in the workbook.
  for (auto s : wb.child("workbook").child("sheets").children("sheet")) {
    std::map<std::pair<int, int>, QString> comments;
    const char* rid = nullptr;
    for (auto at : s.attributes())
      if (std::string(at.name()).ends_with(":id")) rid = at.value();
    auto it = rid ? rels.find(rid) : rels.end();
    std::map<std::pair<int, int>, QString> inlines;
    if (it != rels.end() && a.has(it->second.second)) readInlineStrings(a.part(it->second.second), inlines);
    x.inlineStrings.push_back(std::move(inlines));
    if (it != rels.end() && a.has(relsOf(it->second.second))) {
      for (const auto& [id, rel] : relations(a, it->second.second, &x.absoluteTargets)) {
        // Relationship types are full URIs, of which only the ending is compared.
        if (!rel.first.ends_with("/comments") || !a.has(rel.second)) continue;
        const auto doc = parseXml(a.part(rel.second));
        for (auto c : doc.child("comments").child("commentList").children("comment")) {
          int row = 0, col = 0;
          if (sheet::SheetModel::parseCellName(QString::fromUtf8(c.attribute("ref").value()), row, col))
            comments[{row, col}] = textOf(c.child("text"));
        }
      }
    }
    x.comments.push_back(std::move(comments));
  }
  // Both lists follow the order in the file, so readXlsx can index them with the numbers of cell
  // formats and fonts.
  if (a.has("xl/styles.xml")) {
    const auto st = parseXml(a.part("xl/styles.xml"));
    for (auto xf : st.child("styleSheet").child("cellXfs").children("xf"))
      x.wrapOfXf.push_back(xf.child("alignment").attribute("wrapText").as_bool());
    for (auto font : st.child("styleSheet").child("fonts").children("font")) {
      const auto u = font.child("u");
      // A u element without a val means a single underline; only a missing element or "none"
      // counts as not underlined.
      x.underlineOfFont.push_back(u && std::string(u.attribute("val").as_string("single")) != "none");
    }
  }
  return x;
}

// On failures of the folder, the file or the zip library, the bytes come back unchanged.
QByteArray withRelativeTargets(const QByteArray& bytes) {
  static const QRegularExpression absolute(QStringLiteral("Target=\"/([^\"]*)\""));
  // The archive is changed as a file of a private folder: libzip's own path for writing.
  QTemporaryDir dir;
  if (!dir.isValid()) return bytes;
  const QString path = dir.filePath(QStringLiteral("book.zip"));
  {
    // The inner block closes the file, and so flushes it, before libzip opens it.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return bytes;
  }
  int error = 0;
  Archive a;
  a.z = zip_open(QFile::encodeName(path).constData(), 0, &error);
  if (!a.z) return bytes;
  // A list does not move its strings as it grows, and the zip sources point straight into them.
  std::list<std::string> texts;  // kept until the archive is written
  const zip_int64_t n = zip_get_num_entries(a.z, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    const std::string name = zip_get_name(a.z, i, 0);
    if (!name.ends_with(".rels")) continue;
    const QString xml = QString::fromStdString(a.part(name));
    if (!xml.contains(absolute)) continue;
    // The folder of the part the relationships belong to: "xl/_rels/workbook.xml.rels" -> "xl/".
    const QString d = QString::fromStdString(name.substr(0, name.rfind("_rels/")));
    const int depth = static_cast<int>(d.count(u'/'));
    QString out = xml;
    QRegularExpressionMatchIterator it = absolute.globalMatch(xml);
    while (it.hasNext()) {
      const auto m = it.next();
      QString target = m.captured(1);
      // In "xl/_rels/workbook.xml.rels", "/xl/worksheets/sheet1.xml" becomes
      // "worksheets/sheet1.xml" and "/docProps/app.xml" becomes "../docProps/app.xml". For the
      // root "_rels/.rels" the folder is empty and only the slash goes.
      target = target.startsWith(d) ? target.mid(d.size()) : QStringLiteral("../").repeated(depth) + target;
      // Matches come from the unchanged xml, so edits to out do not disturb the iteration. Equal
      // targets are all replaced at the first match.
      out.replace(m.captured(0), QStringLiteral("Target=\"%1\"").arg(target));
    }
    texts.push_back(out.toStdString());
    zip_source_t* s = zip_source_buffer(a.z, texts.back().data(), texts.back().size(), 0);
    if (!s) return bytes;
    if (zip_file_replace(a.z, i, s, ZIP_FL_ENC_UTF_8) < 0) {
      // The archive takes over the source only when the replacement succeeds.
      zip_source_free(s);
      return bytes;
    }
  }
  zip_t* z = a.z;
  // zip_close frees the archive on success but leaves it open on failure, so the handle is taken
  // from a first and discarded by hand below.
  a.z = nullptr;
  if (zip_close(z) < 0) {
    zip_discard(z);
    return bytes;
  }
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : bytes;
}

}  // namespace fis::office
