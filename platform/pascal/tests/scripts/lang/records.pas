program records;
uses SysUtils;
{ Records: nested records and arrays as fields, value semantics on assignment and for value
  parameters, var record parameters, arrays of records, functions returning records, with. }
type
  TPoint = record
    X, Y: Integer;
  end;
  TLine = record
    A, B: TPoint;
    Name: string;
    Marks: array[1..3] of Double;
  end;
  TAccount = record
    Code: string;
    Balance: Currency;
    Active: Boolean;
  end;
var
  p, q: TPoint;
  l, m: TLine;
  accts: array[1..3] of TAccount;
  i: Integer;
  sum: Currency;

procedure Shift(var pt: TPoint; dx: Integer);
begin
  pt.X := pt.X + dx;
end;

procedure TryShift(pt: TPoint);
begin
  pt.X := 1000;
  WriteLn('inside ', pt.X);
end;

function MakePoint(x, y: Integer): TPoint;
begin
  Result.X := x;
  Result.Y := y;
end;

function Len2(const a, b: TPoint): Integer;
begin
  Result := Sqr(a.X - b.X) + Sqr(a.Y - b.Y);
end;

begin
  WriteLn(p.X, ' ', p.Y, ' [', l.Name, '] ', l.Marks[2]:0:1);
  p.X := 3;
  p.Y := 4;
  q := p;
  q.X := 10;
  WriteLn(p.X, ' ', q.X);
  Shift(p, 5);
  WriteLn(p.X);
  TryShift(p);
  WriteLn(p.X);
  q := MakePoint(1, 2);
  WriteLn(q.X, ',', q.Y, ' ', Len2(p, q), ' ', MakePoint(7, 8).Y);
  l.A := p;
  l.B := MakePoint(0, 0);
  l.Name := 'diag';
  l.Marks[1] := 1.5;
  l.A.Y := 40;
  m := l;
  m.A.X := -1;
  m.Marks[1] := 9;
  WriteLn(l.A.X, ' ', l.A.Y, ' ', m.A.X, ' ', l.Marks[1]:0:1, ' ', m.Marks[1]:0:1, ' ', m.Name);
  with l do
  begin
    Name := Name + '!';
    B.X := 5;
    Marks[3] := 2.25;
  end;
  with l.B do Y := X * 2;
  WriteLn(l.Name, ' ', l.B.X, ' ', l.B.Y, ' ', l.Marks[3]:0:2);
  for i := 1 to 3 do
  begin
    accts[i].Code := 'A' + IntToStr(i);
    accts[i].Balance := i * 100.25;
    accts[i].Active := Odd(i);
  end;
  sum := 0;
  for i := Low(accts) to High(accts) do
    with accts[i] do
      if Active then sum := sum + Balance;
  WriteLn(sum:0:2, ' ', accts[2].Code, ' ', accts[2].Active);
  Shift(l.A, 1);
  WriteLn(l.A.X);
end.
