// Selection and Range: a place in a document where scripts type, and what they reach from it.
#pragma once

#include "WordObjects.h"

namespace fis::office::word {

class Place : public WordObject {
 public:
  enum class Kind { Selection, Cursor, Content, Bookmark, Cell };
  // The selection of the application's active document.
  static std::shared_ptr<Place> selection(std::shared_ptr<AppState> app);
  static std::shared_ptr<Place> range(std::shared_ptr<DocState> doc, Kind kind);
  static std::shared_ptr<Place> atCursor(std::shared_ptr<DocState> doc, DocxDocument::Cursor c);
  static std::shared_ptr<Place> atBookmark(std::shared_ptr<DocState> doc, const QString& name);
  static std::shared_ptr<Place> inCell(std::shared_ptr<DocState> doc, int table, int row, int col);

  DocState& state() const;
  std::shared_ptr<DocState> stateRef() const;
  // Where text goes in (and stays after typing).
  DocxDocument::Cursor& cursor();
  Kind kind() const { return kind_; }
  const QString& bookmark() const { return bookmark_; }
  RunFormat& format();

 private:
  Place(Kind kind, std::shared_ptr<AppState> app, std::shared_ptr<DocState> doc);
  void build();
  void typeText(const QString& text);
  void paste();
  Kind kind_;
  std::shared_ptr<AppState> app_;  // Selection
  std::shared_ptr<DocState> doc_;  // every other kind
  DocxDocument::Cursor cursor_;
  bool placed_ = false;
  QString bookmark_;
  int table_ = 0, row_ = 0, col_ = 0;
  RunFormat format_;
};

// A Range of a script's argument; raises when the value is none.
std::shared_ptr<Place> placeOf(const Variant& v, const char* member);

}  // namespace fis::office::word
