var list: TStringList; i: Integer;
begin
  list := TStringList.Create;
  for i := 1 to 100000 do list.Add('item' + IntToStr((i * 7919) mod 100003));
  list.Sort;
  WriteLn(list.Count, ' ', list[0], ' ', list[list.Count - 1]);
end.
