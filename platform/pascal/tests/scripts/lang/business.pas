program business;
{ A rule script as users write them: a table of rate records, an enumeration of levels with
  an array over it, for..in over records, Exit from inside a loop. }
uses SysUtils;
type
  TRate = record
    Code: string;
    Rate: Double;
  end;
  TLevel = (lvLow, lvMid, lvHigh);
const
  Rates: array[1..3] of TRate = ((Code: 'VAT'; Rate: 0.13), (Code: 'CIT'; Rate: 0.25), (Code: 'PIT'; Rate: 0.2));
  LevelNames: array[TLevel] of string = ('low', 'mid', 'high');

function FindRate(const code: string): Double;
var r: TRate;
begin
  Result := 0;
  for r in Rates do
    if SameText(r.Code, code) then
    begin
      Result := r.Rate;
      Exit;
    end;
end;

function LevelOf(amount: Double): TLevel;
begin
  if amount < 1000 then Result := lvLow
  else if amount < 10000 then Result := lvMid
  else Result := lvHigh;
end;

var
  amounts: array of Double;
  i: Integer;
  tax: Double;
  counts: array[TLevel] of Integer;
  lv: TLevel;
begin
  SetLength(amounts, 4);
  amounts[0] := 500; amounts[1] := 2500.5; amounts[2] := 12000; amounts[3] := 999.99;
  tax := 0;
  for i := Low(amounts) to High(amounts) do
  begin
    tax := tax + amounts[i] * FindRate('vat');
    Inc(counts[LevelOf(amounts[i])]);
  end;
  WriteLn(Format('%.2f', [tax]));
  for lv := Low(TLevel) to High(TLevel) do
    WriteLn(LevelNames[lv], ': ', counts[lv]);
  case LevelOf(5000) of
    lvLow: WriteLn('L');
    lvMid, lvHigh: WriteLn('M+');
  end;
  WriteLn(FindRate('xyz'):0:2, ' ', FindRate('CIT'):0:2);
end.
