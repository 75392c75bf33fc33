program multiarrays;
uses SysUtils;
{ Multi-dimensional static arrays, open array parameters, Low/High/Length on them, typed
  constants and constant arrays of numbers, texts and records. }
type
  TMatrix = array[1..3, 0..2] of Integer;
  TPair = record
    Name: string;
    Rate: Double;
  end;
const
  Primes: array[0..4] of Integer = (2, 3, 5, 7, 11);
  Names: array[1..3] of string = ('one', 'two', 'three');
  Grid: array[0..1, 0..2] of Integer = ((1, 2, 3), (4, 5, 6));
  Origin: TPair = (Name: 'base'; Rate: 1.5);
  Rates: array[0..1] of TPair = ((Name: 'low'; Rate: 0.5), (Name: 'high'; Rate: 2.5));
  Limit: Integer = 10;
var
  m: TMatrix;
  cube: array[0..1, 0..1, 0..1] of Integer;
  i, j, k: Integer;
  dyn: array of Integer;

function Sum(const a: array of Integer): Integer;
var i: Integer;
begin
  Result := 0;
  for i := Low(a) to High(a) do Result := Result + a[i];
end;

function Describe(a: array of Integer): string;
begin
  Result := IntToStr(Low(a)) + '..' + IntToStr(High(a)) + ' n=' + IntToStr(Length(a));
end;

procedure Fill(var a: array of Integer; v: Integer);
var i: Integer;
begin
  for i := 0 to High(a) do a[i] := v + i;
end;

function Total(const m: TMatrix): Integer;
var i, j: Integer;
begin
  Result := 0;
  for i := 1 to 3 do
    for j := 0 to 2 do Result := Result + m[i, j];
end;

begin
  for i := 1 to 3 do
    for j := 0 to 2 do m[i, j] := i * 10 + j;
  WriteLn(m[2, 1], ' ', m[3][2], ' ', Total(m), ' ', Low(m), ' ', High(m), ' ', Length(m));
  WriteLn(Low(m[1]), ' ', High(m[1]), ' ', Length(m[1]));
  for i := 0 to 1 do
    for j := 0 to 1 do
      for k := 0 to 1 do cube[i, j, k] := i * 4 + j * 2 + k;
  WriteLn(cube[1, 0, 1], ' ', cube[1][1][1]);
  WriteLn(Sum(Primes), ' ', Sum([1, 2, 3]), ' ', Describe(Primes), ' ', Describe([7, 8]));
  SetLength(dyn, 4);
  Fill(dyn, 100);
  WriteLn(Sum(dyn), ' ', Describe(dyn), ' ', dyn[3]);
  WriteLn(Names[2], ' ', Length(Names), ' ', Grid[1, 2], ' ', Grid[0][1]);
  WriteLn(Origin.Name, ' ', Origin.Rate:0:2, ' ', Rates[1].Name, ' ', Rates[0].Rate:0:2, ' ', Limit);
  Limit := Limit + 1;
  WriteLn(Limit);
end.
