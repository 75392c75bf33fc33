/*
 * Reads rows of the account set into combo boxes and check lists, takes codes back out of the
 * chosen items, and answers small questions about companies and ledger links. The fill functions
 * empty the widget first, so a failed query or a refused group leaves it empty and not with old
 * items. Texts put into a statement as values go through app::QuotedSql, while conditions go in as
 * they are. The link functions run no query: they scan the caller's data set from its first row
 * and leave its cursor where the scan stopped.
 */
#include "PickLists.h"

#include <QComboBox>
#include <QListWidget>

#include "DataClient.h"
#include "DataSetHelpers.h"
#include "TextRoutines.h"
#include "text/Strings.h"

namespace fis::reports {
namespace {

// A field the data set does not have reads as empty text, so a query with fewer columns does not
// fail here.
std::string fieldText(ClientDataSet& ds, const char* name) {
  dataset::Field* f = ds.findField(name);
  return f ? f->value().toStringOr("") : "";
}

// A missing field, an empty value and a text that is no number all give 0, so a flag compared with
// 1 counts as not set.
int fieldInt(ClientDataSet& ds, const char* name) {
  dataset::Field* f = ds.findField(name);
  if (!f || f->value().isEmptyOrNull()) return 0;
  try {
    return f->value().toInt32();
  } catch (const std::exception&) {
    return 0;
  }
}

// Must stop after the first removal: the later items have moved up by one and `count` is out of
// date, so going on would skip an item and read past the end.
template <class Remove>
void removeFirstWithCode(int count, const std::function<std::string(int)>& textAt, Remove remove, const char* code) {
  for (int i = 0; i < count; ++i)
    if (ItemCodeOf(textAt(i)) == code) {
      remove(i);
      return;
    }
}

}  // namespace

// A text without "|" has no code, so it can never match a code that is looked for. "|x" also gives
// an empty code.
std::string ItemCodeOf(std::string_view item) {
  const size_t bar = item.find('|');
  return bar == std::string_view::npos ? std::string() : std::string(item.substr(0, bar));
}

// Cuts at the first "|" alone, so a name may contain more of them: "a|b|c" gives "b|c".
std::string ItemNameOf(std::string_view item) {
  const size_t bar = item.find('|');
  return std::string(bar == std::string_view::npos ? item : item.substr(bar + 1));
}

std::string TextBefore(std::string_view text, std::string_view separator) {
  const size_t at = separator.empty() ? std::string_view::npos : text.find(separator);
  return at == std::string_view::npos ? std::string() : std::string(text.substr(0, at));
}

// The condition joins the statement unchanged: values in it must already be quoted, as
// DataReportsCondition does.
void OpenCompanies(ClientDataSet& ds, const std::string& condition) {
  app::OpenDataSetBySQL(ds, condition.empty() ? "select * from zq_Company" : "select * from zq_Company where " + condition);
}

// Needs a condition, since the statement has its "where" in any case; OpenCompanies is the one
// that may go without.
void OpenReportList(ClientDataSet& ds, const std::string& condition) {
  app::OpenDataSetBySQL(ds, "select * from zq_TableManage where " + condition);
}

std::string DataReportsCondition() { return "FTypeName=" + app::QuotedSql("数据报表"); }

// The code is stored as item data besides the text, so CurrentItemCode need not cut it out of the
// text.
void FillCodeNameCombo(ClientDataSet& ds, QComboBox* combo) {
  combo->clear();
  if (ds.active())
    for (ds.first(); !ds.eof(); ds.next()) {
      const std::string number = fieldText(ds, "FNumber");
      combo->addItem(QString::fromStdString(number + "|" + fieldText(ds, "Fname")), QString::fromStdString(number));
    }
  // Without rows the index stays -1, for which CurrentItemCode answers an empty code.
  if (combo->count() > 0) combo->setCurrentIndex(0);
}

void FillCodeNameCheckList(ClientDataSet& ds, QListWidget* list) { app::FillCodeNameCheckList(ds, list); }

// Grouping gives each group number once, however many columns belong to it. The items are bare
// numbers without "|", fit to be passed on to FillDataColumnCombo as its group.
void FillGroupCombo(const std::string& report, QComboBox* combo) {
  combo->clear();
  ClientDataSet ds;
  app::OpenDataSetBySQL(ds, "select fgroup from zq_ColProperty where fnumber=" + app::QuotedSql(report) + " group by Fgroup ");
  if (ds.active())
    for (ds.first(); !ds.eof(); ds.next()) combo->addItem(QString::fromStdString(fieldText(ds, "fgroup")));
  if (combo->count() > 0) combo->setCurrentIndex(0);
}

// The group goes into the statement unquoted, which is why it may hold digits alone after
// trimming: " 1 " becomes 1, while "1 or 1=1", "-1" and an empty text run no query and leave the
// combo empty.
void FillDataColumnCombo(const std::string& report, QComboBox* combo, const std::string& group) {
  combo->clear();
  // The group is a number: anything else names no group.
  const std::string g = text::trim(group);
  ClientDataSet ds;
  if (!g.empty() && g.find_first_not_of("0123456789") == std::string::npos) {
    app::OpenDataSetBySQL(ds, "select * from zq_ColProperty where fgroup=" + g + " and ftype=" + app::QuotedSql("项目数据") +
                                  " and fnumber=" + app::QuotedSql(report) + " order by fgroup");
    if (ds.active())
      for (ds.first(); !ds.eof(); ds.next()) {
        const std::string code = fieldText(ds, "FcolNumber");
        combo->addItem(QString::fromStdString(code + "|" + fieldText(ds, "FcolName")), QString::fromStdString(code));
      }
  }
  if (combo->count() > 0) combo->setCurrentIndex(0);
}

// The same digits rule as for the data columns. The items show the name without a code, so
// ItemCodeOf finds none in them.
void FillKeyItemCheckList(const std::string& report, const std::string& group, QListWidget* list) {
  list->clear();
  const std::string g = text::trim(group);
  if (g.empty() || g.find_first_not_of("0123456789") != std::string::npos) return;
  ClientDataSet ds;
  app::OpenDataSetBySQL(ds, "select * from zq_KeyItemTable where fnumber= " + app::QuotedSql(report) + " and Fgroup=" + g);
  if (!ds.active()) return;
  for (ds.first(); !ds.eof(); ds.next()) {
    // Given the list as parent, the item is added to it and belongs to it.
    auto* item = new QListWidgetItem(QString::fromStdString(fieldText(ds, "Fname")), list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Qt draws a check box once a check state is set; the flag alone does not show one.
    item->setCheckState(Qt::Unchecked);
  }
}

// `seen` grows at checked items only, because && skips the count for the others. With items
// checked, unchecked, checked, n = 2 gives the third item. An n below 1 matches nothing.
std::string GetCheckedItem(const QListWidget* list, int n) {
  int seen = 0;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked && ++seen == n) return list->item(i)->text().toStdString();
  return {};
}

std::string CurrentItemCode(const QComboBox* combo) {
  if (combo->currentIndex() < 0) return {};
  const QVariant data = combo->currentData();
  if (data.isValid() && !data.toString().isEmpty()) return data.toString().toStdString();
  return ItemCodeOf(combo->currentText().toStdString());
}

void RemoveCompany000FromCombo(QComboBox* combo) {
  removeFirstWithCode(
      combo->count(), [&](int i) { return combo->itemText(i).toStdString(); }, [&](int i) { combo->removeItem(i); },
      ConsolidatedCompanyCode);
}
// takeItem only detaches the item from the list, so it has to be deleted here; a combo's
// removeItem needs no such step.
void RemoveCompany000FromList(QListWidget* list) {
  removeFirstWithCode(
      list->count(), [&](int i) { return list->item(i)->text().toStdString(); }, [&](int i) { delete list->takeItem(i); },
      ConsolidatedCompanyCode);
}
void RemoveXCompanyFromCombo(QComboBox* combo) {
  removeFirstWithCode(
      combo->count(), [&](int i) { return combo->itemText(i).toStdString(); }, [&](int i) { combo->removeItem(i); },
      HiddenCompanyCode);
}
void RemoveXCompanyFromList(QListWidget* list) {
  removeFirstWithCode(
      list->count(), [&](int i) { return list->item(i)->text().toStdString(); }, [&](int i) { delete list->takeItem(i); },
      HiddenCompanyCode);
}

// Names cannot be quoted like values, so each must be a letter or underscore followed by letters,
// digits or underscores; anything else throws. The value is trimmed and quoted: " a'b " becomes
// 'a''b'.
std::string RecordExistsSql(const std::string& table, const std::string& field, const std::string& value) {
  const std::string t = text::trim(table), f = text::trim(field);
  // Table and field are names of the program's own, never texts from outside.
  auto plain = [](const std::string& n) {
    // The cast matters for bytes of non-English letters: they can be negative as char, and isalpha
    // is undefined for those.
    if (n.empty() || !(std::isalpha(static_cast<unsigned char>(n[0])) || n[0] == '_')) return false;
    for (char c : n)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
  };
  if (!plain(t) || !plain(f)) throw std::invalid_argument("RecordExistsWhere needs plain names, not " + t + "." + f);
  return "select count(*) as Fcount From " + t + " where " + f + " = " + app::QuotedSql(text::trim(value));
}

// A count gives one row even when nothing matches, so the answer lies in Fcount. No row at all
// means that the query gave no result, which reads as "does not exist".
bool RecordExistsWhere(const std::string& table, const std::string& field, const std::string& value) {
  ClientDataSet ds;
  app::OpenDataSetBySQL(ds, RecordExistsSql(table, field, value));
  if (!ds.active() || ds.isEmpty()) return false;
  ds.first();
  return fieldInt(ds, "Fcount") > 0;
}

std::string GetCompanyName(const std::string& companyNumber) {
  ClientDataSet ds;
  app::OpenDataSetBySQL(ds, "select fname from zq_Company where fnumber=" + app::QuotedSql(companyNumber));
  if (!ds.active() || ds.isEmpty()) return {};
  ds.first();
  return fieldText(ds, "fname");
}

// Goes on past a row with the right code whose Fdetail is not 1, so with duplicate codes one
// detail row is enough. The code is trimmed, the stored number is not.
bool IsDetailNode(ClientDataSet& ds, const std::string& code) {
  if (!ds.active()) return false;
  const std::string c = text::trim(code);
  for (ds.first(); !ds.eof(); ds.next())
    if (fieldText(ds, "Fnumber") == c && fieldInt(ds, "Fdetail") == 1) return true;
  return false;
}

bool IsOleAppRunning(const std::string& /*progId*/) { return false; }

std::string GetLinkConnStr(const std::string& number, ClientDataSet& links) {
  if (!links.active()) return {};
  const std::string n = text::trim(number);
  for (links.first(); !links.eof(); links.next())
    if (text::trim(fieldText(links, "FNumber")) == n) return fieldText(links, "FcnStr");
  return {};
}

bool AnyLinkInUse(ClientDataSet& links) {
  if (!links.active()) return false;
  for (links.first(); !links.eof(); links.next())
    if (fieldInt(links, "Fused") == 1) return true;
  return false;
}

// A closed data set counts as having no Access link in use. Type and flag must meet in one row: an
// unused Access link beside a used one of another type changes nothing.
bool NoAccessLinkInUse(ClientDataSet& links) {
  if (!links.active()) return true;
  for (links.first(); !links.eof(); links.next())
    if (fieldInt(links, "FsystemType") == 800 && fieldInt(links, "Fused") == 1) return false;
  return true;
}

// Trims the stored company but not the one passed in, so the caller must pass it without spaces.
// With several used links of a company the first row wins.
std::string UsedLinkConnStr(const std::string& companyNumber, ClientDataSet& links) {
  if (!links.active()) return {};
  for (links.first(); !links.eof(); links.next())
    if (text::trim(fieldText(links, "FcompNumber")) == companyNumber && fieldInt(links, "Fused") == 1)
      return fieldText(links, "FcnStr");
  return {};
}

// The order decides: a used Access link of any company gives "-200" even if the asked company has
// a used link of its own. An empty text is a third outcome: links are in use, but none is this
// company's. Callers must check for both codes before treating the answer as a connection text.
std::string DefaultLinkConnStr(const std::string& companyNumber, ClientDataSet& links) {
  if (!AnyLinkInUse(links)) return "-100";
  if (NoAccessLinkInUse(links)) return UsedLinkConnStr(companyNumber, links);
  return "-200";
}

}  // namespace fis::reports
