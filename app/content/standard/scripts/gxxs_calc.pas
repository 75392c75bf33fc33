{ GXXS-001 功效系数评价法. Step 1: each indicator of vx_testItem with its rule (category, weight)
  scored 60 + 40 × (实际值 - 较差值) / (优秀值 - 较差值), bounded to 0 .. 100, where 优秀值 (YX)
  and 较差值 (JC) are the standard values of GXXS-BZ for the chosen industry and size in 全国 (the
  rule's Fupper and Flower when none is stored). Step 2: the weighted score. Step 3:
  "score|conclusion": 70 % the quantitative score and 30 % the qualitative one (the grades 优 良 中
  低 差 of DXPJ, weighted by their 权数), the grade of vx_testResult whose range holds it. }
var
  db: TDBCore;
  rules, rows, q, res, key: TClientDataSet;
  step: Integer;
  tpl, conclusion, industry, size, std, name, fid, grade: string;
  v, score, good, bad, weight, quant, qual, qualWeight, total: Double;
begin
  db := TDBCore.Create(Params);
  db.InitPeriod;
  tpl := db.GetParamsToString(15);
  if Pos('|', tpl) > 0 then
    tpl := Copy(tpl, 1, Pos('|', tpl) - 1);
  step := db.GetParamsToInt(24);
  if step = 1 then
  begin
    industry := Trim(db.GetParamsToString(13));
    if Pos(' ', industry) > 0 then
      industry := Copy(industry, 1, Pos(' ', industry) - 1);
    if industry = '' then
      industry := '0000';
    size := Trim(db.GetParamsToString(14));
    if (size = '') or (size = '全部') then
      size := '全行业';
    rules := TClientDataSet.Create(nil);
    rules.Data := db._GetDataBySQL('select r.Fxh, i.FtypeName, r.FitemName, r.FruleName, r.Fupper, r.Flower, ' +
      'r.Fweight, r.Fnote, i.FitemName as FindexName, i.Fformular from vx_testRules r join vx_testItem i on ' +
      'i.FtempNumber = r.FtempNumber and i.Fxh = r.Fxh where r.FtempNumber = ' + QuotedStr(tpl) + ' order by r.Fxh');
    key := TClientDataSet.Create(nil);
    rows := TClientDataSet.Create(nil);
    rows.FieldDefs.Add('Fxh', ftInteger);
    rows.FieldDefs.Add('FtypeName', ftInteger);
    rows.FieldDefs.Add('FitemName', ftString, 100);
    rows.FieldDefs.Add('FindexName', ftString, 100);
    rows.FieldDefs.Add('Fpower', ftFloat);
    rows.FieldDefs.Add('Fvalue', ftFloat);
    rows.FieldDefs.Add('Fgood', ftFloat);
    rows.FieldDefs.Add('Fbad', ftFloat);
    rows.FieldDefs.Add('Fscore', ftFloat);
    rows.FieldDefs.Add('Fresult', ftFloat);
    rows.CreateDataSet;
    rules.First;
    while not rules.Eof do
    begin
      name := Trim(rules.FieldByName('FindexName').AsString);
      std := Trim(rules.FieldByName('Fnote').AsString);
      v := StrToFloat(db.GetValue(rules.FieldByName('Fformular').AsString));
      key.Data := db._GetDataBySQL('select fid from zq_KeyItemTable where Fnumber=' + QuotedStr(std) +
        ' and fname=' + QuotedStr(name));
      fid := Trim(key.FieldByName('fid').AsString);
      good := StrToFloatDef(db.GETB(industry + ',' + size + ',' + tpl + ',' + std + ',' + fid + ',YX,全国'), 0);
      bad := StrToFloatDef(db.GETB(industry + ',' + size + ',' + tpl + ',' + std + ',' + fid + ',JC,全国'), 0);
      if good = bad then
      begin
        good := rules.FieldByName('Fupper').AsFloat;
        bad := rules.FieldByName('Flower').AsFloat;
      end;
      weight := rules.FieldByName('Fweight').AsFloat;
      score := 60 + 40 * (v - bad) / (good - bad);
      if score > 100 then
        score := 100;
      if score < 0 then
        score := 0;
      rows.Append;
      rows.FieldByName('Fxh').AsInteger := rules.FieldByName('Fxh').AsInteger;
      rows.FieldByName('FtypeName').AsInteger := rules.FieldByName('FtypeName').AsInteger;
      rows.FieldByName('FitemName').AsString := rules.FieldByName('FitemName').AsString;
      rows.FieldByName('FindexName').AsString := name;
      rows.FieldByName('Fpower').AsFloat := weight;
      rows.FieldByName('Fvalue').AsFloat := v;
      rows.FieldByName('Fgood').AsFloat := good;
      rows.FieldByName('Fbad').AsFloat := bad;
      rows.FieldByName('Fscore').AsFloat := score;
      rows.FieldByName('Fresult').AsFloat := score * weight / 100;
      rows.Post;
      rules.Next;
    end;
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
    quant := StrToFloat(db.GetParamsToString(10));
    qual := 0;
    qualWeight := 0;
    q := TClientDataSet.Create(nil);
    if db.GetParamsToInt(25) = 1 then
    begin
      q.Data := db.GetParams(20);
      q.First;
      while not q.Eof do
      begin
        grade := Trim(q.FieldByName('Fv2').AsString);
        weight := StrToFloatDef(Trim(q.FieldByName('Fv3').AsString), 0);
        score := -1;
        if grade = '优' then score := 100;
        if grade = '良' then score := 80;
        if grade = '中' then score := 60;
        if grade = '低' then score := 40;
        if grade = '差' then score := 20;
        if (score >= 0) and (weight > 0) then
        begin
          qual := qual + score * weight;
          qualWeight := qualWeight + weight;
        end;
        q.Next;
      end;
    end;
    if qualWeight > 0 then
      total := quant * 0.7 + qual / qualWeight * 0.3
    else
      total := quant;
    res := TClientDataSet.Create(nil);
    res.Data := db._GetDataBySQL('select Flower, Fupper, Fresult, Fword from vx_testResult where FtempNumber = ' +
      QuotedStr(tpl) + ' order by Fxh');
    conclusion := '';
    res.First;
    while not res.Eof do
    begin
      if (conclusion = '') and (total >= res.FieldByName('Flower').AsFloat) and
         (total < res.FieldByName('Fupper').AsFloat) then
        conclusion := res.FieldByName('Fresult').AsString + '：' + res.FieldByName('Fword').AsString;
      res.Next;
    end;
    Params := FormatFloat('0.00', total) + '|' + conclusion;
  end;
end.
