// The report store: filled-in statements kept in the account set, one header per report,
// company and period in zq_FinanceData, one row per data-area cell in zq_FinanceDataEntry.
// The routines work on a sheet grid and on datasets filled through the data-access client.
#pragma once

#include <string>
#include <vector>

#include "ClientDataSet.h"
#include "SheetModel.h"

namespace fis::reports {

using StatementList = std::vector<std::string>;

// Report headers.
bool ReportDataExists(int year, int period, const std::string& reportNumber, const std::string& companyNumber);
int GetReportDataId(int year, int period, const std::string& reportNumber, const std::string& companyNumber);  // -1: none
std::string ReportHeaderSql(int year, int period, const std::string& reportNumber, const std::string& companyNumber);
// The next header id (see InterIdCounter.h), through the session's data-access client.
int NextInterId();
void AddReportHeaderInsert(StatementList& list, int year, int period, const std::string& reportNumber,
                           const std::string& companyNumber, int interId);
void AddReportHeaderReplace(StatementList& list, int year, int period, const std::string& reportNumber,
                            const std::string& companyNumber, int interId);

// Cells. GridToReportEntries appends the rows of the report's data-area cells to an open,
// empty dataset of an entry table: areas in Fxh order, within an area column by column, each
// column top down, fentryid 1..n. Area cells are trimmed and the grid recalculated (one
// recalculation of two passes) first. A formula cell gives its calculated value, any other
// cell its text as a number ("1,234.50" 1234.5), 0 when it is none.
void GridToReportEntries(dataset::ClientDataSet& entrySet, const std::string& reportNumber, int interId,
                         sheet::SheetModel& grid);
// The number a cell stores, as GridToReportEntries reads it (the text already trimmed).
double StoredCellNumber(const sheet::Cell& cell);
// The stored text of a number: general notation, up to 15 significant digits.
std::string StoredValueText(double value);

// Stores the grid as the report data of the key. An existing key asks first; any answer but
// Yes gives false and writes nothing. True when the header and every cell were written.
bool SaveReportData(int year, int period, const std::string& reportNumber, const std::string& companyNumber,
                    sheet::SheetModel& grid);
// Writes the stored cells of the key into the grid (an empty value as "0"); cells without a
// stored row keep their content, a key without a header loads nothing.
void LoadReportDataToGrid(int year, int period, const std::string& reportNumber, const std::string& companyNumber,
                          sheet::SheetModel& grid);

// The overwrite question: "2006年12月BALANCE已存在，是否覆盖？".
std::string ReportOverwriteQuestion(int year, int period, const std::string& reportNumber);

// Shared by the standard-values store.
namespace detail {
// Runs the list with the entry rows in one transaction: with rows through UpdateWithCmd, without
// through ExecMultiSQL, so that the header statements run either way.
void SendStatementsWithEntries(const StatementList& list, dataset::ClientDataSet& entries);
// Writes the rows of an entry query into the grid; an empty value becomes `emptyValue`. A
// position that is no cell name or lies outside the grid is skipped.
void LoadEntriesToGrid(const std::string& entrySql, sheet::SheetModel& grid, const QString& emptyValue);
// The first Finterid of a query's rows, -1 when there is none.
int FirstInterId(const std::string& sql);
bool HasRows(const std::string& sql);
}  // namespace detail

}  // namespace fis::reports
