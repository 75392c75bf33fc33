/*
 * Pins down how splitScript cuts a script into statements. A table of scripts is run through it,
 * and the text, placeholder names and starting line of each statement are compared with the
 * expected ones. A second test feeds it scripts that end inside an open part and expects
 * ScriptError instead of a partial result.
 */
#include <gtest/gtest.h>

#include "SqlScript.h"

namespace fis::schema {
namespace {

TEST(SqlScript, SplitsStatements) {
  struct Expected {
    std::string sql;
    // Names in the order of their ? marks, with inner spaces trimmed: {{ X }} gives "X". Inside
    // quotes the braces stay plain text.
    std::vector<std::string> params;
    int line;
  };
  struct Case {
    const char* name;
    const char* script;
    std::vector<Expected> statements;
  };
  const Case cases[] = {
      {"plain", "create table A (X integer);\ninsert into A values (1);", {{"create table A (X integer)", {}, 1}, {"insert into A values (1)", {}, 2}}},
      {"no final terminator", "select 1 from rdb$database", {{"select 1 from rdb$database", {}, 1}}},
      {"comments", "-- heading; with a semicolon\n/* block ; */ select 1; -- tail ;\n", {{"select 1", {}, 2}}},
      {"terminator inside texts", "insert into A values ('a;b', \"c;d\");", {{"insert into A values ('a;b', \"c;d\")", {}, 1}}},
      {"doubled quotes", "insert into A values ('it''s; fine');", {{"insert into A values ('it''s; fine')", {}, 1}}},
      {"dashes in texts", "insert into A values ('--x');", {{"insert into A values ('--x')", {}, 1}}},
      {"set term", "set term ^ ;\ncreate procedure P as begin x = 1; y = 2; end^\nset term ; ^\nselect 2;",
       {{"create procedure P as begin x = 1; y = 2; end", {}, 2}, {"select 2", {}, 4}}},
      {"go lines", "create table A (X int)\nGO\ncreate view V as select X from A\n  go  \n", {{"create table A (X int)", {}, 1}, {"create view V as select X from A", {}, 3}}},
      {"placeholders", "insert into U values ({{ADMIN_PASSWORD}}, '{{not one}}', {{ X }});", {{"insert into U values (?, '{{not one}}', ?)", {"ADMIN_PASSWORD", "X"}, 1}}},
      {"blank", " \n;\n ;", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = splitScript(c.script);
    // Must stop the test on a mismatch, because the loop below indexes the expected list by got's
    // size.
    ASSERT_EQ(got.size(), c.statements.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].sql, c.statements[i].sql);
      EXPECT_EQ(got[i].params, c.statements[i].params);
      EXPECT_EQ(got[i].line, c.statements[i].line);
    }
  }
}

TEST(SqlScript, RefusesUnterminatedParts) {
  for (const char* script : {"select 'abc", "select 1 /* no end", "insert into A values ({{X)", "select \"x"}) {
    EXPECT_THROW(splitScript(script), ScriptError) << script;
  }
}

}  // namespace
}  // namespace fis::schema
