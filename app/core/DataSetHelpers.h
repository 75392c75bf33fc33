// Client-dataset routines of the program: loading through the data-access client, sending
// changes, building datasets from field definitions, blobs and template scripts.
#pragma once

#include <string>

#include "ClientDataSet.h"

class QListWidget;

namespace fis::app {

using dataset::ClientDataSet;

// Posts a pending edit and sends the changes; after success the change log is merged. No
// call without changes. Answers true when something was sent.
bool UpdateData(const std::string& targetSql, ClientDataSet& ds);
bool UpdateWithCmd(const com::Variant& commands, ClientDataSet& ds);

// Gives the dataset the field definitions (all, only the listed ones, or with a leading "#"
// all but the listed ones; items separated by "," or ";", any case), with an integer FRecNo
// appended when asked, and creates it empty.
bool MakeCdsFromDefs(ClientDataSet& ds, const dataset::FieldDefs& defs, bool addRecNo, const std::string& fieldList);
// When no index is selected: the fields of the comma list (with flaggedOnly just the items
// that begin with "#") become the descending index "index1", which is selected.
void SetCdsIndex(ClientDataSet& ds, const std::string& fieldList, bool flaggedOnly);

void OpenDataSetBySQL(ClientDataSet& ds, const std::string& sql);
void OpenEmptyTable(ClientDataSet& ds, const std::string& table);
bool SaveTableChanges(ClientDataSet& ds, const std::string& table);
std::string EmptyTableSql(const std::string& table);  // "Select * from T where 1=2"

void FillCheckListFromTable(QListWidget* list, const std::string& table);
// Clears the list and adds "<FNumber>|<Fname>" for every row, unticked.
void FillCodeNameCheckList(ClientDataSet& ds, QListWidget* list);
void DeleteCurrentRecord(ClientDataSet& ds);
void LoadBlobFromFile(ClientDataSet& ds, const std::string& field, const std::string& path);
void SaveBlobToFile(ClientDataSet& ds, const std::string& field, const std::string& path);
std::string BlobFieldToStr(ClientDataSet& ds, const std::string& field);

// Kind 1: the script of the template from vx_Scripter; any other kind the test script
// "A-Test-001" from vx_testScript. Empty when there is no row.
std::string ReadTemplateScript(int kind, const std::string& templateNumber);
std::string TemplateScriptSql(int kind, const std::string& templateNumber);

}  // namespace fis::app
