program forin;
{ for..in over static and dynamic arrays, strings and sets. }
type
  TColor = (cRed, cGreen, cBlue);
var
  a: array[1..4] of Integer = (4, 3, 2, 1);
  d: array of string;
  n, total: Integer;
  c: Char;
  s: string;
  colors: set of TColor;
  col: TColor;
  digits: set of 0..9;
begin
  total := 0;
  for n in a do total := total * 10 + n;
  WriteLn(total);
  SetLength(d, 3);
  d[0] := 'x';
  d[1] := 'y';
  d[2] := 'z';
  s := '';
  for s in d do Write(s, ';');
  WriteLn;
  n := 0;
  for c in 'hello' do
    if c = 'l' then Inc(n);
  WriteLn(n);
  colors := [cBlue, cRed];
  for col in colors do Write(Ord(col), ' ');
  WriteLn;
  digits := [9, 2, 5];
  for n in digits do Write(n);
  WriteLn;
  for n in a do
  begin
    if n = 2 then Break;
    Write(n);
  end;
  WriteLn;
end.
