// The body of a .docx as node handles: cursors, paragraph splits, blocks between paragraphs.
#pragma once

#include <utility>

#include "Docx.h"
#include "DocxPackage.h"

namespace fis::office {

using Cursor = DocxDocument::Cursor;

pugi::xml_node lastParagraph(DocxPackage& p);
Cursor makeCursor(const DocxPackage& p, pugi::xml_node para, pugi::xml_node after);
// The paragraph and the node the cursor stands behind (null: the paragraph's start); a cursor
// from before a removal of nodes stands at the end of the body.
std::pair<pugi::xml_node, pugi::xml_node> resolve(DocxPackage& p, const Cursor& c);
// Inserts a copy of `node` behind `after` (at the start, behind the properties, when null).
pugi::xml_node insertInParagraph(pugi::xml_node para, pugi::xml_node after, pugi::xml_node node);
// Moves what follows `after` into a new paragraph behind `para`, with the same properties (a
// heading's next paragraph is Normal); the section end moves with it.
pugi::xml_node splitParagraph(DocxPackage& p, pugi::xml_node para, pugi::xml_node after);
// Copies the children of `blocks` (paragraphs, tables) into the body at the cursor: in front
// of an empty paragraph, else the paragraph is split there. The cursor ends behind them.
// Returns the first block put in.
pugi::xml_node insertBlocks(DocxPackage& p, Cursor& c, pugi::xml_node blocks);
pugi::xml_node findBookmark(const DocxPackage& p, const std::string& name);
int nextBookmarkId(const DocxPackage& p);
void ensureRootNamespaces(DocxPackage& p);

}  // namespace fis::office
