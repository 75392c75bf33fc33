/*
 * Translates between the style names people type, in English or Chinese, and the style ids that
 * paragraphs and runs refer to. A typed name is first brought to its built-in spelling, then
 * looked up in the styles tree of the package, and only when nothing matches is a built-in
 * definition parsed and appended there. The same definitions make up the styles part of a new
 * document. In the other direction, a style id yields its name, and a paragraph yields its heading
 * level through its own settings or its chain of parent styles.
 */
#include "DocxStyles.h"

#include <QRegularExpression>

#include "Workbook.h"

namespace fis::office {

namespace {

// Half-point sizes of heading levels 1-9.
const int kHeadingSize[9] = {32, 30, 28, 26, 24, 24, 22, 22, 21};

// The level must be 1 to 9, as it indexes the size table directly. Outline levels count from 0, so
// heading 1 is written as 0 with size 32, which is 16 points; headingLevel() adds the one back.
std::string headingStyle(int level) {
  const std::string n = std::to_string(level);
  return "<w:style w:type=\"paragraph\" w:styleId=\"Heading" + n + "\"><w:name w:val=\"heading " + n +
         "\"/><w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:uiPriority w:val=\"9\"/><w:qFormat/>"
         "<w:pPr><w:keepNext/><w:keepLines/><w:spacing w:before=\"240\" w:after=\"120\"/><w:outlineLvl w:val=\"" +
         std::to_string(level - 1) + "\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"" +
         std::to_string(kHeadingSize[level - 1]) + "\"/><w:szCs w:val=\"" +
         std::to_string(kHeadingSize[level - 1]) + "\"/></w:rPr></w:style>";
}

// Each level is indented by 420 twentieths of a point, so level 3 starts at 840. The right tab
// with its dots, for the page number, sits at 8296, just inside the text width of 8306 on the
// blank page.
std::string tocStyle(int level) {
  const std::string n = std::to_string(level);
  return "<w:style w:type=\"paragraph\" w:styleId=\"TOC" + n + "\"><w:name w:val=\"toc " + n +
         "\"/><w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:uiPriority w:val=\"39\"/>"
         "<w:pPr><w:tabs><w:tab w:val=\"right\" w:leader=\"dot\" w:pos=\"8296\"/></w:tabs><w:spacing w:after=\"100\"/>"
         "<w:ind w:left=\"" + std::to_string((level - 1) * 420) + "\"/></w:pPr></w:style>";
}

// Expects the exact spelling that builtinStyleName() returns and is case-sensitive; any other name
// gives an empty string. Title carries outline level 9, meaning body text, so headingLevel() does
// not count it as a heading.
std::string builtinDefinition(const QString& name) {
  static const QRegularExpression heading(QStringLiteral("^heading ([1-9])$"));
  static const QRegularExpression toc(QStringLiteral("^toc ([1-9])$"));
  if (auto m = heading.match(name); m.hasMatch()) return headingStyle(m.captured(1).toInt());
  if (auto m = toc.match(name); m.hasMatch()) return tocStyle(m.captured(1).toInt());
  if (name == u"Normal")
    return R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/><w:pPr><w:jc w:val="both"/></w:pPr></w:style>)";
  if (name == u"Title")
    return R"(<w:style w:type="paragraph" w:styleId="Title"><w:name w:val="Title"/><w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:qFormat/><w:pPr><w:spacing w:before="240" w:after="240"/><w:jc w:val="center"/><w:outlineLvl w:val="9"/></w:pPr><w:rPr><w:b/><w:sz w:val="44"/><w:szCs w:val="44"/></w:rPr></w:style>)";
  if (name == u"Table Grid")
    return R"(<w:style w:type="table" w:styleId="TableGrid"><w:name w:val="Table Grid"/><w:tblPr><w:tblBorders><w:top w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:left w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:bottom w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:right w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:insideH w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:insideV w:val="single" w:sz="4" w:space="0" w:color="auto"/></w:tblBorders></w:tblPr></w:style>)";
  if (name == u"Hyperlink")
    return R"(<w:style w:type="character" w:styleId="Hyperlink"><w:name w:val="Hyperlink"/><w:rPr><w:color w:val="0563C1"/><w:u w:val="single"/></w:rPr></w:style>)";
  return {};
}

// Ids are compared exactly, case included. A missing style gives a null node, which tests as
// false.
pugi::xml_node styleById(const DocxPackage& p, const std::string& id) {
  return p.styles.child("w:styles").find_child_by_attribute("w:style", "w:styleId", id.c_str());
}

}  // namespace

// Holds all nine headings but only toc 1 to 4; styleIdFor() adds the deeper toc levels when asked.
// Normal sets no size and so takes the default of 21 half-points, or 10.5 points.
std::string blankStylesXml() {
  std::string s =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman" w:eastAsia="SimSun" w:cs="Times New Roman"/><w:sz w:val="21"/><w:szCs w:val="21"/><w:lang w:val="en-US" w:eastAsia="zh-CN"/></w:rPr></w:rPrDefault><w:pPrDefault/></w:docDefaults>)";
  s += builtinDefinition(QStringLiteral("Normal"));
  s += builtinDefinition(QStringLiteral("Title"));
  for (int i = 1; i <= 9; ++i) s += headingStyle(i);
  for (int i = 1; i <= 4; ++i) s += tocStyle(i);
  s += builtinDefinition(QStringLiteral("Table Grid"));
  s += builtinDefinition(QStringLiteral("Hyperlink"));
  return s + "</w:styles>";
}

