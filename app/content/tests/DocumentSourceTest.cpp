// A document source that cannot be read stops at its file and line before anything is written.
#include <gtest/gtest.h>

#include "ContentSource.h"
#include "DocumentSource.h"

namespace fis::content {
namespace {

TEST(DocumentSourceTest, AMalformedLineNamesItsLine) {
  const struct {
    const char* text;
    int line;
    const char* why;
  } cases[] = {
      {"table\tzq_Company\nkey\tFNumber\t001\nfield\tFlogo\nalign\tmiddle\n", 4, "alignment is left, center or right"},
      {"table\tzq_Company\nkey\tFNumber\nfield\tFlogo\n", 2, "a key line holds columns and values"},
      {"table\tzq_Company\nnew\tFName\t本公司\tFx\n", 2, "a new line holds columns and values"},
      {"# a cover\ntable\tzq_Company\nkey\tFNumber\t001\nfield\tFlogo\npicture\tx.png\n", 5, "unknown line \"picture\""},
      {"# no key\ntable\tzq_Company\nfield\tFlogo\ntext\tx\n", 2, "a document needs its table, key and field"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseDocumentSource(TsvFile::parse("cover.tsv", c.text));
      // Reached only when the parser accepts the text, which would otherwise pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const SourceError& e) {
      EXPECT_EQ(e.file, "cover.tsv");
      EXPECT_EQ(e.line, c.line);
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
  }
}

// Puts the optional new line and the layout lines into one source. Only the description is
// compared, so the test shows that these lines are accepted, not what they produce.
TEST(DocumentSourceTest, AWellFormedDocumentParses) {
  const auto s = ParseDocumentSource(TsvFile::parse(
      "cover.tsv", "table\tzq_Company\nkey\tFNumber\t001\nnew\tFName\t本公司\nfield\tFlogo\nstyle\tTitle\nalign\tcenter\n"
                   "text\t{FName}\tbold\t22\nparagraph\npage\nbookmark\t目录\n"));
  EXPECT_EQ(s->describe(), "document zq_Company.Flogo (cover.tsv)");
}

}  // namespace
}  // namespace fis::content
