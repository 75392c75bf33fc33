{ NSPG-001 纳税评估: page 1 the warning indicators of this period against the base period, each
  held against its band 预警下限 .. 预警上限 of the standard table Tax-2005-cwzb (read by GETB for
  the chosen industry and size in 全国; the rule's own bounds when no standard is stored); a value
  outside its band is a suspicious point (fresult 1). Page 2 the figures the indicators are built
  on, this period and the base period. }
var
  db: TDBCore;
  items, rules, key, res: TClientDataSet;
  tmpl, company, industry, size, name, formula, baseFormula, band, note, fid, low, high: string;
  cur, base, lower, upper: Double;
  n, hit: Integer;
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
  res := TClientDataSet.Create(nil);
  res.FieldDefs.Add('FtypeName', ftInteger);
  res.FieldDefs.Add('fresult', ftInteger);
  res.FieldDefs.Add('Fxh', ftInteger);
  res.FieldDefs.Add('Findex', ftString, 60);
  res.FieldDefs.Add('Fcur', ftFloat);
  res.FieldDefs.Add('Fbase', ftFloat);
  res.FieldDefs.Add('Fwarn', ftString, 60);
  res.FieldDefs.Add('Fnote', ftString, 200);
  res.CreateDataSet;
  items := TClientDataSet.Create(nil);
  items.Data := db._GetDataBySQL('select * from vx_testItem where FtempNumber=' + QuotedStr(tmpl) +
    ' order by FtypeName, Fxh');
  rules := TClientDataSet.Create(nil);
  key := TClientDataSet.Create(nil);
  n := 0;
  while not items.Eof do
  begin
    n := n + 1;
    name := Trim(items.FieldByName('FitemName').AsString);
    formula := Trim(items.FieldByName('Fformular').AsString);
    note := Trim(items.FieldByName('Fnote').AsString);
    cur := StrToFloat(db.GetValue(formula));
    baseFormula := StringReplace(formula, ',0,0")', ',J,J")', [rfReplaceAll]);
    if items.FieldByName('FtypeName').AsInteger = 2 then
    begin
      base := StrToFloat(db.GetValue(baseFormula));
      res.AppendRecord([2, 0, n, name, cur, base, '', note]);
    end
    else
    begin
      rules.Data := db._GetDataBySQL('select * from vx_testRules where FtempNumber=' + QuotedStr(tmpl) +
        ' and FitemName=' + QuotedStr(name));
      key.Data := db._GetDataBySQL('select fid from zq_KeyItemTable where Fnumber=' +
        QuotedStr(Trim(rules.FieldByName('FruleName').AsString)) + ' and fname=' + QuotedStr(name));
      fid := Trim(key.FieldByName('fid').AsString);
      low := db.GETB(industry + ',' + size + ',' + tmpl + ',' + Trim(rules.FieldByName('FruleName').AsString) +
        ',' + fid + ',XX,全国');
      high := db.GETB(industry + ',' + size + ',' + tmpl + ',' + Trim(rules.FieldByName('FruleName').AsString) +
        ',' + fid + ',SX,全国');
      lower := StrToFloatDef(low, 0);
      upper := StrToFloatDef(high, 0);
      if (lower = 0) and (upper = 0) then
      begin
        lower := rules.FieldByName('Flower').AsFloat;
        upper := rules.FieldByName('Fupper').AsFloat;
      end;
      band := FormatFloat('0.00', lower) + ' ～ ' + FormatFloat('0.00', upper);
      hit := 0;
      if (cur < lower) or (cur > upper) then
      begin
        hit := 1;
        note := Trim(rules.FieldByName('Fnote').AsString);
      end;
      if Pos(',J,J")', formula) > 0 then
        res.AppendRecord([1, hit, n, name, cur, Null, band, note])
      else
      begin
        base := StrToFloat(db.GetValue(baseFormula));
        res.AppendRecord([1, hit, n, name, cur, base, band, note]);
      end;
    end;
    items.Next;
  end;
  Params := res.Data;
end.
