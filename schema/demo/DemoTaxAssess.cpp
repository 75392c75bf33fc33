/*
 * Holds two Pascal scripts as raw string literals, one answering the tax assessment as a data
 * packet and one writing it as a Word report. Both take the template number from parameter 15,
 * walk its items by type and order, compare type 1 items with the base period and hold the others
 * against a rule's bounds. They share no code, so a change to the formulas, the bounds test or the
 * item order has to be made in both, or the report will disagree with the packet.
 */
#include "DemoTaxAssess.h"

namespace fis::schema {

// The template number is cut at the first '|'. For type 1 items the change is (cur - base) /
// Abs(base) * 100, so -200 rising to -100 gives +50, and a zero base gives 0 instead of a
// division. For other items a value equal to a bound still passes; outside the bounds the rule's
// note replaces the item's own. The bounds are read from the first rule of the item's exact name,
// so each such item relies on having one. AppendRecord fills by position and must follow the
// FieldDefs order. Fxh is a running number over all items.
const char* demoTaxCalcScript() {
  return R"(var
  db: TDBCore;
  items, rules, res: TClientDataSet;
  tmpl, company, name, formula, note: string;
  cur, base, change, value, low, high: Double;
  n, hit: Integer;
begin
  db := TDBCore.Create(Params);
  db.InitPeriod;
  company := db.GetParamsToString(1);
  tmpl := db.GetParamsToString(15);
  if Pos('|', tmpl) > 0 then tmpl := Copy(tmpl, 1, Pos('|', tmpl) - 1);
  res := TClientDataSet.Create(nil);
  res.FieldDefs.Add('FtypeName', ftInteger);
  res.FieldDefs.Add('fresult', ftInteger);
  res.FieldDefs.Add('Fxh', ftInteger);
  res.FieldDefs.Add('FitemName', ftString, 60);
  res.FieldDefs.Add('FcurValue', ftFloat);
  res.FieldDefs.Add('FbaseValue', ftFloat);
  res.FieldDefs.Add('Fchange', ftFloat);
  res.FieldDefs.Add('Flower', ftFloat);
  res.FieldDefs.Add('Fupper', ftFloat);
  res.FieldDefs.Add('Fnote', ftString, 200);
  res.CreateDataSet;
  items := TClientDataSet.Create(nil);
  items.Data := db._GetDataBySQL('select * from vx_testItem where FtempNumber=' + QuotedStr(tmpl) +
    ' order by FtypeName, Fxh');
  rules := TClientDataSet.Create(nil);
  n := 0;
  while not items.Eof do
  begin
    n := n + 1;
    name := Trim(items.FieldByName('FitemName').AsString);
    formula := Trim(items.FieldByName('Fformular').AsString);
    note := Trim(items.FieldByName('Fnote').AsString);
    if items.FieldByName('FtypeName').AsInteger = 1 then
    begin
      cur := StrToFloat(db.GETT(formula + ',' + company + ',0,0'));
      base := StrToFloat(db.GETT(formula + ',' + company + ',J,J'));
      change := 0;
      if base <> 0 then change := (cur - base) / Abs(base) * 100;
      res.AppendRecord([1, 0, n, name, cur, base, change, Null, Null, note]);
    end
    else
    begin
      value := StrToFloat(db.GetValue(formula));
      rules.Data := db._GetDataBySQL('select * from vx_testRules where FtempNumber=' + QuotedStr(tmpl) +
        ' and FitemName=' + QuotedStr(name));
      low := rules.FieldByName('Flower').AsFloat;
      high := rules.FieldByName('Fupper').AsFloat;
      hit := 0;
      if (value < low) or (value > high) then
      begin
        hit := 1;
        note := Trim(rules.FieldByName('Fnote').AsString);
      end;
      res.AppendRecord([items.FieldByName('FtypeName').AsInteger, hit, n, name, value, Null, Null, low, high, note]);
    end;
    items.Next;
  end;
  Params := res.Data;
end.)";
}

