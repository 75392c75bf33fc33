var i: Integer; sum: Int64;
begin
  sum := 0;
  for i := 1 to 10000000 do sum := sum + i;
  WriteLn(sum);
end.
