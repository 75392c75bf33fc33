{ TClientDataSet: built in the script, filled, navigated, filtered, located, indexed, edited
  with a change log, and turned into a data packet. }
var
  cds: TClientDataSet;
  i: Integer;
  total: Double;
begin
  cds := TClientDataSet.Create(nil);
  cds.FieldDefs.Add('FCode', ftString, 10);
  cds.FieldDefs.Add('FName', ftString, 40);
  cds.FieldDefs.Add('FAmount', ftFloat);
  cds.FieldDefs.Add('FQty', ftInteger);
  cds.FieldDefs.Add('FDate', ftDateTime);
  cds.FieldDefs.Add('FDone', ftBoolean);
  cds.CreateDataSet;
  WriteLn(cds.Active, ' ', cds.FieldCount, ' ', cds.RecordCount, ' ', cds.Eof, ' ', cds.Bof);
  for i := 1 to 6 do
  begin
    cds.Append;
    cds.FieldByName('FCode').AsString := Format('%.3d', [i]);
    cds.FieldByName('FName').AsString := '公司' + IntToStr(i);
    cds.FieldByName('FAmount').AsFloat := i * 100.5;
    cds.FieldByName('FQty').AsInteger := 10 - i;
    cds.FieldByName('FDate').AsDateTime := EncodeDate(2024, i, 28);
    cds.FieldByName('FDone').AsBoolean := Odd(i);
    cds.Post;
  end;
  cds.AppendRecord(['007', '其他', 0.5, Null, Null, False]);
  WriteLn(cds.RecordCount, ' ', cds.ChangeCount, ' ', cds.State = dsBrowse);
  total := 0;
  cds.First;
  while not cds.Eof do
  begin
    total := total + cds.FieldByName('FAmount').AsFloat;
    cds.Next;
  end;
  WriteLn('total ', total:0:2, ' ', cds.Eof);
  cds.Last;
  WriteLn('last ', cds.Fields[0].AsString, ' ', cds.FieldByName('FQty').IsNull, ' [', cds.FieldByName('FQty').AsString, '] ',
    cds.FieldByName('FQty').AsInteger);
  cds.Prior;
  WriteLn('prior ', cds['FCode'], ' ', cds.FieldValues['FName'], ' ', cds.RecNo);
  cds.Filter := 'FAmount > 300 and FDone = True';
  cds.Filtered := True;
  cds.First;
  Write('filtered ', cds.RecordCount, ':');
  while not cds.Eof do
  begin
    Write(' ', cds.FieldByName('FCode').AsString);
    cds.Next;
  end;
  WriteLn;
  cds.Filtered := False;
  WriteLn(cds.Locate('FCode', '004', []), ' ', cds.FieldByName('FName').AsString);
  WriteLn(cds.Locate('FName', '公司', [loPartialKey]), ' ', cds.FieldByName('FCode').AsString);
  WriteLn(cds.Locate('FCode;FQty', VarArrayOf(['002', 8]), []), ' ', cds.Locate('FCode', 'zzz', []));
  cds.Locate('FCode', '003', []);
  cds.Edit;
  cds.FieldByName('FAmount').AsFloat := 1;
  cds.FieldByName('FName').Value := '改名';
  cds.Post;
  cds.IndexFieldNames := 'FAmount';
  cds.First;
  WriteLn('smallest ', cds.FieldByName('FCode').AsString, ' ', cds.FieldByName('FName').AsString);
  cds.IndexFieldNames := '';
  cds.Locate('FCode', '006', []);
  cds.Delete;
  WriteLn(cds.RecordCount, ' ', cds.ChangeCount);
  cds.MergeChangeLog;
  WriteLn('merged ', cds.ChangeCount);
  cds.First;
  cds.Edit;
  cds.FieldByName('FQty').AsInteger := 99;
  cds.Cancel;
  WriteLn('cancelled ', cds.FieldByName('FQty').AsInteger, ' ', cds.ChangeCount);
  cds.Edit;
  cds.FieldByName('FQty').AsInteger := 99;
  cds.Post;
  WriteLn('delta ', VarType(cds.Delta) = varArray + varByte, ' ', cds.ChangeCount);
  WriteLn(cds.FieldByName('FDate').AsDateTime = EncodeDate(2024, 1, 28), ' ', cds.Fields.Count, ' ',
    cds.FieldDefs.Count, ' ', cds.FieldDefs[1].Name, ' ', cds.Fields[2].FieldName, ' ', cds.Fields[1].DataType = ftString);
  try
    cds.FieldByName('Nope').AsString := 'x';
  except
    on E: EDatabaseError do WriteLn('EDatabaseError: ', E.Message);
  end;
  try
    cds.FieldByName('FQty').AsString := 'abc';
  except
    on E: Exception do WriteLn(E.ClassName);
  end;
  Params := cds.Data;
  cds.EmptyDataSet;
  WriteLn('empty ', cds.RecordCount, ' ', cds.IsEmpty);
  cds.Data := Params;
  WriteLn('reloaded ', cds.RecordCount);
  cds.First;
  cds.Next;
  cds.Insert;
  cds.FieldByName('FCode').AsString := '1.5';
  cds.Post;
  cds.First;
  Write('order:');
  while not cds.Eof do
  begin
    Write(' ', cds.FieldByName('FCode').AsString);
    cds.Next;
  end;
  WriteLn;
  cds.Last;
  while not cds.Bof do cds.Prior;
  WriteLn('bof at ', cds.FieldByName('FCode').AsString, ' ', cds.RecNo);
  cds.Close;
  WriteLn(cds.Active);
  cds.Open;
  WriteLn(cds.Active, ' ', cds.RecordCount);
  cds.Active := False;
  try
    cds.Next;
  except
    on E: EDatabaseError do WriteLn('closed: ', E.ClassName);
  end;
end.
