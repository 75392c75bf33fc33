program sets;
{ Membership tests against set constants with ranges. }
var
  i, count: Integer;
  c: Char;
  s: string;
begin
  count := 0;
  for i := 0 to 20 do
    if i in [1, 3..5, 10, 15..17] then Inc(count);
  WriteLn('members ', count);
  WriteLn(4 in [1..3], ' ', 3 in [1..3], ' ', 0 in []);
  s := 'Hello World 42';
  count := 0;
  for i := 1 to Length(s) do
  begin
    c := s[i];
    if c in ['a'..'z', 'A'..'Z'] then Inc(count);
  end;
  WriteLn('letters ', count);
  count := 0;
  for i := 1 to Length(s) do
    if s[i] in ['0'..'9'] then Inc(count);
  WriteLn('digits ', count);
  if not (7 in [1, 2, 3]) then WriteLn('7 is not in');
end.
