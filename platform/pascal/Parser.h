// Reads a token list into an executable Program, resolving every name against the script's
// own declarations and the visible libraries.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "Host.h"
#include "Nodes.h"

namespace fis::pascal {

struct Program {
  std::vector<std::unique_ptr<Routine>> routines;
  std::unique_ptr<BlockStmt> main;
  int numGlobals = 0;
  int numGlobalInts = 0;
  std::vector<std::pair<int, int64_t>> globalIntInits;
  int numMainRefs = 0;
  std::vector<TypeP> types;  // the script's own types, which nodes point to  // references the main block's `with` statements hold
  std::vector<std::pair<int, Variant>> globalInits;
};

// A library and whether scripts see it without naming it in `uses`.
struct VisibleLibrary {
  LibraryP lib;
  bool always = true;
};

// Raises ScriptError(Syntax) with the line, column and what was expected.
std::unique_ptr<Program> parseProgram(std::string_view source, const std::vector<VisibleLibrary>& libraries);

}  // namespace fis::pascal
