function Add(a, b: Integer): Integer;
begin
  Result := a + b;
end;
var i, acc: Integer;
begin
  acc := 0;
  for i := 1 to 1000000 do acc := Add(acc, i) mod 1000007;
  WriteLn(acc);
end.
