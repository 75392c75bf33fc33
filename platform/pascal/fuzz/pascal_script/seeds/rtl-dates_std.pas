program dates_std;
{ Date arithmetic across month ends and leap years, with the routines Free Pascal has. }
uses SysUtils, DateUtils;
var
  d: TDateTime;
  y, m, dd: Word;
  h, n, s, ms: Word;
  i: Integer;
begin
  d := EncodeDate(2024, 1, 31);
  for i := 1 to 13 do
  begin
    DecodeDate(IncMonth(d, i), y, m, dd);
    Write(y, '-', m, '-', dd, ' ');
  end;
  WriteLn;
  DecodeDate(IncMonth(EncodeDate(2024, 3, 31), -1), y, m, dd);
  WriteLn('back from March 31: ', y, '-', m, '-', dd);
  DecodeDate(IncMonth(EncodeDate(2024, 2, 29), 12), y, m, dd);
  WriteLn('leap day plus a year: ', y, '-', m, '-', dd);
  WriteLn(DaysBetween(EncodeDate(2024, 3, 1), EncodeDate(2024, 2, 1)), ' ',
    DaysBetween(EncodeDate(2023, 3, 1), EncodeDate(2023, 2, 1)), ' ',
    DaysBetween(EncodeDate(2000, 1, 1), EncodeDate(2024, 1, 1)));
  WriteLn(IsLeapYear(1900), IsLeapYear(2000), IsLeapYear(2024), IsLeapYear(2023));
  WriteLn(DaysInAMonth(2024, 2), ' ', DaysInAMonth(2023, 2), ' ', DaysInAMonth(2024, 12));
  d := EncodeDate(2023, 12, 31) + 1;
  WriteLn(YearOf(d), ' ', MonthOf(d), ' ', DayOf(d));
  WriteLn(DayOfWeek(EncodeDate(2024, 6, 2)), ' ', DayOfWeek(EncodeDate(1899, 12, 30)));
  WriteLn(FormatDateTime('yyyy-mm-dd', EncodeDate(2024, 2, 29)));
  WriteLn(FormatDateTime('yyyy"年"m"月"d"日"', EncodeDate(2024, 7, 5)));
  WriteLn(FormatDateTime('dd.mm.yy hh:nn:ss', EncodeDate(2009, 11, 3) + EncodeTime(14, 5, 9, 0)));
  WriteLn(FormatDateTime('h:n:s', EncodeTime(7, 8, 9, 0)));
  DecodeTime(EncodeTime(23, 59, 58, 500), h, n, s, ms);
  WriteLn(h, ':', n, ':', s, '.', ms);
  d := EncodeDate(2024, 2, 28) + EncodeTime(12, 0, 0, 0);
  WriteLn(FormatDateTime('yyyy-mm-dd hh:nn', d + 1), ' ', FormatDateTime('yyyy-mm-dd hh:nn', d + 1.5));
  WriteLn(Trunc(EncodeDate(2024, 1, 1)), ' ', Trunc(EncodeDate(1899, 12, 30)));
end.
