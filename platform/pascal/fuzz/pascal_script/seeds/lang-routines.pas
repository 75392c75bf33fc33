program routines;
{ Procedures and functions: value, var, const and default parameters, nested routines,
  forward declarations, Result and the function name, Exit with a value, recursion. }
uses SysUtils;
var
  a, b: Integer;
  s: string;

function Add(x, y: Integer): Integer;
begin
  Result := x + y;
end;

function Twice(x: Integer): Integer;
begin
  Twice := x * 2;
end;

procedure Swap(var x, y: Integer);
var t: Integer;
begin
  t := x;
  x := y;
  y := t;
end;

procedure Append(var text: string; const part: string; times: Integer = 1);
var k: Integer;
begin
  for k := 1 to times do text := text + part;
end;

function Describe(n: Integer; const prefix: string = 'n='): string;
begin
  Result := prefix + IntToStr(n);
end;

function Sign(x: Integer): Integer;
begin
  if x < 0 then Exit(-1);
  if x = 0 then Exit(0);
  Result := 1;
end;

function IsEven(n: Integer): Boolean; forward;

function IsOdd(n: Integer): Boolean;
begin
  if n = 0 then Result := False else Result := IsEven(n - 1);
end;

function IsEven(n: Integer): Boolean;
begin
  if n = 0 then Result := True else Result := IsOdd(n - 1);
end;

function SumTo(n: Integer): Integer;
var acc: Integer;

  procedure AddUp(k: Integer);
  begin
    acc := acc + k;
    if k > 1 then AddUp(k - 1);
  end;

begin
  acc := 0;
  AddUp(n);
  Result := acc;
end;

function Outer(x: Integer): Integer;
var base: Integer;

  function Inner(y: Integer): Integer;

    function Deepest: Integer;
    begin
      Deepest := base * 100;
    end;

  begin
    Inner := Deepest + y;
  end;

begin
  base := x;
  Outer := Inner(x + 1);
end;

function Fact(n: Integer): Int64;
begin
  if n <= 1 then Fact := 1 else Fact := n * Fact(n - 1);
end;

procedure NoArgs;
begin
  WriteLn('no args called');
end;

function Counter(var c: Integer): Integer;
begin
  Inc(c);
  Result := c;
end;

begin
  WriteLn(Add(2, 3), ' ', Twice(21));
  a := 1; b := 2;
  Swap(a, b);
  WriteLn(a, ' ', b);
  s := 'x';
  Append(s, 'ab');
  Append(s, '-', 3);
  WriteLn(s);
  WriteLn(Describe(5), ' ', Describe(6, '#'));
  WriteLn(Sign(-5), ' ', Sign(0), ' ', Sign(9));
  WriteLn(IsEven(10), ' ', IsOdd(7), ' ', IsEven(3));
  WriteLn(SumTo(10));
  WriteLn(Outer(3));
  WriteLn(Fact(20));
  NoArgs;
  NoArgs();
  a := 0;
  WriteLn(Counter(a) + Counter(a), ' ', a);
end.
