{ Creates the period-expression object by its ProgID and prints period texts. }
program PeriodText;

var
  Periods: Variant;
begin
  Periods := CreateOleObject('Pellow.CoExpTrans');
  Periods.CurrentYear := 2006;
  Periods.CurrentMonth := 2;
  Periods.CurrentSeason := 1;
  Periods.CurrentDataType := 0;
  WriteLn(Periods.GetValueMonth('月份_3'));
  WriteLn(Periods.TimeRepl('<time> / <time_1>'));
  Periods.CurrentDataType := 1;
  WriteLn(Periods.TimeRepl('<time_1>'));
end.
