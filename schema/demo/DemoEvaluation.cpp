/*
 * Composes Pascal scripts that score an enterprise and write Word reports, builds a grading sheet
 * as .xlsx, and files them all as seed values. The two evaluation scripts are joined from shared
 * fragments that pass data through common variables: the prologue sets db and tpl, scoring fills
 * rows and quant, the qualitative part sets q, n and total, and the conclusion needs tpl and
 * total. The fragments must keep that order. The judge script stands alone. All the scripts are
 * plain text to the C++ compiler, so a mistake in them shows only when they run.
 */
#include "DemoEvaluation.h"

#include "SheetModel.h"
#include "Workbook.h"

namespace fis::schema {

namespace {

// Declares what the fragments share, so a variable added to one of them belongs here. The text
// ends inside the var section on purpose: demoEvaluationWordScript appends its own variables
// before the prologue brings "begin".
const char* const kDeclarations = R"(var
  db: TDBCore;
  rules, rows, q, res: TClientDataSet;
  step, n: Integer;
  tpl, conclusion, sql: string;
  v, score, upper, lower, weight, quant, qual, total: Double;
)";

// The template number (item 15 is "<number>|<name>") and the period of the vector.
const char* const kPrologue = R"(begin
  db := TDBCore.Create(Params);
  db.InitPeriod;
  tpl := db.GetParamsToString(15);
  if Pos('|', tpl) > 0 then
    tpl := Copy(tpl, 1, Pos('|', tpl) - 1);
)";

