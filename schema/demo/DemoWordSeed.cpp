/*
 * Supplies the demo's Word content: a Pascal script that writes a short report with a table and a
 * chart, and a cover document built directly through DocxDocument. addDemoWordValues puts the
 * script and one cover for each of two companies into the value map under fixed keys. The covers
 * are finished bytes made at seeding time, while the script reads its figures only when it is run.
 */
#include "DemoWordSeed.h"

#include "Docx.h"

namespace fis::schema {

namespace {

// The script reads either parameter layout: the 27-slot vector of the analysis report (folder in
// item 12, template in 15) or the short vector of the credit evaluation (folder 6, template 7,
// month 3 and quarter 4), which it turns into the long one for its formulas.
constexpr const char* kScript = R"PAS(program DemoParagraph;
var
  db: TDBCore;
  V, P, Ctx, W, D, T, Chart, Cds, Q: Variant;
  Folder, Number, Name, Company, Assets, Profit: string;
  AssetsValue, ProfitValue: Double;
  Drawn: Integer;
begin
  V := Params[1];
  if VarArrayHighBound(V, 1) = 26 then
  begin
    Folder := VarToStr(V[12]);
    Number := VarToStr(V[15]);
    Ctx := Params;
  end
  else
  begin
    Folder := VarToStr(V[6]);
    Number := VarToStr(V[7]);
    P := VarArrayCreate([0, 26], varVariant);
    P[0] := 'scnn';
    P[1] := V[1];
    P[2] := V[2];
    P[3] := V[4];
    P[4] := V[3];
    P[5] := V[5];
    P[6] := V[2];
    P[7] := V[4];
    P[8] := V[3];
    P[9] := 0;
    Ctx := VarArrayCreate([0, 2], varVariant);
    Ctx[0] := Params[0];
    Ctx[1] := P;
  end;
  db := TDBCore.Create(Ctx);
  db.InitPeriod;
  Q := TClientDataSet.Create(nil);
  Q.Data := db._GetDataBySQL('select FtempName from vx_template where FtempNumber=' + QuotedStr(Number));
  Name := Number;
  if Q.RecordCount > 0 then Name := Trim(Q.FieldByName('FtempName').AsString);
  Company := db.GetParamsToString(1);
  AssetsValue := StrToFloat(db.GETT('BALANCE,16,QM,' + Company + ',0,0'));
  ProfitValue := StrToFloat(db.GETT('PROFIT,16,LJ,' + Company + ',0,0'));
  Assets := FormatFloat('#,##0.00', AssetsValue);
  Profit := FormatFloat('#,##0.00', ProfitValue);

  W := CreateOleObject('Word.Application');
  D := W.Documents.Add;
  W.Selection.Style := '标题 1';
  W.Selection.TypeText(Name);
  W.Selection.TypeParagraph;
  W.Selection.TypeText('资产总计 ' + Assets + ' 元，净利润 ' + Profit + ' 元。');
  W.Selection.TypeParagraph;
  T := D.Tables.Add(W.Selection.Range, 3, 2);
  T.Cell(1, 1).Range.Text := '项目';
  T.Cell(1, 2).Range.Text := '金额';
  T.Cell(2, 1).Range.Text := '资产总计';
  T.Cell(2, 2).Range.Text := Assets;
  T.Cell(3, 1).Range.Text := '净利润';
  T.Cell(3, 2).Range.Text := Profit;

