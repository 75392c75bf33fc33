{ TStringList and TList: editing, sorting Chinese and ASCII text, text forms, names and
  values, duplicates, files. }
var
  l, m: TStringList;
  t: TList;
  i, idx: Integer;
  path: string;
  item: Variant;

procedure Show(const title: string; list: TStringList);
var k: Integer;
    s: string;
begin
  s := '';
  for k := 0 to list.Count - 1 do
  begin
    if k > 0 then s := s + ' ';
    s := s + list[k];
  end;
  WriteLn(title, ': ', s);
end;

begin
  l := TStringList.Create;
  l.Add('张三');
  l.Add('apple');
  l.Add('李四');
  l.Add('Banana');
  l.Add('王五');
  l.Add('阿姨');
  l.Add('zebra');
  l.Add('Apple');
  l.Sort;
  Show('sorted', l);
  l.CaseSensitive := True;
  l.Sort;
  Show('case-sensitive', l);
  l.Clear;
  l.Sorted := True;
  l.Duplicates := dupIgnore;
  l.Add('b');
  l.Add('a');
  l.Add('c');
  l.Add('b');
  Show('sorted ignore', l);
  WriteLn(l.IndexOf('c'), ' ', l.IndexOf('zz'), ' ', l.Find('b', idx), ' ', idx);
  l.Duplicates := dupError;
  try
    l.Add('a');
  except
    on E: EStringListError do WriteLn('dupError: ', E.Message);
  end;
  try
    l.Insert(0, 'x');
  except
    on E: Exception do WriteLn(E.ClassName, ': ', E.Message);
  end;
  l.Sorted := False;
  l.Insert(0, 'first');
  l.Delete(1);
  l.Exchange(0, 2);
  Show('edited', l);

  m := TStringList.Create;
  m.CommaText := 'one,"two words",three, four ,"say ""hi"""';
  WriteLn(m.Count, ' [', m[1], '] [', m[3], '] [', m[4], ']');
  WriteLn(m.CommaText);
  m.Clear;
  m.Delimiter := ';';
  m.StrictDelimiter := True;
  m.DelimitedText := 'a b;c;;d';
  WriteLn(m.Count, ' [', m[0], '] [', m[2], ']');
  m.Text := 'k1=v1'#13#10'k2=v2'#10'k3=';
  WriteLn(m.Count, ' ', m.Names[1], ' ', m.Values['k2'], ' [', m.Values['k3'], '] [', m.Values['none'], ']');
  m.Values['k1'] := 'changed';
  m.Values['k9'] := 'new';
  m.Values['k2'] := '';
  WriteLn(m.CommaText, ' ', m.IndexOfName('k9'), ' ', m.ValueFromIndex[0]);

  path := GetEnvironmentVariable('FISCANA_TEST_TMP');
  if path = '' then path := '/tmp';
  path := IncludeTrailingPathDelimiter(path) + 'pascal_classes.txt';
  l.Clear;
  l.Add('第一行');
  l.Add('second');
  l.SaveToFile(path);
  m.Clear;
  m.LoadFromFile(path);
  WriteLn(m.Count, ' ', m[0], ' ', m[1], ' ', FileExists(path));
  DeleteFile(path);
  try
    m.LoadFromFile(path);
  except
    on E: EFOpenError do WriteLn('EFOpenError');
  end;
  try
    WriteLn(m[5]);
  except
    on E: EStringListError do WriteLn(E.Message);
  end;

  t := TList.Create;
  t.Add(10);
  t.Add('x');
  t.Add(l);
  t.Insert(0, 5);
  WriteLn(t.Count, ' ', t[0], ' ', t.Items[2], ' ', t.IndexOf('x'), ' ', t.Last = l);
  t.Delete(0);
  t.Remove(10);
  WriteLn(t.Count, ' ', t.First);
  path := '';
  for item in m do path := path + item + ';';
  WriteLn('for..in: ', path);
  l.Free;
  m.Free;
  t.Free;
end.
