// Pick lists of the report and analysis windows: combo boxes and check lists whose items read
// "<code>|<name>", filled from the account set, and the small lookups those windows share.
#pragma once

#include <string>
#include <string_view>

#include "ClientDataSet.h"

class QComboBox;
class QListWidget;

namespace fis::reports {

using dataset::ClientDataSet;

inline constexpr const char* ConsolidatedCompanyCode = "000";
inline constexpr const char* HiddenCompanyCode = "xCompany";

// Item texts. The code is the text before the first "|" (empty without one), the name the
// text after it (the whole text without one).
std::string ItemCodeOf(std::string_view item);
std::string ItemNameOf(std::string_view item);
// The text before the first `separator`; empty when it does not occur.
std::string TextBefore(std::string_view text, std::string_view separator);

// Filling.
void OpenCompanies(ClientDataSet& ds, const std::string& condition = {});
void OpenReportList(ClientDataSet& ds, const std::string& condition);
// "FTypeName='数据报表'": the condition of the analyses' report lists.
std::string DataReportsCondition();
void FillCodeNameCombo(ClientDataSet& ds, QComboBox* combo);  // the codes as item data
void FillCodeNameCheckList(ClientDataSet& ds, QListWidget* list);
void FillGroupCombo(const std::string& report, QComboBox* combo);
void FillDataColumnCombo(const std::string& report, QComboBox* combo, const std::string& group);
void FillKeyItemCheckList(const std::string& report, const std::string& group, QListWidget* list);
// The n-th checked item (n from 1); empty when fewer are checked.
std::string GetCheckedItem(const QListWidget* list, int n);
// The code of a combo's current item: its item data, else the code of its text.
std::string CurrentItemCode(const QComboBox* combo);

// Only the first item with the code goes.
void RemoveCompany000FromCombo(QComboBox* combo);
void RemoveCompany000FromList(QListWidget* list);
void RemoveXCompanyFromCombo(QComboBox* combo);
void RemoveXCompanyFromList(QListWidget* list);

// Lookups.
bool RecordExistsWhere(const std::string& table, const std::string& field, const std::string& value);
std::string RecordExistsSql(const std::string& table, const std::string& field, const std::string& value);
std::string GetCompanyName(const std::string& companyNumber);
bool IsDetailNode(ClientDataSet& ds, const std::string& code);
// No program on this system registers running automation objects: always false.
bool IsOleAppRunning(const std::string& progId);

// Ledger links (rows of zq_DBList).
std::string GetLinkConnStr(const std::string& number, ClientDataSet& links);
bool AnyLinkInUse(ClientDataSet& links);
bool NoAccessLinkInUse(ClientDataSet& links);
std::string UsedLinkConnStr(const std::string& companyNumber, ClientDataSet& links);
// "-100" when no link is in use, "-200" when an Access link is in use, else the company's link.
std::string DefaultLinkConnStr(const std::string& companyNumber, ClientDataSet& links);

}  // namespace fis::reports
