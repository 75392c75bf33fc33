program intvars;
{ Integer variables in every place: var arguments (also array items), nested routines reading
  the enclosing routine's locals, for counters, wide results, enumerations as array indexes. }
uses SysUtils;
type
  TKind = (kA, kB, kC, kD);
  TPt = record X, Y: Integer; end;
const
  Names: array[TKind] of string = ('a', 'b', 'c', 'd');
var
  g: Integer;
  k: TKind;
  total: Int64;

procedure Bump(var n: Integer; by: Integer);
begin
  n := n + by;
end;

function Outer(n: Integer): Integer;
var acc: Integer;
  procedure Inner(m: Integer);
  var j: Integer;
  begin
    for j := 1 to m do acc := acc + j * n;
  end;
begin
  acc := 0;
  Inner(3);
  Result := acc;
end;

procedure MovePt(var p: TPt);
begin
  with p do
  begin
    X := X + 1;
    Y := Y * 2;
  end;
end;

function Sum3(const a: array of Int64): Int64;
var x: Int64;
begin
  Result := 0;
  for x in a do Result := Result + x;
end;

var
  p: TPt;
  i: Integer;
  arr: array[1..3] of Integer;
begin
  g := 10;
  Bump(g, 5);
  Inc(g);
  Dec(g, 2);
  WriteLn(g, ' ', Outer(2));
  for k := Low(TKind) to High(TKind) do Write(Names[k]);
  WriteLn;
  k := kB;
  Inc(k);
  WriteLn(Names[k], ' ', Ord(k), ' ', Names[Succ(k)]);
  p.X := 1;
  p.Y := 3;
  MovePt(p);
  MovePt(p);
  WriteLn(p.X, ' ', p.Y);
  for i := 1 to 3 do arr[i] := i * i;
  Bump(arr[2], 100);
  WriteLn(arr[1], ' ', arr[2], ' ', arr[3]);
  total := 0;
  for i := 1 to 100000 do total := total + i * i;
  WriteLn(total, ' ', Sum3([1, 2, 3]));
  i := MaxInt;
  WriteLn(i + 1, ' ', i * 2);
  try
    i := 0;
    g := 5 div i;
  except
    on E: EDivByZero do WriteLn('div: ', E.Message);
  end;
  case k of
    kA..kB: WriteLn('low');
    kC, kD: WriteLn('high');
  end;
end.
