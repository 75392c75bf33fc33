// Function ids: every window of the program is opened by one. A non-negative key names a
// metadata form (form number and kind), a negative key one of the built-in windows.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fis::app {

enum class MetaFormClass { None, List, Document };  // TFrmStruts, TFrmDocSmp

struct DecodedFunction {
  int key = 0;
  bool builtin = false;      // key < 0
  int formNumber = 0;        // id div 100000
  int formKind = 0;          // (id mod 100000) mod 100
  MetaFormClass metaClass = MetaFormClass::None;
};

DecodedFunction DecodeFunctionId(int id);

// The launcher's mode values, read by the built-in windows when they are created.
enum class ModeValue { None, HideConsolidated, ReportWindowMode, CalculationKind };
struct BuiltinWindow {
  int key;
  const char* className;
  const char* caption;
  ModeValue mode;
  int modeValue;
};
const BuiltinWindow* FindBuiltinWindow(int key);
const std::vector<BuiltinWindow>& BuiltinWindows();

extern bool HideConsolidated;
extern int ReportWindowMode;
extern int CalculationKind;
void SetModeValue(const BuiltinWindow& w);

}  // namespace fis::app

namespace fis::app {
// The frame kinds of the metadata forms by type code: 10 query, 20 detail, 100-299 grid,
// 300-399 pivot, 400-499 chart, 500 tree; any other code makes no frame.
enum class FrameKind { None, Query, Detail, Grid, Pivot, Chart, Tree };
FrameKind FrameKindOf(int code);
}  // namespace fis::app