  Cds := TClientDataSet.Create(nil);
  Cds.FieldDefs.Add('FChartType', ftString, 20);
  Cds.FieldDefs.Add('FlabelVisible', ftInteger, 0);
  Cds.FieldDefs.Add('FseriesNo', ftInteger, 0);
  Cds.FieldDefs.Add('Flabel', ftString, 80);
  Cds.FieldDefs.Add('FxSeriesContent', ftString, 30);
  Cds.FieldDefs.Add('fResult', ftFloat, 0);
  Cds.FieldDefs.Add('Fmark', ftInteger, 0);
  Cds.FieldDefs.Add('FmarkType', ftString, 30);
  Cds.FieldDefs.Add('FxSeriesType', ftString, 10);
  Cds.FieldDefs.Add('Fxh', ftInteger, 0);
  Cds.FieldDefs.Add('Fcxh', ftInteger, 0);
  Cds.CreateDataSet;
  Cds.Append;
  Cds.FieldByName('FChartType').AsString := '柱图';
  Cds.FieldByName('FlabelVisible').AsInteger := 1;
  Cds.FieldByName('FseriesNo').AsInteger := 1;
  Cds.FieldByName('Flabel').AsString := Name;
  Cds.FieldByName('FxSeriesContent').AsString := '资产总计';
  Cds.FieldByName('fResult').AsFloat := AssetsValue;
  Cds.FieldByName('Fxh').AsInteger := 1;
  Cds.FieldByName('Fcxh').AsInteger := 1;
  Cds.Post;
  Cds.Append;
  Cds.FieldByName('FChartType').AsString := '柱图';
  Cds.FieldByName('FlabelVisible').AsInteger := 1;
  Cds.FieldByName('FseriesNo').AsInteger := 1;
  Cds.FieldByName('Flabel').AsString := Name;
  Cds.FieldByName('FxSeriesContent').AsString := '净利润';
  Cds.FieldByName('fResult').AsFloat := ProfitValue;
  Cds.FieldByName('Fxh').AsInteger := 2;
  Cds.FieldByName('Fcxh').AsInteger := 2;
  Cds.Post;
  Chart := CreateOleObject('Pellow.CoChart');
  Drawn := 0;
  Chart.ReDraw(Cds.Data, Drawn);
  W.Selection.EndKey(6);
  W.Selection.Paste;
  W.Selection.TypeParagraph;
  D.SaveAs(Folder + '\' + Number + '.doc');
  D.Close;
  W.Quit;
end.
)PAS";

// Builds the cover front to back at one cursor: company, report title, page break, contents
// heading, bookmark. Style and alignment are set before the text of a paragraph and again for the
// second title line. The bookmark sits in a paragraph of its own below the heading, which marks a
// place apart from the heading text.
QByteArray coverBytes(const QString& company) {
  office::DocxDocument d;
  auto c = d.end();
  d.setStyle(c, QStringLiteral("Title"));
  d.setAlignment(c, office::Alignment::Center);
  d.typeText(c, company);
  d.typeParagraph(c);
  d.setStyle(c, QStringLiteral("Title"));
  d.setAlignment(c, office::Alignment::Center);
  d.typeText(c, QStringLiteral("财务分析报告"));
  d.typeParagraph(c);
  d.insertBreak(c, office::BreakKind::Page);
  d.setAlignment(c, office::Alignment::Center);
  d.typeText(c, QStringLiteral("目  录"), office::RunFormat{true, false, false, 16, {}, {}});
  d.typeParagraph(c);
  d.addBookmark(c, QStringLiteral("目录"));
  d.typeParagraph(c);
  return d.toBytes();
}

}  // namespace

// For the short vector the script copies the current period into the base-period slots too, and
// leaves slots 10 to 26 unset, which is why folder and template number are kept in variables.
// TDBCore is created only after this mapping. The title falls back to the template number if
// vx_template has no row for it. The table shows formatted text, but the chart gets the
// unformatted numbers. Paste inserts the clipboard's content, so it has to follow ReDraw directly.
const char* demoWordReportScript() { return kScript; }

std::string demoWordCover(const std::string& companyName) {
  const QByteArray b = coverBytes(QString::fromStdString(companyName));
  // The size is passed explicitly because a .docx is a ZIP package with zero bytes in it, and a
  // conversion from a plain char pointer would stop at the first one.
  return std::string(b.constData(), size_t(b.size()));
}

// Sets three keys and leaves the rest of the map alone. The covers differ only in the company
// name.
void addDemoWordValues(std::map<std::string, dbx::Variant>& values) {
  values["WORD_REPORT_SCRIPT"] = dbx::Variant(std::string(kScript));
  values["WORD_COVER_001"] = dbx::Variant(demoWordCover("演示公司甲"));
  values["WORD_COVER_002"] = dbx::Variant(demoWordCover("演示公司乙"));
}

}  // namespace fis::schema
