{ NSPG-001 纳税评估报告: the company and periods, a table of the warning indicators with their
  bands (as the calculation reads them), the suspicious points and the conclusion of
  vx_testResult; saved as <folder>\NSPG-001.doc. }
var
  db: TDBCore;
  items, rules, key, verdict, owner: TClientDataSet;
  W, D, T: Variant;
  tmpl, company, industry, size, name, formula, mark, conclusion, std, fid: string;
  cur, lower, upper: Double;
  row, hits: Integer;
begin
  db := TDBCore.Create(Params);
  db.InitPeriod;
  company := db.GetParamsToString(1);
  industry := Trim(db.GetParamsToString(13));
  if Pos(' ', industry) > 0 then industry := Copy(industry, 1, Pos(' ', industry) - 1);
  if industry = '' then industry := '0000';
  size := Trim(db.GetParamsToString(14));
  if (size = '') or (size = '全部') then size := '全行业';
  tmpl := db.GetParamsToString(15);
  if Pos('|', tmpl) > 0 then tmpl := Copy(tmpl, 1, Pos('|', tmpl) - 1);
  owner := TClientDataSet.Create(nil);
  owner.Data := db._GetDataBySQL('select FName from zq_Company where FNumber=' + QuotedStr(company));
  items := TClientDataSet.Create(nil);
  items.Data := db._GetDataBySQL('select * from vx_testItem where FtempNumber=' + QuotedStr(tmpl) +
    ' and FtypeName=1 order by Fxh');
  rules := TClientDataSet.Create(nil);
  key := TClientDataSet.Create(nil);
  W := CreateOleObject('Word.Application');
  D := W.Documents.Add;
  W.Selection.Style := '标题 1';
  W.Selection.TypeText('纳税评估报告');
  W.Selection.TypeParagraph;
  W.Selection.Style := '正文';
  W.Selection.TypeText('企业：' + Trim(owner.FieldByName('FName').AsString));
  W.Selection.TypeParagraph;
  W.Selection.TypeText('行业：' + db.GetParamsToString(13) + '    企业规模：' + db.GetParamsToString(14));
  W.Selection.TypeParagraph;
  W.Selection.TypeText('评估期间：' + IntToStr(db.GetParamsToInt(2)) + '年' + IntToStr(db.GetParamsToInt(4)) +
    '月    基期：' + IntToStr(db.GetParamsToInt(6)) + '年' + IntToStr(db.GetParamsToInt(8)) + '月');
  W.Selection.TypeParagraph;
  T := D.Tables.Add(W.Selection.Range, items.RecordCount + 1, 4);
  T.Cell(1, 1).Range.Text := '指标';
  T.Cell(1, 2).Range.Text := '本期';
  T.Cell(1, 3).Range.Text := '预警值';
  T.Cell(1, 4).Range.Text := '说明';
  row := 1;
  hits := 0;
  while not items.Eof do
  begin
    row := row + 1;
    name := Trim(items.FieldByName('FitemName').AsString);
    formula := Trim(items.FieldByName('Fformular').AsString);
    cur := StrToFloat(db.GetValue(formula));
    rules.Data := db._GetDataBySQL('select * from vx_testRules where FtempNumber=' + QuotedStr(tmpl) +
      ' and FitemName=' + QuotedStr(name));
    std := Trim(rules.FieldByName('FruleName').AsString);
    key.Data := db._GetDataBySQL('select fid from zq_KeyItemTable where Fnumber=' + QuotedStr(std) +
      ' and fname=' + QuotedStr(name));
    fid := Trim(key.FieldByName('fid').AsString);
    lower := StrToFloatDef(db.GETB(industry + ',' + size + ',' + tmpl + ',' + std + ',' + fid + ',XX,全国'), 0);
    upper := StrToFloatDef(db.GETB(industry + ',' + size + ',' + tmpl + ',' + std + ',' + fid + ',SX,全国'), 0);
    if (lower = 0) and (upper = 0) then
    begin
      lower := rules.FieldByName('Flower').AsFloat;
      upper := rules.FieldByName('Fupper').AsFloat;
    end;
    mark := '正常';
    if (cur < lower) or (cur > upper) then
    begin
      mark := '疑点：' + Trim(rules.FieldByName('Fnote').AsString);
      hits := hits + 1;
    end;
    T.Cell(row, 1).Range.Text := name;
    T.Cell(row, 2).Range.Text := FormatFloat('#,##0.00', cur);
    T.Cell(row, 3).Range.Text := FormatFloat('0.00', lower) + ' ～ ' + FormatFloat('0.00', upper);
    T.Cell(row, 4).Range.Text := mark;
    items.Next;
  end;
  verdict := TClientDataSet.Create(nil);
  verdict.Data := db._GetDataBySQL('select Fresult, Fword from vx_testResult where FtempNumber=' + QuotedStr(tmpl) +
    ' and Flower <= ' + IntToStr(hits) + ' and Fupper >= ' + IntToStr(hits));
  conclusion := '';
  if not verdict.Eof then
    conclusion := Trim(verdict.FieldByName('Fresult').AsString) + '：' + Trim(verdict.FieldByName('Fword').AsString);
  W.Selection.EndKey(6);
  W.Selection.TypeParagraph;
  W.Selection.TypeText('疑点数：' + IntToStr(hits) + '    ' + conclusion);
  W.Selection.TypeParagraph;
  D.SaveAs(db.GetParamsToString(12) + '\' + tmpl + '.doc');
  D.Close;
  W.Quit;
end.
