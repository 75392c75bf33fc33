// A session on a fresh demo account set (embedded Firebird, made once by fiscana-demo and
// copied for every test) served by the local data-access server, the lookup data module, the
// products of the link tests and their ledger files in DBlib, and modal dialogs run by a hook.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../../core/tests/FakeData.h"
#include "LocalCds.h"

class QDialog;
class QWidget;

namespace fis::reports::testing {

// Saves a picture of the window to build/screenshots/<name>.png and answers the path.
std::string saveScreenshot(QWidget* w, const std::string& name);

class LinkTest : public app::testing::SessionTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Rows of a query as texts, fields joined by " ".
  static std::vector<std::string> rows(const std::string& sql);
  static std::string scalar(const std::string& sql);
  static void exec(const std::string& sql);

  // The products, in this order (row 8 the one announced as coming): K/3 list (1), KIS (2),
  // KIS other (3), K/3 SQL (4), U8 (5), Access (800), the demo ledger (6), coming (7).
  static void addProducts();
  // A link row; `cnn` as stored.
  static void addLink(int fid, const std::string& number, const std::string& company, int systemType,
                      const std::string& cnn, int used);
  // The connection text of a ledger file of DBlib that opens, and of one that is missing.
  static std::string goodLedger() { return ".\r\nLEDGER001\r\n\r\n\r\n\r\n1\r\nLEDGER001\r\n"; }
  static std::string missingLedger() { return ".\r\nNOLEDGER\r\n\r\n\r\n\r\n1\r\nNOLEDGER\r\n"; }
  // Fused per link number, "L001=1 L002=0".
  static std::string usedFlags();

  // Modal dialogs go to `onModal` (answering its result); none set: rejected.
  std::function<int(QDialog*)> onModal;
  std::vector<std::string> modalShown;  // object names of the dialogs run

  static std::string screenshot(QWidget* w, const std::string& name) { return saveScreenshot(w, name); }

  std::string folder;  // the config folder
  std::unique_ptr<TLocalCds> lookups;
};

}  // namespace fis::reports::testing
