/*
 * Turns cursors into live pugixml nodes and back, and does the edits that typing needs: putting a
 * node into a paragraph, splitting a paragraph, placing blocks between paragraphs. A Cursor holds
 * raw node addresses plus the package's generation; callers resolve it, edit, and store a new one
 * from makeCursor. Code that removes nodes a cursor may hold must raise the generation, or resolve
 * would follow addresses of freed nodes. The functions here leave the generation as it is.
 */
#include "DocxBody.h"


namespace fis::office {

namespace {

bool isContent(pugi::xml_node n) {
  const std::string name = n.name();
  return name != "w:pPr" && name != "w:bookmarkStart" && name != "w:bookmarkEnd" && name != "w:proofErr";
}

bool emptyParagraph(pugi::xml_node para) {
  for (auto n : para.children())
    if (isContent(n)) return false;
  return true;
}

}  // namespace

pugi::xml_node lastParagraph(DocxPackage& p) {
  auto body = p.body();
  auto last = body.last_child();
  if (last && std::string(last.name()) == "w:sectPr") last = last.previous_sibling();
  if (last && std::string(last.name()) == "w:p") return last;
  // w:sectPr has to stay the body's last child, so a paragraph needed behind a closing table goes
  // in front of it.
  auto sect = body.child("w:sectPr");
  return sect ? body.insert_child_before("w:p", sect) : body.append_child("w:p");
}

Cursor makeCursor(const DocxPackage& p, pugi::xml_node para, pugi::xml_node after) {
  return Cursor{reinterpret_cast<uintptr_t>(para.internal_object()), reinterpret_cast<uintptr_t>(after.internal_object()),
                p.generation};
}

std::pair<pugi::xml_node, pugi::xml_node> resolve(DocxPackage& p, const Cursor& c) {
  // The check comes before the addresses are turned into nodes, so outdated ones are never
  // followed. A default Cursor, with para 0, also lands at the end of the body.
  if (c.para == 0 || c.generation != p.generation) {
    auto para = lastParagraph(p);
    return {para, para.last_child()};
  }
  return {pugi::xml_node(reinterpret_cast<pugi::xml_node_struct*>(c.para)),
          pugi::xml_node(reinterpret_cast<pugi::xml_node_struct*>(c.after))};
}

pugi::xml_node insertInParagraph(pugi::xml_node para, pugi::xml_node after, pugi::xml_node node) {
  if (after) return para.insert_copy_after(node, after);
  if (auto pPr = para.child("w:pPr")) return para.insert_copy_after(node, pPr);
  return para.prepend_copy(node);
}

pugi::xml_node splitParagraph(DocxPackage& p, pugi::xml_node para, pugi::xml_node after) {
  auto q = para.parent().insert_child_after("w:p", para);
  if (auto pPr = para.child("w:pPr")) {
    auto copy = q.append_copy(pPr);
    // The section that ended with this paragraph now ends with the new one.
    if (pPr.child("w:sectPr")) pPr.remove_child("w:sectPr");
    // The new paragraph takes the style's "next" style, as typing Enter does.
    const std::string id = copy.child("w:pStyle").attribute("w:val").value();
    auto style = p.styles.child("w:styles").find_child_by_attribute("w:style", "w:styleId", id.c_str());
    const std::string next = style.child("w:next").attribute("w:val").value();
    if (!id.empty() && !next.empty() && next != id) {
      copy.remove_child("w:outlineLvl");
      if (next == "Normal") copy.remove_child("w:pStyle");
      else copy.child("w:pStyle").attribute("w:val").set_value(next.c_str());
    }
  }
  auto from = after ? after.next_sibling() : para.first_child();
  while (from) {
    // Read before the move, because append_move gives the node new siblings. The properties stay
    // behind, as the new paragraph has its own copy.
    auto next = from.next_sibling();
    if (std::string(from.name()) != "w:pPr") q.append_move(from);
    from = next;
  }
  return q;
}

pugi::xml_node insertBlocks(DocxPackage& p, Cursor& c, pugi::xml_node blocks) {
  auto [para, after] = resolve(p, c);
  const bool atStart = !after || std::string(after.name()) == "w:pPr";
  // A paragraph is left behind the blocks in every case, so the cursor has a place to stand even
  // after a table. Inserting each block in front of the same node keeps their order.
  pugi::xml_node before;  // the blocks go in front of it
  if (emptyParagraph(para) || atStart) {
    before = para;
  } else {
    before = splitParagraph(p, para, after);
  }
  pugi::xml_node first;
  for (auto b : blocks.children()) {
    auto n = before.parent().insert_copy_before(b, before);
    if (!first) first = n;
  }
  c = makeCursor(p, before, before.child("w:pPr"));
  return first;
}

pugi::xml_node findBookmark(const DocxPackage& p, const std::string& name) {
  for (auto b : p.body().select_nodes(".//w:bookmarkStart"))
    if (name == b.node().attribute("w:name").value()) return b.node();
  return {};
}

int nextBookmarkId(const DocxPackage& p) {
  int id = 0;
  // One above the highest id in use: ids 0 and 4 give 5, and a body without bookmarks gives 0.
  for (auto b : p.body().select_nodes(".//w:bookmarkStart")) id = std::max(id, b.node().attribute("w:id").as_int() + 1);
  return id;
}

void ensureRootNamespaces(DocxPackage& p) {
  auto root = p.doc.child("w:document");
  const std::pair<const char*, const char*> ns[] = {
      {"xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
      {"xmlns:wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
      {"xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
      {"xmlns:pic", "http://schemas.openxmlformats.org/drawingml/2006/picture"}};
  for (const auto& [name, uri] : ns)
    if (!root.attribute(name)) root.append_attribute(name) = uri;
}

}  // namespace fis::office
