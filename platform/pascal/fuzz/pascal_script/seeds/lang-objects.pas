{ Objects: constructors, methods and properties, indexed and default properties, calls
  without parentheses, with on objects, is/as, nil, and variables used without declaration. }
var
  list: TStringList;
  i: Integer;

function Joined(l: TStringList): string;
var k: Integer;
begin
  Result := '';
  for k := 0 to l.Count - 1 do
  begin
    if k > 0 then Result := Result + ',';
    Result := Result + l[k];
  end;
end;

begin
  list := TStringList.Create;
  list.Add('pear');
  list.Add('apple');
  list.Add('fig');
  WriteLn(list.Count, ' ', list.Strings[1], ' ', list[2]);
  list[0] := 'quince';
  list.Strings[2] := 'date';
  WriteLn(Joined(list));
  with list do
  begin
    Sort;
    WriteLn(Count, ' ', Strings[0], ' ', IndexOf('quince'));
    Add('zucchini');
  end;
  WriteLn(Joined(list));
  WriteLn(list is TStringList, ' ', list is TStrings, ' ', list.ClassName);
  undeclared := list.Count * 10;
  WriteLn(undeclared);
  total := 0;
  for i := 0 to list.Count - 1 do total := total + Length(list[i]);
  WriteLn('letters ', total);
  list.Free;
  list := nil;
  WriteLn(Assigned(list), ' ', list = nil);
  try
    list.Add('x');
  except
    on E: Exception do WriteLn(E.ClassName, ': ', E.Message);
  end;
  other := TStringList.Create;
  other.Values['name'] := 'value';
  other.Values['k'] := 'v';
  WriteLn(other.Text = 'name=value'#13#10'k=v'#13#10, ' ', other.Values['k'], ' ', other.Names[0]);
  with other do
    for i := 0 to Count - 1 do WriteLn(Names[i], ' -> ', Values[Names[i]]);
end.
