{ SysUtils behaviour as Delphi defines it where Free Pascal differs: conversion messages,
  %e, date texts, Exception.CreateFmt, Abort, Windows constants. }
var
  d: TDateTime;
  s: string;
  i, r, lo, hi: Integer;
  f: Double;
  inRange: Boolean;
begin
  Randomize;
  lo := 100;
  hi := -1;
  inRange := True;
  for i := 1 to 2000 do
  begin
    r := Random(10);
    if r < lo then lo := r;
    if r > hi then hi := r;
    f := Random;
    if (f < 0) or (f >= 1) then inRange := False;
  end;
  WriteLn('Random(10) covers ', lo, '..', hi, ', Random in [0, 1): ', inRange, ', Random(0) = ', Random(0));
  WriteLn('Time < 1: ', Time < 1, ', Date is whole: ', Frac(Date) = 0, ', Now - Date < 1: ', Now - Date < 1);
  try StrToInt('12x'); except on E: EConvertError do WriteLn(E.Message); end;
  try StrToFloat('1,5x'); except on E: EConvertError do WriteLn(E.Message); end;
  try StrToDate('2024-02-30'); except on E: EConvertError do WriteLn(E.Message); end;
  try EncodeDate(2023, 2, 29); except on E: EConvertError do WriteLn(E.Message); end;
  try Format('%d', ['abc']); except on E: EConvertError do WriteLn(E.Message); end;
  try Format('%d %d', [1]); except on E: EConvertError do WriteLn(E.Message); end;
  try Abort; except on E: EAbort do WriteLn('EAbort ', E.Message); end;
  try raise EConvertError.CreateFmt('%s has %d items', ['list', 3]); except on E: Exception do WriteLn(E.Message); end;
  WriteLn(Format('%e|%e', [12345.678, -0.5]));
  WriteLn(Format('%s %s %s', [True, 2.5, Null]));
  d := EncodeDate(2024, 3, 9) + EncodeTime(8, 7, 6, 5);
  WriteLn(DateToStr(d), ' ', TimeToStr(d), ' ', DateTimeToStr(d), ' ', DateTimeToStr(EncodeDate(2024, 3, 9)));
  WriteLn(FormatDateTime('dddd, mmmm d, yyyy', d), ' | ', FormatDateTime('ddd mmm', d), ' | ',
    FormatDateTime('hh:nn:ss.zzz am/pm', d), ' | ', FormatDateTime('c', d));
  d := StrToDate('2024-12-25');
  WriteLn(YearOf(d), MonthOf(d), DayOf(d), ' ', DateToStr(StrToDate('2024/1/5')), ' ', DateToStr(StrToDateTime('2024-01-05 10:30:00')));
  WriteLn(DateToStr(IncDay(EncodeDate(2024, 2, 28), 2)), ' ', DateToStr(IncYear(EncodeDate(2024, 2, 29), 1)), ' ',
    DateToStr(IncMonth(EncodeDate(2024, 8, 31), 1)), ' ', DateToStr(IncMonth(EncodeDate(2024, 1, 15), -13)));
  WriteLn(DateToStr(StartOfTheMonth(EncodeDate(2024, 2, 17))), ' ', DateToStr(EndOfTheMonth(EncodeDate(2024, 2, 17))), ' ',
    DaysInMonth(EncodeDate(2023, 2, 1)), ' ', DayOfTheWeek(EncodeDate(2024, 6, 2)));
  WriteLn(DaysBetween(EncodeDate(2024, 1, 1) + 0.75, EncodeDate(2024, 1, 3)), ' ', YearOf(Now) >= 2024, ' ', Date <= Now);
  WriteLn(ExtractFileName('C:\data\report.doc'), ' ', ExtractFilePath('C:\data\report.doc'), ' ', ExtractFileExt('a.b\c'));
  WriteLn(StringOfChar('-', 3), ' ', AnsiSameText('Ab', 'aB'), ' ', MB_OK, ' ', MB_YESNO, ' ', MB_ICONQUESTION, ' ', IDYES, ' ', IDNO);
  WriteLn(FloatToStrF(1234.5678, ffFixed, 15, 2), ' ', FloatToStrF(1234.5678, ffNumber, 15, 1), ' ', CurrToStr(12.5));
  s := 'x';
  WriteLn(StrToBool('true'), ' ', StrToBool('0'), ' ', BoolToStr(True), ' ', IsValidIdent('a_1'), IsValidIdent('1a'));
end.