// The space before the digit is optional, so "Heading1" and "标题 1" both become "heading 1", while
// "标题" without a digit means Title. Names it does not know, "heading 10" among them, come back
// trimmed but otherwise unchanged.
QString builtinStyleName(const QString& userName) {
  static const QRegularExpression heading(QStringLiteral("^(?:heading|标题)\\s*([1-9])$"),
                                          QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression toc(QStringLiteral("^(?:toc|目录)\\s*([1-9])$"), QRegularExpression::CaseInsensitiveOption);
  const QString n = userName.trimmed();
  if (auto m = heading.match(n); m.hasMatch()) return QStringLiteral("heading ") + m.captured(1);
  if (auto m = toc.match(n); m.hasMatch()) return QStringLiteral("toc ") + m.captured(1);
  if (n.compare(u"Normal", Qt::CaseInsensitive) == 0 || n == u"正文") return QStringLiteral("Normal");
  if (n.compare(u"Title", Qt::CaseInsensitive) == 0 || n == u"标题") return QStringLiteral("Title");
  if (n.compare(u"Table Grid", Qt::CaseInsensitive) == 0 || n == u"网格型") return QStringLiteral("Table Grid");
  if (n.compare(u"Hyperlink", Qt::CaseInsensitive) == 0 || n == u"超链接") return QStringLiteral("Hyperlink");
  return n;
}

std::string styleIdFor(DocxPackage& p, const QString& userName) {
  p.ensureStyles();
  const QString name = builtinStyleName(userName);
  auto root = p.styles.child("w:styles");
  // Both spellings are tried, since a document may store a style under the typed name itself.
  // Names go before ids, and the first match in document order wins.
  for (auto s : root.children("w:style")) {
    const QString n = QString::fromUtf8(s.child("w:name").attribute("w:val").value());
    if (n.compare(name, Qt::CaseInsensitive) == 0 || n.compare(userName.trimmed(), Qt::CaseInsensitive) == 0)
      return s.attribute("w:styleId").value();
  }
  // Lets callers pass a style id as well, but only when no style has that name.
  if (auto s = styleById(p, userName.trimmed().toStdString())) return s.attribute("w:styleId").value();
  const std::string def = builtinDefinition(name);
  if (def.empty()) throw OfficeError("Word文档中没有这个样式 (the document has no style \"" + userName.toStdString() + "\")");
  auto frag = fragment(def);
  std::string id = frag.first_child().attribute("w:styleId").value();
  while (styleById(p, id)) id += "_";  // an id taken by a style of another name
  // Only the id changes, not the name: if another style already uses "Title", the new one becomes
  // "Title_". Callers must therefore use the returned id and not assume the usual one.
  frag.first_child().attribute("w:styleId").set_value(id.c_str());
  root.append_copy(frag.first_child());
  return id;
}

// An unknown id gives a null string; the name is returned as the document stores it, not in
// built-in spelling.
QString styleNameOf(const DocxPackage& p, const std::string& styleId) {
  auto s = styleById(p, styleId);
  return s ? QString::fromUtf8(s.child("w:name").attribute("w:val").value()) : QString();
}

int headingLevel(const DocxPackage& p, pugi::xml_node para) {
  auto pPr = para.child("w:pPr");
  // A level set on the paragraph itself overrides its style. Values 0 to 8 mean levels 1 to 9; 9,
  // a missing value or anything outside the range means no heading. Missing nodes are null and
  // simply fail the test.
  if (auto o = pPr.child("w:outlineLvl")) {
    const int v = o.attribute("w:val").as_int(9);
    return v >= 0 && v < 9 ? v + 1 : 0;
  }
  std::string id = pPr.child("w:pStyle").attribute("w:val").value();
  static const QRegularExpression heading(QStringLiteral("^heading ([1-9])$"), QRegularExpression::CaseInsensitiveOption);
  // Climbs the parent styles: a custom style based on "heading 2" with no outline level of its own
  // gives 2 on the second round. In each style the name is tested before the outline level. The
  // limit of ten ends the walk if styles are based on each other in a circle.
  for (int depth = 0; !id.empty() && depth < 10; ++depth) {
    auto s = styleById(p, id);
    if (!s) return 0;
    const QString n = QString::fromUtf8(s.child("w:name").attribute("w:val").value());
    if (auto m = heading.match(n); m.hasMatch()) return m.captured(1).toInt();
    if (auto o = s.child("w:pPr").child("w:outlineLvl")) {
      const int v = o.attribute("w:val").as_int(9);
      return v >= 0 && v < 9 ? v + 1 : 0;
    }
    id = s.child("w:basedOn").attribute("w:val").value();
  }
  return 0;
}

}  // namespace fis::office
