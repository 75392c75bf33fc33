/*
 * Turns the line list of one document source into docx bytes and stores them in a blob column of
 * one table row. parse() sorts the lines into the row's address (table, key, field), the values
 * for a new row, and the body lines in file order. apply() finds or creates the row, replays the
 * body lines on an empty document and posts the bytes. The row must be open before the body is
 * built, because the texts take column values from it.
 */
#include "DocumentSource.h"

#include "ClientDataSet.h"
#include "DataClient.h"
#include "DataSetHelpers.h"
#include "Docx.h"
#include "TextRoutines.h"
#include "text/Strings.h"

namespace fis::content {

namespace {

// The text with every {COLUMN} of the row's columns given the row's value.
std::string withValues(const std::string& t, dataset::ClientDataSet& ds) {
  // A name that is no column stays in the text with its braces, and an opening brace without a
  // closing one copies the rest as it is. With NO holding " 7 " and no column x, "Re {NO}: {x}"
  // becomes "Re 7: {x}".
  std::string out;
  for (size_t i = 0; i < t.size();) {
    const size_t open = t.find('{', i), close = open == std::string::npos ? open : t.find('}', open);
    if (close == std::string::npos) {
      out += t.substr(i);
      break;
    }
    out += t.substr(i, open - i);
    const dataset::Field* f = ds.findField(t.substr(open + 1, close - open - 1));
    out += f ? text::trim(f->asString()) : t.substr(open, close - open + 1);
    i = close + 1;
  }
  return out;
}

// body_ points into file_.lines, so the object has to stay where it is once parse() has run;
// ParseDocumentSource keeps it on the heap for that.
class DocumentSource : public Source {
 public:
  explicit DocumentSource(TsvFile f) : file_(std::move(f)) {}
  void parse();
  void apply() override;
  std::string describe() const override { return "document " + table_ + "." + field_ + " (" + file_.path + ")"; }

 private:
  std::string where() const;
  TsvFile file_;
  std::string table_, field_;
  std::vector<std::pair<std::string, std::string>> key_, new_;
  std::vector<const TsvLine*> body_;
};

void DocumentSource::parse() {
  for (const TsvLine& l : file_.lines) {
    const std::string& k = l.at(0);
    if (k == "table") {
      table_ = l.at(1);
    } else if (k == "key" || k == "new") {
      // The field count includes the word itself, so whole column and value pairs give an odd
      // number: "key A 1 B 2" has 5 fields, while 4 would leave a column without its value.
      if (l.fields.size() < 3 || l.fields.size() % 2 == 0) file_.fail(l, "a " + k + " line holds columns and values");
      for (size_t i = 1; i + 1 < l.fields.size(); i += 2)
        (k == "key" ? key_ : new_).push_back({l.fields[i], l.fields[i + 1]});
    } else if (k == "field") {
      field_ = l.at(1);
    } else if (k == "style" || k == "align" || k == "text" || k == "paragraph" || k == "page" || k == "bookmark") {
      if (k == "align" && l.at(1) != "left" && l.at(1) != "center" && l.at(1) != "right")
        file_.fail(l, "alignment is left, center or right");
      body_.push_back(&l);
    } else {
      file_.fail(l, "unknown line \"" + k + "\"");
    }
  }
  // A copy, so that an empty file still has a line to report, with number 0.
  const TsvLine first = file_.lines.empty() ? TsvLine{} : file_.lines.front();
  if (table_.empty() || field_.empty() || key_.empty()) file_.fail(first, "a document needs its table, key and field");
}

std::string DocumentSource::where() const {
  std::vector<std::string> parts;
  for (const auto& [c, v] : key_) parts.push_back(c + "=" + app::QuotedSql(v));
  return text::join(parts, " and ");
}

void DocumentSource::apply() {
  dataset::ClientDataSet ds;
  app::OpenDataSetBySQL(ds, "select * from " + table_ + " where " + where());
  if (ds.isEmpty()) {
    // The key and new values are set before the body is built, so {COLUMN} can read them in a
    // fresh row too. An existing row keeps its columns, and the new values are not applied to it.
    ds.append();
    for (const auto& [c, v] : key_) ds.fieldByName(c).setAsString(v);
    for (const auto& [c, v] : new_) ds.fieldByName(c).setAsString(v);
  } else {
    ds.first();
    ds.edit();
  }
  office::DocxDocument d;
  // This one position is handed to every call below, so the body lines take effect in file order.
  auto c = d.end();
  for (const TsvLine* l : body_) {
    const std::string& k = l->at(0);
    if (k == "style") {
      d.setStyle(c, QString::fromStdString(l->at(1)));
    } else if (k == "align") {
      d.setAlignment(c, l->at(1) == "center"  ? office::Alignment::Center
                        : l->at(1) == "right" ? office::Alignment::Right
                                              : office::Alignment::Left);
    } else if (k == "text") {
      const std::string t = withValues(l->at(1), ds);
      office::RunFormat format;
      format.bold = l->at(2) == "bold";
      // Without a size field the run keeps the default size of RunFormat.
      if (!l->at(3).empty()) format.sizePt = std::stod(l->at(3));
      d.typeText(c, QString::fromStdString(t), format);
    } else if (k == "paragraph") {
      d.typeParagraph(c);
    } else if (k == "page") {
      d.insertBreak(c, office::BreakKind::Page);
    } else {
      d.addBookmark(c, QString::fromStdString(l->at(1)));
    }
  }
  const QByteArray bytes = d.toBytes();
  ds.fieldByName(field_).setAsBytes(com::Bytes(bytes.begin(), bytes.end()));
  ds.post();
  // The condition 1=2 selects no row; the statement just tells the update which table and columns
  // the data set belongs to.
  app::UpdateData("select * from " + table_ + " where 1=2", ds);  // raises on a failed write
}

}  // namespace

std::unique_ptr<Source> ParseDocumentSource(const TsvFile& file) {
  auto s = std::make_unique<DocumentSource>(file);
  s->parse();
  return s;
}

}  // namespace fis::content
