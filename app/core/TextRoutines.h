// Text, Variant, prompt and file-name routines shared by every window of the program.
// Positions are 1-based, 0 meaning "not found", as the program's callers expect.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "com/Variant.h"

namespace fis::app {

using com::Variant;

std::string SplitToLines(std::string_view text, std::string_view sep);       // sep -> CR LF
std::vector<std::string> SplitToList(std::string_view text, std::string_view sep);
Variant SplitToVarArray(std::string_view text, std::string_view sep);         // counted array
std::string JoinVarColumn(const Variant& list, std::string_view sep, int column);
std::string QuoteList(std::string_view text, std::string_view sep);
std::string QuotedSql(std::string_view text);                                 // 'text' with '' inside
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
int PosFrom(std::string_view part, std::string_view text, int start);
int PosFromNoCase(std::string_view part, std::string_view text, int start);
int LastPos(std::string_view part, std::string_view text);

bool VarHasValue(const Variant& v);
int VarItemCount(const Variant& v);
Variant VarItemPath(const Variant& v, int a, int b);

std::string HexToText(std::string_view hex);
std::string HexXorToText(std::string_view hex);

std::string CutFileExt(std::string_view name);
std::string NewGUIDText();
double TimeOfDay(double dt);
double DateOnly(double dt);
int DatePart(int kind, double dt);

// Prompts and required fields.
std::string FormatPrompt(int kind, std::string_view subject);
struct RequiredField {
  int kind = 0;
  std::string label;
  std::string value;
};
constexpr size_t kRequiredFieldSlots = 1000;
void AddRequiredField(std::vector<RequiredField>& list, std::string_view label, int kind, std::string_view value);
// Shows the prompt of the first empty entry (when asked to) and ends the operation silently;
// answers false when every value is filled.
bool CheckRequiredFields(const std::vector<RequiredField>& list, bool showMessage);

// Connection texts: lines separated by CR LF.
std::string GetCnnLine(int index, std::string_view cnnText);
void SetCnnLine(std::string& cnnText, std::string_view value, int index);

// A file name made from a caption or a date: path separators and characters that file systems
// refuse become "_", leading dots are dropped, and an empty result becomes "_".
std::string SafeFileName(std::string_view name);
// A writable folder for exports and work files: $FISCANA_WORK_DIR, else
// $XDG_DATA_HOME/fiscana/work (~/.local/share/fiscana/work), created when missing.
std::string WorkFolder();

}  // namespace fis::app

#include <iosfwd>

namespace fis::app {
// Writes the text's bytes at the stream's position; reads the whole stream from its start.
void WriteStrToStream(std::ostream& out, std::string_view text);
std::string ReadStrFromStream(std::istream& in);
}  // namespace fis::app
