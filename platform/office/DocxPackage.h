// The parts of a .docx as the document layer holds them: the XML parts it changes parsed, every
// other part as its bytes.
#pragma once

#include <map>
#include <pugixml.hpp>
#include <string>

namespace fis::office {

struct DocxPackage {
  std::map<std::string, std::string> raw;  // parts kept as they were read, by zip name
  std::string docPart = "word/document.xml";
  pugi::xml_document doc, styles, rels, types, settings, numbering;
  bool hasStyles = false, hasSettings = false, hasNumbering = false;
  uint64_t generation = 1;  // bumped whenever body nodes are removed

  std::string relsPart() const;
  pugi::xml_node body() const { return doc.child("w:document").child("w:body"); }
  pugi::xml_node bodySectPr() const { return body().child("w:sectPr"); }

  // Relationships of the main part.
  std::string addRelation(const std::string& type, const std::string& target, bool external = false);
  std::string relTarget(const std::string& id, std::string* type = nullptr, bool* external = nullptr) const;
  void addDefaultType(const std::string& ext, const std::string& contentType);
  void addOverrideType(const std::string& part, const std::string& contentType);
  // A zip name not used yet: "word/media/image3.png" for ("word/media/image", ".png").
  std::string freePartName(const std::string& stem, const std::string& ext) const;
  bool hasPart(const std::string& name) const;
  void ensureStyles();
  void ensureSettings();
  void ensureNumbering();
};

// The XML fragment parsed into a document of its own (prefixes w:, r:, wp:, a:, pic: as usual).
pugi::xml_document fragment(const std::string& xml);
std::string xmlText(const pugi::xml_document& d);

}  // namespace fis::office
