// The formula wizards of the report cells: the ACCT wizard "公式向导" with its account-range
// picker and account tree, and the GETT wizard "表间取数公式". A caller hands the cell's text in
// and writes the answered formula text back.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;


namespace fis::reports {

// The answer of the account picker and tree ("1001" or "1001:1002"), kept until the next pick,
// and the company last chosen in the company picker.
std::string& AccountText();
std::string& ChosenCompany();

// ---- account range ----
// The ledger row of an account code: found, and its parent id (system type 1 only).
struct AccountRow {
  bool found = false;
  std::string parentId;
};
using AccountLookup = std::function<AccountRow(const std::string& code)>;
// The range check of the picker: empty `message` and the answer in `answer` when it passes.
bool CheckAccountRange(std::string from, std::string to, int systemType, const AccountLookup& lookup,
                       std::string& answer, std::string& message);
// The ledger lookup of the current system type on the session's current connection text.
AccountLookup LedgerAccountLookup(int systemType);

class TfGetAccount : public QDialog {
 public:
  explicit TfGetAccount(QWidget* parent = nullptr);
  QLineEdit* fromCode() const { return from_; }
  QLineEdit* toCode() const { return to_; }
  QLineEdit* result() const { return result_; }
  bool Confirm();  // 确认: the range check, AccountText, close
  void PickFrom();
  void PickTo();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QLineEdit *from_, *to_, *result_;
};

// ---- account tree ----
struct CodeRow {
  std::string code, name;
};
// Item images: 0 root, 1 a node with children (collapsed), 2 expanded, 3 a leaf; kept in the
// item's Qt::UserRole.
inline constexpr int kImageRole = Qt::UserRole;
// The prefix tree of the rows under a root item captioned `rootCaption`; the caller owns it.
QTreeWidgetItem* BuildCodeTree(const std::vector<CodeRow>& rows, const QString& rootCaption);

class TFAcount_h : public QDialog {
 public:
  explicit TFAcount_h(QWidget* parent = nullptr);
  QTabWidget* pages() const { return pages_; }
  QTreeWidget* tree() const { return tree_; }
  void ShowPage(int index);  // 0-based; dictionary type index+1
  void Take();               // 确定
  void Cancel();             // 取消

 private:
  QTabWidget* pages_;
  QTreeWidget* tree_ = nullptr;
};
// The tree modally: the code picked, "" when cancelled.
std::string PickAccount(QWidget* parent);

// ---- ACCT wizard ----
class TFFormulaGuid : public QDialog {
 public:
  explicit TFFormulaGuid(QWidget* parent = nullptr);
  std::string formula;  // shared with the caller; replaced on 确认
  QLineEdit* account() const { return account_; }
  QComboBox* kind() const { return kind_; }
  QComboBox* currency() const { return currency_; }
  QComboBox* year() const { return year_; }
  QComboBox* startPeriod() const { return start_; }
  QComboBox* endPeriod() const { return end_; }
  QLineEdit* company() const { return company_; }
  QLineEdit* result() const { return result_; }
  QPushButton* okButton() const { return ok_; }
  // The seven parts joined, as ACCT takes them.
  std::string Arguments() const;
  bool Evaluate();  // 计算结果; false (reported) when the evaluation failed
  void Confirm();   // 确认
  void PickAccountRange();
  void PickCompanyNumber();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QLineEdit *account_, *company_, *result_;
  QComboBox *kind_, *currency_, *year_, *start_, *end_;
  QPushButton* ok_;
};

// ---- GETT wizard ----
class TFGetTguid : public QDialog {
 public:
  enum List { Tables = 0, Items = 1, Columns = 2, Companies = 3 };
  explicit TFGetTguid(QWidget* parent = nullptr);
  std::string formula;  // replaced on 确认, emptied on 取消
  QLineEdit* field(List l) const { return fields_[l]; }
  QComboBox* year() const { return year_; }
  QComboBox* month() const { return month_; }
  QLineEdit* result() const { return result_; }
  QTableWidget* grid() const { return grid_; }
  QLabel* status() const { return status_; }
  bool Lookup(List l);   // false when a prerequisite is missing (focus moved there)
  void PickRow(int row);  // the grid row's number into the list's field
  bool Evaluate();
  bool Confirm();
  void Cancel();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QLineEdit* fields_[4];
  QComboBox *year_, *month_;
  QLineEdit* result_;
  QTableWidget* grid_;
  QLabel* status_;
  List shown_ = Tables;
  std::vector<std::string> loaded_[4];  // codes of each list as last loaded
  bool everLoaded_[4] = {false, false, false, false};
  std::string lastTableType_ = "数据报表";
};

// The wizards modally on a formula text, as the callers open them.
void RunAcctWizard(std::string& formula, QWidget* parent);
void RunGettWizard(std::string& formula, QWidget* parent);
// The ACCT wizard over the default ledger link (of the links as they stand now): CheckDefaultLink
// (its message when there is none), the link's connection text tested by CheckCnt ("连接不正确"
// when it fails) and made the session's current one, then the wizard on `formula`. True when the
// wizard ran.
bool RunAcctWizardOnDefaultLink(std::string& formula, QWidget* parent);
// "Acct" (acct) or "GetT" of a window on a cell's or a row's formula: true when the wizard ran.
bool RunFormulaWizard(bool acct, std::string& formula, QWidget* parent);

}  // namespace fis::reports