// rows := the scored indicators; quant := their weighted sum.
const char* const kScoreIndicators = R"(
  rules := TClientDataSet.Create(nil);
  rules.Data := db._GetDataBySQL('select r.Fxh, i.FtypeName, r.FitemName, r.FruleName, r.Fupper, r.Flower, ' +
    'r.Fweight, i.Fformular from vx_testRules r join vx_testItem i on i.FtempNumber = r.FtempNumber and ' +
    'i.Fxh = r.Fxh where r.FtempNumber = ''' + tpl + ''' order by r.Fxh');
  rows := TClientDataSet.Create(nil);
  rows.FieldDefs.Add('Fxh', ftInteger);
  rows.FieldDefs.Add('FtypeName', ftInteger);
  rows.FieldDefs.Add('FitemName', ftString, 100);
  rows.FieldDefs.Add('FindexName', ftString, 100);
  rows.FieldDefs.Add('Fpower', ftFloat);
  rows.FieldDefs.Add('Fvalue', ftFloat);
  rows.FieldDefs.Add('Fresult', ftFloat);
  rows.CreateDataSet;
  quant := 0;
  rules.First;
  while not rules.Eof do
  begin
    v := StrToFloat(db.GetValue(rules.FieldByName('Fformular').AsString));
    upper := rules.FieldByName('Fupper').AsFloat;
    lower := rules.FieldByName('Flower').AsFloat;
    weight := rules.FieldByName('Fweight').AsFloat;
    score := 60 + 40 * (v - lower) / (upper - lower);
    if score > 100 then
      score := 100;
    if score < 0 then
      score := 0;
    rows.Append;
    rows.FieldByName('Fxh').AsInteger := rules.FieldByName('Fxh').AsInteger;
    rows.FieldByName('FtypeName').AsInteger := rules.FieldByName('FtypeName').AsInteger;
    rows.FieldByName('FitemName').AsString := rules.FieldByName('FitemName').AsString;
    rows.FieldByName('FindexName').AsString := rules.FieldByName('FruleName').AsString;
    rows.FieldByName('Fpower').AsFloat := weight;
    rows.FieldByName('Fvalue').AsFloat := v;
    rows.FieldByName('Fresult').AsFloat := score * weight / 100;
    rows.Post;
    quant := quant + score * weight / 100;
    rules.Next;
  end;
)";

// total := 80 % of quant and 20 % of the mean qualitative grade (column 2 of item 20), or quant
// alone without qualitative rows.
const char* const kAddQualitative = R"(
  qual := 0;
  n := 0;
  q := TClientDataSet.Create(nil);
  if db.GetParamsToInt(25) = 1 then
  begin
    q.Data := db.GetParams(20);
    q.First;
    while not q.Eof do
    begin
      qual := qual + StrToFloatDef(q.FieldByName('Fv2').AsString, 0);
      n := n + 1;
      q.Next;
    end;
  end;
  if n > 0 then
    total := quant * 0.8 + qual / n * 0.2
  else
    total := quant;
)";

// conclusion := the result row whose score range holds total.
const char* const kConclude = R"(
  res := TClientDataSet.Create(nil);
  res.Data := db._GetDataBySQL('select Flower, Fupper, Fresult, Fword from vx_testResult where FtempNumber = ''' +
    tpl + ''' order by Fxh');
  conclusion := '';
  res.First;
  while not res.Eof do
  begin
    if (conclusion = '') and (total >= res.FieldByName('Flower').AsFloat) and
       (total < res.FieldByName('Fupper').AsFloat) then
      conclusion := res.FieldByName('Fresult').AsString + '：' + res.FieldByName('Fword').AsString;
    res.Next;
  end;
)";

}  // namespace

// Item 24 selects the step, and the answer replaces Params. Step 1 scores the indicators and
// returns the rows; step 2 adds up Fresult over the rows in item 20; any other step takes quant
// from item 10 and returns "total|conclusion". Item 20 holds qualitative rows in that last case.
// With Flower 10, Fupper 20 and a value of 16, the score is 60 + 40 * 6 / 10 = 84, and a weight of
// 50 makes it 42. The bounds must differ, as the score divides by their distance. A quant of 84
// and a mean grade of 85 total 84.20.
std::string demoEvaluationScript() {
  return std::string(kDeclarations) + kPrologue + R"(
  step := db.GetParamsToInt(24);
  if step = 1 then
  begin)" + kScoreIndicators + R"(
    Params := rows.Data;
  end
  else if step = 2 then
  begin
    rows := TClientDataSet.Create(nil);
    rows.Data := db.GetParams(20);
    quant := 0;
    rows.First;
    while not rows.Eof do
    begin
      quant := quant + rows.FieldByName('Fresult').AsFloat;
      rows.Next;
    end;
    Params := FormatFloat('0.00', quant);
  end
  else
  begin
    quant := StrToFloat(db.GetParamsToString(10));)" + kAddQualitative + kConclude + R"(
    Params := FormatFloat('0.00', total) + '|' + conclusion;
  end;
end.
)";
}

// Scores, grades and concludes in one run with the fragments of demoEvaluationScript, so both
// follow the same rules, then writes the report; its result is the saved file, not Params. Each
// table has one row more than its data for the headings, and r is raised before writing, so data
// starts in row 2. EndKey moves the selection past a table before more text is typed. q gets data
// only when item 25 is 1, so the test n > 0 must guard its use. The file is named after tpl,
// already cut at "|", a character Windows forbids in file names.
std::string demoEvaluationWordScript() {
  return std::string(kDeclarations) + R"(  W, D, T: Variant;
  folder: string;
  r: Integer;
)" + kPrologue + kScoreIndicators + kAddQualitative + kConclude + R"(
  folder := db.GetParamsToString(12);
  W := CreateOleObject('Word.Application');
  D := W.Documents.Add;
  W.Selection.Style := '标题 1';
  W.Selection.TypeText('综合评测报告');
  W.Selection.TypeParagraph;
  W.Selection.Style := '正文';
  W.Selection.TypeText('企业：' + db.GetParamsToString(11) + '    期间：' + IntToStr(db.GetParamsToInt(2)) + '年' +
    IntToStr(db.GetParamsToInt(4)) + '月    模板：' + db.GetParamsToString(15));
  W.Selection.TypeParagraph;
  W.Selection.TypeText('定量指标');
  W.Selection.TypeParagraph;
  T := D.Tables.Add(W.Selection.Range, rows.RecordCount + 1, 5);
  T.Cell(1, 1).Range.Text := '评测项目';
  T.Cell(1, 2).Range.Text := '评定指标';
  T.Cell(1, 3).Range.Text := '权重';
  T.Cell(1, 4).Range.Text := '项目数据';
  T.Cell(1, 5).Range.Text := '得分';
  r := 1;
  rows.First;
  while not rows.Eof do
  begin
    r := r + 1;
    T.Cell(r, 1).Range.Text := rows.FieldByName('FitemName').AsString;
    T.Cell(r, 2).Range.Text := rows.FieldByName('FindexName').AsString;
    T.Cell(r, 3).Range.Text := FormatFloat('0.00', rows.FieldByName('Fpower').AsFloat);
    T.Cell(r, 4).Range.Text := FormatFloat('0.00', rows.FieldByName('Fvalue').AsFloat);
    T.Cell(r, 5).Range.Text := FormatFloat('0.00', rows.FieldByName('Fresult').AsFloat);
    rows.Next;
  end;
  W.Selection.EndKey(6);
  W.Selection.TypeParagraph;
  W.Selection.TypeText('定量得分：' + FormatFloat('0.00', quant));
  W.Selection.TypeParagraph;
  if n > 0 then
  begin
    W.Selection.TypeText('定性评价');
    W.Selection.TypeParagraph;
    T := D.Tables.Add(W.Selection.Range, n + 1, 2);
    T.Cell(1, 1).Range.Text := '评价项目';
    T.Cell(1, 2).Range.Text := '评分';
    r := 1;
    q.First;
    while not q.Eof do
    begin
      r := r + 1;
      T.Cell(r, 1).Range.Text := q.FieldByName('Fv1').AsString;
      T.Cell(r, 2).Range.Text := q.FieldByName('Fv2').AsString;
      q.Next;
    end;
    W.Selection.EndKey(6);
    W.Selection.TypeParagraph;
  end;
  W.Selection.Font.Bold := True;
  W.Selection.TypeText('综合得分：' + FormatFloat('0.00', total));
  W.Selection.TypeParagraph;
  W.Selection.TypeText('评测结论：' + conclusion);
  W.Selection.TypeParagraph;
  W.Selection.Font.Bold := False;
  D.SaveAs(folder + '\' + tpl + '.doc');
  D.Close;
  W.Quit;
end.
)";
}

// Lists the indicator weights and the rating scales of a template in a Word document, without
// computing a score. Its parameters are numbered differently from the evaluation scripts: the
// month is item 3 here and item 4 there, the folder item 6 and the template item 7. Item 7 is used
// as it comes, in both queries and the file name, so it must be the bare template number without
// "|<name>". As in the other report, r starts at the heading row and is raised before each data
// row.
std::string demoJudgeScript() {
  return R"(var
  db: TDBCore;
  idx, sc: TClientDataSet;
  W, D, T: Variant;
  folder, tpl: string;
  r: Integer;
begin
  db := TDBCore.Create(Params);
  folder := db.GetParamsToString(6);
  tpl := db.GetParamsToString(7);
  idx := TClientDataSet.Create(nil);
  idx.Data := db._GetDataBySQL('select Fxh, FindexName, FpowerRate from vx_IndexData where FtempNumber = ''' + tpl +
    ''' order by Fxh');
  sc := TClientDataSet.Create(nil);
  sc.Data := db._GetDataBySQL('select FindexName, FpowerName, FpowerRange, Fvalue, Fresult from vx_thinkOver ' +
    'where FtempNumber = ''' + tpl + ''' order by Fxh');
  W := CreateOleObject('Word.Application');
  D := W.Documents.Add;
  W.Selection.Style := '标题 1';
  W.Selection.TypeText('测评报告');
  W.Selection.TypeParagraph;
  W.Selection.Style := '正文';
  W.Selection.TypeText('企业：' + db.GetParamsToString(1) + '    期间：' + IntToStr(db.GetParamsToInt(2)) + '年' +
    IntToStr(db.GetParamsToInt(3)) + '月');
  W.Selection.TypeParagraph;
  W.Selection.TypeText('指标权重');
  W.Selection.TypeParagraph;
  T := D.Tables.Add(W.Selection.Range, idx.RecordCount + 1, 2);
  T.Cell(1, 1).Range.Text := '指标';
  T.Cell(1, 2).Range.Text := '权重';
  r := 1;
  idx.First;
  while not idx.Eof do
  begin
    r := r + 1;
    T.Cell(r, 1).Range.Text := idx.FieldByName('FindexName').AsString;
    T.Cell(r, 2).Range.Text := FormatFloat('0.00', idx.FieldByName('FpowerRate').AsFloat);
    idx.Next;
  end;
  W.Selection.EndKey(6);
  W.Selection.TypeParagraph;
  W.Selection.TypeText('标准尺度');
  W.Selection.TypeParagraph;
  T := D.Tables.Add(W.Selection.Range, sc.RecordCount + 1, 4);
  T.Cell(1, 1).Range.Text := '指标';
  T.Cell(1, 2).Range.Text := '评判尺度';
  T.Cell(1, 3).Range.Text := '分值';
  T.Cell(1, 4).Range.Text := '结论';
  r := 1;
  sc.First;
  while not sc.Eof do
  begin
    r := r + 1;
    T.Cell(r, 1).Range.Text := sc.FieldByName('FindexName').AsString;
    T.Cell(r, 2).Range.Text := sc.FieldByName('FpowerRange').AsString;
    T.Cell(r, 3).Range.Text := FormatFloat('0', sc.FieldByName('Fvalue').AsFloat);
    T.Cell(r, 4).Range.Text := sc.FieldByName('Fresult').AsString;
    sc.Next;
  end;
  D.SaveAs(folder + '\' + tpl + '.doc');
  D.Close;
  W.Quit;
end.
)";
}

// Builds the sheet on a fixed grid: title in row 1, headings in row 2, three graded items in rows
// 3 to 5 and their mean in row 6. The script fragment reads the grade from column 2, so the column
// order matters.
std::string demoQualitativeTemplate() {
  sheet::SheetModel m(6, 3);
  sheet::CellFormat title;
  title.bold = true, title.fontSize = 14, title.hAlign = sheet::HAlign::Center;
  m.setText(1, 1, QStringLiteral("定性评价表"));
  m.setFormat(1, 1, title);
  m.mergeCells(1, 1, 1, 3);
  m.setRowHeight(1, 32);
  sheet::CellFormat heading;
  heading.bold = true, heading.hAlign = sheet::HAlign::Center, heading.background = QColor(0xDD, 0xE6, 0xF0);
  heading.borders = {true, true, true, true};
  sheet::CellFormat cell;
  cell.borders = {true, true, true, true};
  // Copied after the borders are set, so grades keep the frame of the other cells and differ only
  // in alignment; `mean` is later copied from it in the same way.
  sheet::CellFormat grade = cell;
  grade.hAlign = sheet::HAlign::Right;
  const QString headings[] = {QStringLiteral("评价项目"), QStringLiteral("评分"), QStringLiteral("说明")};
  for (int c = 1; c <= 3; ++c) {
    m.setText(2, c, headings[c - 1]);
    m.setFormat(2, c, heading);
  }
  // The items with their default grades (0-100); the user changes the grades.
  const struct {
    const char* item;
    const char* grade;
  } items[] = {{"经营管理水平", "90"}, {"市场竞争能力", "80"}, {"发展前景", "85"}};
  // The count of 3 is tied to the grid size, to row 6 below and to the cells named in the formula;
  // another item means changing all of them.
  for (int i = 0; i < 3; ++i) {
    const int r = 3 + i;
    m.setText(r, 1, QString::fromUtf8(items[i].item));
    m.setFormat(r, 1, cell);
    m.setText(r, 2, QString::fromUtf8(items[i].grade));
    m.setFormat(r, 2, grade);
    m.setText(r, 3, QStringLiteral("0-100 分"));
    m.setFormat(r, 3, cell);
  }
  m.setText(6, 1, QStringLiteral("定性平均分"));
  m.setFormat(6, 1, heading);
  // With the default grades this gives (90 + 80 + 85) / 3 = 85.00. kAddQualitative does not use
  // this cell's formula: it averages the rows it is given, and a grade that is no number counts as
  // 0 there but still adds to the divisor.
  m.setText(6, 2, QStringLiteral("=(B3+B4+B5)/3"));
  sheet::CellFormat mean = grade;
  mean.bold = true;
  mean.numberFormat = QStringLiteral("0.00");
  m.setFormat(6, 2, mean);
  m.setColumnWidth(1, 160);
  m.setColumnWidth(2, 80);
  m.setColumnWidth(3, 120);
  // m is passed by address and has to live until the bytes are written.
  const QByteArray bytes = office::writeXlsx({{QStringLiteral("定性评价表"), &m}});
  return std::string(bytes.constData(), bytes.size());
}

// Must run before the script that binds these names, since runScript raises an error for a
// placeholder missing from the map. The scripts go in as text and the workbook as bytes. Entries
// already under these keys are replaced; others stay, so the map can be filled by several such
// functions.
void addDemoEvaluationValues(std::map<std::string, dbx::Variant>& values) {
  values["EVAL_SCRIPT_C"] = dbx::Variant(demoEvaluationScript());
  values["EVAL_SCRIPT_W"] = dbx::Variant(demoEvaluationWordScript());
  values["EVAL_SCRIPT_JUDGE"] = dbx::Variant(demoJudgeScript());
  const std::string bytes = demoQualitativeTemplate();
  // The key has the DISP_<report>_<type> form that addDisplaySeedValues uses, here with type 1.
  values["DISP_DXPJ_1"] = dbx::Variant(com::Bytes(bytes.begin(), bytes.end()));
}

}  // namespace fis::schema
