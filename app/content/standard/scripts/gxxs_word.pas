{ GXXS-001 综合评价报告: the indicators scored as the calculation scores them, the weighted
  quantitative score, the qualitative grades of DXPJ (item 20 when item 25 is 1), the total and
  its grade; saved as <folder>\GXXS-001.doc. }
var
  db: TDBCore;
  rules, q, res, key: TClientDataSet;
  W, D, T: Variant;
  tpl, conclusion, industry, size, std, name, fid, grade: string;
  v, score, good, bad, weight, quant, qual, qualWeight, total: Double;
  r: Integer;
begin
  db := TDBCore.Create(Params);
  db.InitPeriod;
  tpl := db.GetParamsToString(15);
  if Pos('|', tpl) > 0 then
    tpl := Copy(tpl, 1, Pos('|', tpl) - 1);
  industry := Trim(db.GetParamsToString(13));
  if Pos(' ', industry) > 0 then
    industry := Copy(industry, 1, Pos(' ', industry) - 1);
  if industry = '' then
    industry := '0000';
  size := Trim(db.GetParamsToString(14));
  if (size = '') or (size = '全部') then
    size := '全行业';
  rules := TClientDataSet.Create(nil);
  rules.Data := db._GetDataBySQL('select r.Fxh, r.FitemName, r.Fupper, r.Flower, r.Fweight, r.Fnote, ' +
    'i.FitemName as FindexName, i.Fformular from vx_testRules r join vx_testItem i on ' +
    'i.FtempNumber = r.FtempNumber and i.Fxh = r.Fxh where r.FtempNumber = ' + QuotedStr(tpl) + ' order by r.Fxh');
  key := TClientDataSet.Create(nil);
  W := CreateOleObject('Word.Application');
  D := W.Documents.Add;
  W.Selection.Style := '标题 1';
  W.Selection.TypeText('综合评价报告（功效系数法）');
  W.Selection.TypeParagraph;
  W.Selection.Style := '正文';
  W.Selection.TypeText('企业：' + db.GetParamsToString(11) + '    期间：' + IntToStr(db.GetParamsToInt(2)) + '年' +
    IntToStr(db.GetParamsToInt(4)) + '月    行业：' + db.GetParamsToString(13) + '    规模：' + size);
  W.Selection.TypeParagraph;
  T := D.Tables.Add(W.Selection.Range, rules.RecordCount + 1, 6);
  T.Cell(1, 1).Range.Text := '评价内容';
  T.Cell(1, 2).Range.Text := '指标';
  T.Cell(1, 3).Range.Text := '权数';
  T.Cell(1, 4).Range.Text := '实际值';
  T.Cell(1, 5).Range.Text := '功效分';
  T.Cell(1, 6).Range.Text := '加权得分';
  quant := 0;
  r := 1;
  rules.First;
  while not rules.Eof do
  begin
    r := r + 1;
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
    quant := quant + score * weight / 100;
    T.Cell(r, 1).Range.Text := rules.FieldByName('FitemName').AsString;
    T.Cell(r, 2).Range.Text := name;
    T.Cell(r, 3).Range.Text := FormatFloat('0', weight);
    T.Cell(r, 4).Range.Text := FormatFloat('0.00', v);
    T.Cell(r, 5).Range.Text := FormatFloat('0.00', score);
    T.Cell(r, 6).Range.Text := FormatFloat('0.00', score * weight / 100);
    rules.Next;
  end;
  W.Selection.EndKey(6);
  W.Selection.TypeParagraph;
  W.Selection.TypeText('定量评价得分：' + FormatFloat('0.00', quant));
  W.Selection.TypeParagraph;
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
        W.Selection.TypeText(Trim(q.FieldByName('Fv1').AsString) + '：' + grade + '（权数 ' + FormatFloat('0', weight) + '）');
        W.Selection.TypeParagraph;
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
  W.Selection.Font.Bold := True;
  W.Selection.TypeText('综合评价得分：' + FormatFloat('0.00', total));
  W.Selection.TypeParagraph;
  W.Selection.TypeText('评价结论：' + conclusion);
  W.Selection.TypeParagraph;
  W.Selection.Font.Bold := False;
  D.SaveAs(db.GetParamsToString(12) + '\' + tpl + '.doc');
  D.Close;
  W.Quit;
end.