// The table gets one row per item plus the heading, so row starts at 1 and is raised before each
// item is written. hits counts the values outside their bounds, and the conclusion is the
// vx_testResult row whose inclusive range contains that count; with no such row it stays empty.
// EndKey has to come before the summary so that it is typed below the table. SaveAs precedes Close
// and Quit. The raw literal passes the '\' of the path unchanged, but the sequence of a closing
// parenthesis and a double quote inside the script would end it.
const char* demoTaxWordScript() {
  return R"(var
  db: TDBCore;
  items, rules, verdict, owner: TClientDataSet;
  W, D, T: Variant;
  tmpl, company, name, formula, mark, conclusion: string;
  cur, base, value, low, high: Double;
  row, hits: Integer;
begin
  db := TDBCore.Create(Params);
  db.InitPeriod;
  company := db.GetParamsToString(1);
  tmpl := db.GetParamsToString(15);
  if Pos('|', tmpl) > 0 then tmpl := Copy(tmpl, 1, Pos('|', tmpl) - 1);
  owner := TClientDataSet.Create(nil);
  owner.Data := db._GetDataBySQL('select FName from zq_Company where FNumber=' + QuotedStr(company));
  items := TClientDataSet.Create(nil);
  items.Data := db._GetDataBySQL('select * from vx_testItem where FtempNumber=' + QuotedStr(tmpl) +
    ' order by FtypeName, Fxh');
  rules := TClientDataSet.Create(nil);
  W := CreateOleObject('Word.Application');
  D := W.Documents.Add;
  W.Selection.Style := '标题 1';
  W.Selection.TypeText('纳税评估报告');
  W.Selection.TypeParagraph;
  W.Selection.TypeText('企业：' + Trim(owner.FieldByName('FName').AsString));
  W.Selection.TypeParagraph;
  W.Selection.TypeText('行业：' + db.GetParamsToString(13) + '    企业规模：' + db.GetParamsToString(14));
  W.Selection.TypeParagraph;
  W.Selection.TypeText('评估期间：' + IntToStr(db.GetParamsToInt(2)) + '年' + IntToStr(db.GetParamsToInt(4)) +
    '月    基期：' + IntToStr(db.GetParamsToInt(6)) + '年' + IntToStr(db.GetParamsToInt(8)) + '月');
  W.Selection.TypeParagraph;
  T := D.Tables.Add(W.Selection.Range, items.RecordCount + 1, 4);
  T.Cell(1, 1).Range.Text := '评估项目';
  T.Cell(1, 2).Range.Text := '本期值';
  T.Cell(1, 3).Range.Text := '基期值或预警区间';
  T.Cell(1, 4).Range.Text := '结论';
  row := 1;
  hits := 0;
  while not items.Eof do
  begin
    row := row + 1;
    name := Trim(items.FieldByName('FitemName').AsString);
    formula := Trim(items.FieldByName('Fformular').AsString);
    T.Cell(row, 1).Range.Text := name;
    if items.FieldByName('FtypeName').AsInteger = 1 then
    begin
      cur := StrToFloat(db.GETT(formula + ',' + company + ',0,0'));
      base := StrToFloat(db.GETT(formula + ',' + company + ',J,J'));
      T.Cell(row, 2).Range.Text := FormatFloat('#,##0.00', cur);
      T.Cell(row, 3).Range.Text := FormatFloat('#,##0.00', base);
      T.Cell(row, 4).Range.Text := '比较';
    end
    else
    begin
      value := StrToFloat(db.GetValue(formula));
      rules.Data := db._GetDataBySQL('select * from vx_testRules where FtempNumber=' + QuotedStr(tmpl) +
        ' and FitemName=' + QuotedStr(name));
      low := rules.FieldByName('Flower').AsFloat;
      high := rules.FieldByName('Fupper').AsFloat;
      mark := '正常';
      if (value < low) or (value > high) then
      begin
        mark := '疑点：' + Trim(rules.FieldByName('Fnote').AsString);
        hits := hits + 1;
      end;
      T.Cell(row, 2).Range.Text := FormatFloat('#,##0.00', value);
      T.Cell(row, 3).Range.Text := FormatFloat('#,##0.00', low) + ' - ' + FormatFloat('#,##0.00', high);
      T.Cell(row, 4).Range.Text := mark;
    end;
    items.Next;
  end;
  verdict := TClientDataSet.Create(nil);
  verdict.Data := db._GetDataBySQL('select Fword from vx_testResult where FtempNumber=' + QuotedStr(tmpl) +
    ' and Flower <= ' + IntToStr(hits) + ' and Fupper >= ' + IntToStr(hits));
  conclusion := '';
  if not verdict.Eof then conclusion := Trim(verdict.FieldByName('Fword').AsString);
  W.Selection.EndKey(6);
  W.Selection.TypeParagraph;
  W.Selection.TypeText('疑点数：' + IntToStr(hits) + '    ' + conclusion);
  W.Selection.TypeParagraph;
  D.SaveAs(db.GetParamsToString(12) + '\' + tmpl + '.doc');
  D.Close;
  W.Quit;
end.)";
}

}  // namespace fis::schema
