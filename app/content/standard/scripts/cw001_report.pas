{ CW-001 财务状况分析: the paragraph document of the analysis report. The paragraphs of
  vx_MainStruct in order, each under its heading and at its bookmark (the names of the
  template's Word document in vx_WordTemplate), written by its kind: 指标 the sentences of
  vx_factBeWrite with "#" the indicator's value; 表格 the cells of vx_tableData; 图形 one chart
  per chart type of vx_chartData drawn by Pellow.CoChart and pasted; 知识点 the text of
  vx_knowledge; 评测 each indicator of vx_compareJudge graded against vx_compareStandard (好,
  较好, 一般, 较差, 差; lower is better where 差 lies above 好) with the words of
  vx_JudgeResult. Saved as <folder>\CW-001.doc. Reads the analysis report's vector (folder in
  item 12, template in 15) or the credit evaluation's short one (folder 6, template 7). }
program CW001;
var
  db: TDBCore;
  V, P, Ctx, W, D, T, Chart: Variant;
  Parts, Rows, Std, Words, Q, Cds: TClientDataSet;
  Folder, Number, Name, Kind, Part, Text, Grade, ChartType: string;
  Value, Dir: Double;
  Nrow, Ncol, Drawn: Integer;

function Formatted(X: Double): string;
begin
  Result := FormatFloat('#,##0.00', X);
end;

procedure DrawChart;
begin
  if Cds.RecordCount > 0 then
  begin
    Chart := CreateOleObject('Pellow.CoChart');
    Drawn := 0;
    Chart.ReDraw(Cds.Data, Drawn);
    W.Selection.EndKey(6);
    W.Selection.Paste;
    W.Selection.TypeParagraph;
  end;
  Cds.EmptyDataSet;
end;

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
  Parts := TClientDataSet.Create(nil);
  Parts.Data := db._GetDataBySQL('select Finterid, Fanatype, FparagraphName from vx_MainStruct where FTempNumber=' +
    QuotedStr(Number) + ' order by Finterid');
  Rows := TClientDataSet.Create(nil);
  Std := TClientDataSet.Create(nil);
  Words := TClientDataSet.Create(nil);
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

  W := CreateOleObject('Word.Application');
  D := W.Documents.Add;
  W.Selection.Style := '标题 1';
  W.Selection.TypeText(Name);
  W.Selection.TypeParagraph;
  W.Selection.Style := '正文';
  Q.Data := db._GetDataBySQL('select FName from zq_Company where FNumber=' + QuotedStr(db.GetParamsToString(1)));
  if Q.RecordCount > 0 then W.Selection.TypeText('企业：' + Trim(Q.FieldByName('FName').AsString) + '    期间：' +
    IntToStr(db.GetParamsToInt(2)) + '年' + IntToStr(db.GetParamsToInt(4)) + '月');
  W.Selection.TypeParagraph;
  while not Parts.Eof do
  begin
    Kind := Trim(Parts.FieldByName('Fanatype').AsString);
    Part := IntToStr(Parts.FieldByName('Finterid').AsInteger);
    W.Selection.Style := '标题 2';
    W.Selection.TypeText(Trim(Parts.FieldByName('FparagraphName').AsString));
    W.Selection.TypeParagraph;
    W.Selection.Style := '正文';
    D.Bookmarks.Add(Trim(Parts.FieldByName('FparagraphName').AsString));
    if Kind = '指标' then
    begin
      Rows.Data := db._GetDataBySQL('select Fname, FFormular, Fword from vx_factBeWrite where FTempNumber=' +
        QuotedStr(Number) + ' and FinterId=' + Part + ' order by Fxh');
      while not Rows.Eof do
      begin
        Value := StrToFloat(db.GetValue(Rows.FieldByName('FFormular').AsString));
        W.Selection.TypeText(StringReplace(Rows.FieldByName('Fword').AsString, '#', Formatted(Value), [rfReplaceAll]));
        W.Selection.TypeParagraph;
        Rows.Next;
      end;
    end
    else if Kind = '表格' then
    begin
      Rows.Data := db._GetDataBySQL('select Frow, Fcol, Fname, FGetType, FFormular from vx_tableData where FTempNumber=' +
        QuotedStr(Number) + ' and FinterId=' + Part + ' order by Frow, Fcol');
      Nrow := 0;
      Ncol := 0;
      while not Rows.Eof do
      begin
        if Rows.FieldByName('Frow').AsInteger > Nrow then Nrow := Rows.FieldByName('Frow').AsInteger;
        if Rows.FieldByName('Fcol').AsInteger > Ncol then Ncol := Rows.FieldByName('Fcol').AsInteger;
        Rows.Next;
      end;
      T := D.Tables.Add(W.Selection.Range, Nrow, Ncol);
      Rows.First;
      while not Rows.Eof do
      begin
        Text := Rows.FieldByName('Fname').AsString;
        if Trim(Rows.FieldByName('FGetType').AsString) = '公式取数' then
          Text := Formatted(StrToFloat(db.GetValue(Rows.FieldByName('FFormular').AsString)));
        T.Cell(Rows.FieldByName('Frow').AsInteger, Rows.FieldByName('Fcol').AsInteger).Range.Text := Text;
        Rows.Next;
      end;
      W.Selection.EndKey(6);
      W.Selection.TypeParagraph;
    end
    else if Kind = '图形' then
    begin
      Rows.Data := db._GetDataBySQL('select * from vx_chartData where FTempNumber=' + QuotedStr(Number) +
        ' and FinterId=' + Part + ' order by Fxh');
      ChartType := '';
      while not Rows.Eof do
      begin
        if (ChartType <> '') and (Trim(Rows.FieldByName('FChartType').AsString) <> ChartType) then DrawChart;
        ChartType := Trim(Rows.FieldByName('FChartType').AsString);
        Cds.Append;
        Cds.FieldByName('FChartType').AsString := ChartType;
        Cds.FieldByName('FlabelVisible').AsInteger := Rows.FieldByName('FlabelVisible').AsInteger;
        Cds.FieldByName('FseriesNo').AsInteger := Rows.FieldByName('FseriesNo').AsInteger;
        Cds.FieldByName('Flabel').AsString := Rows.FieldByName('Flabel').AsString;
        Cds.FieldByName('FxSeriesContent').AsString := Rows.FieldByName('FxSeriesContent').AsString;
        Cds.FieldByName('fResult').AsFloat := StrToFloat(db.GetValue(Rows.FieldByName('FFormular').AsString));
        Cds.FieldByName('Fmark').AsInteger := Rows.FieldByName('Fmark').AsInteger;
        Cds.FieldByName('FmarkType').AsString := Rows.FieldByName('FMarkType').AsString;
        Cds.FieldByName('FxSeriesType').AsString := Rows.FieldByName('FxSeriesType').AsString;
        Cds.FieldByName('Fxh').AsInteger := Rows.FieldByName('Fxh').AsInteger;
        Cds.FieldByName('Fcxh').AsInteger := Rows.FieldByName('Fcxh').AsInteger;
        Cds.Post;
        Rows.Next;
      end;
      DrawChart;
    end
    else if Kind = '知识点' then
    begin
      Rows.Data := db._GetDataBySQL('select Fknowledge from vx_knowledge where FTempNumber=' + QuotedStr(Number) +
        ' and Finterid=' + Part);
      if not Rows.Eof then
      begin
        W.Selection.TypeText(Trim(Rows.FieldByName('Fknowledge').AsString));
        W.Selection.TypeParagraph;
      end;
    end
    else if Kind = '评测' then
    begin
      Rows.Data := db._GetDataBySQL('select FIndexName, FFormular from vx_compareJudge where FTempNumber=' +
        QuotedStr(Number) + ' and Finterid=' + Part + ' order by Fxh');
      while not Rows.Eof do
      begin
        Value := StrToFloat(db.GetValue(Rows.FieldByName('FFormular').AsString));
        Std.Data := db._GetDataBySQL('select * from vx_compareStandard where FTempNumber=' + QuotedStr(Number) +
          ' and FindexName=' + QuotedStr(Trim(Rows.FieldByName('FIndexName').AsString)) + ' order by Fxh');
        Grade := '';
        if not Std.Eof then
        begin
          Dir := 1;
          if Std.FieldByName('Fbad').AsFloat > Std.FieldByName('Fgood').AsFloat then Dir := -1;
          Grade := '差';
          if Value * Dir >= Std.FieldByName('Flater').AsFloat * Dir then Grade := '较差';
          if Value * Dir >= Std.FieldByName('Fcommon').AsFloat * Dir then Grade := '一般';
          if Value * Dir >= Std.FieldByName('Fwell').AsFloat * Dir then Grade := '较好';
          if Value * Dir >= Std.FieldByName('Fgood').AsFloat * Dir then Grade := '好';
        end;
        Words.Data := db._GetDataBySQL('select Fword from vx_JudgeResult where FTempNumber=' + QuotedStr(Number) +
          ' and FindexName=' + QuotedStr(Trim(Rows.FieldByName('FIndexName').AsString)) + ' and Fresult=' +
          QuotedStr(Grade));
        Text := Trim(Rows.FieldByName('FIndexName').AsString) + '：' + Formatted(Value) + '，评价：' + Grade + '。';
        if not Words.Eof then Text := Text + Trim(Words.FieldByName('Fword').AsString);
        W.Selection.TypeText(Text);
        W.Selection.TypeParagraph;
        Rows.Next;
      end;
    end;
    Parts.Next;
  end;
  D.SaveAs(Folder + '\' + Number + '.doc');
  D.Close;
  W.Quit;
end.
