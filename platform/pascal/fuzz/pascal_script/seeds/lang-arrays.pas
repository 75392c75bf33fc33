program arrays;
{ Static arrays with bounds, multi-dimensional arrays, dynamic arrays and array constants. }
uses SysUtils;
type
  TRow = array[1..5] of Integer;
  TGrid = array[0..2, 0..2] of Integer;
var
  r: TRow;
  g: TGrid;
  d: array of string;
  nums: array of Integer;
  words: array[0..2] of string;
  i, j, sum: Integer;

const
  Primes: array[0..4] of Integer = (2, 3, 5, 7, 11);

procedure Fill(var a: TRow; v: Integer);
var k: Integer;
begin
  for k := Low(a) to High(a) do a[k] := v * k;
end;

function Total(const a: TRow): Integer;
var k: Integer;
begin
  Result := 0;
  for k := 1 to 5 do Result := Result + a[k];
end;

begin
  for i := 1 to 5 do r[i] := i * i;
  WriteLn(r[1], ' ', r[5], ' ', Low(r), ' ', High(r), ' ', Length(r));
  Fill(r, 3);
  WriteLn(r[2], ' ', Total(r));
  for i := 0 to 2 do
    for j := 0 to 2 do
      g[i, j] := i * 3 + j;
  WriteLn(g[1, 2], ' ', g[2][0]);
  sum := 0;
  for i := 0 to 4 do sum := sum + Primes[i];
  WriteLn('primes ', sum);
  SetLength(d, 3);
  d[0] := 'a';
  d[1] := 'b';
  d[2] := 'c';
  WriteLn(Length(d), ' ', d[0] + d[1] + d[2], ' ', High(d));
  SetLength(d, 5);
  d[4] := 'e';
  WriteLn(Length(d), ' ', d[2], d[4], ' [', d[3], ']');
  words[0] := 'x';
  words[2] := 'z';
  WriteLn(words[0], '[', words[1], ']', words[2]);
  SetLength(nums, 2);
  nums[1] := 7;
  SetLength(nums, 4);
  WriteLn(nums[0], ' ', nums[1], ' ', nums[3], ' ', nums[2] + nums[1]);
  r[3] := r[3] + 100;
  Inc(r[4]);
  WriteLn(r[3], ' ', r[4]);
end.
