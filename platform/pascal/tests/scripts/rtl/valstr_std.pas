program valstr_std;
{ Val and Str, Concat, Hi, Lo, Swap, FormatDateTime with the usual specifiers, and the
  SysUtils texts routines that standard Pascal and Delphi share. }
uses SysUtils;
var
  i, code: Integer;
  d: Double;
  big: Int64;
  s: string;
  t: TDateTime;
begin
  i := 5; Val('123', i, code); WriteLn(i, ' ', code);
  i := 5; Val('12x', i, code); WriteLn(i, ' ', code);
  i := 5; Val('', i, code); WriteLn(i, ' ', code);
  i := 5; Val(' 42', i, code); WriteLn(i, ' ', code);
  i := 5; Val('42 ', i, code); WriteLn(i, ' ', code);
  i := 5; Val('$1F', i, code); WriteLn(i, ' ', code);
  i := 5; Val('-7', i, code); WriteLn(i, ' ', code);
  d := 1; Val('3.25', d, code); WriteLn(d:0:3, ' ', code);
  d := 1; Val('-1e3', d, code); WriteLn(d:0:3, ' ', code);
  d := 1; Val('2.5.1', d, code); WriteLn(d:0:3, ' ', code);
  d := 1; Val('abc', d, code); WriteLn(d:0:3, ' ', code);
  big := 1; Val('9000000000', big, code); WriteLn(big, ' ', code);
  Str(42, s); WriteLn('[', s, ']');
  Str(42:6, s); WriteLn('[', s, ']');
  Str(3.14159:8:2, s); WriteLn('[', s, ']');
  Str(-2.5:0:1, s); WriteLn('[', s, ']');
  WriteLn(Hi(Word($1234)), ' ', Lo(Word($1234)), ' ', Swap(Word($1234)));
  WriteLn(Concat('a', 'b', 'c'), ' ', Concat('x', IntToStr(1)));
  t := EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
  WriteLn(FormatDateTime('yyyy-mm-dd hh:nn:ss.zzz', t));
  WriteLn(FormatDateTime('dddd, mmmm d, yyyy', t));
  WriteLn(FormatDateTime('ddd mmm', t));
  WriteLn(FormatDateTime('hh:mm am/pm', t));
  WriteLn(FormatDateTime('h:mm a/p', t));
  WriteLn(FormatDateTime('hh:mm AM/PM', EncodeTime(9, 30, 0, 0)));
  WriteLn(FormatDateTime('"Day" d "of" mmmm', t));
  WriteLn(FormatDateTime('yyyymmdd', t));
  WriteLn(FormatDateTime('hh''h''nn', t));
  WriteLn(FormatDateTime('z zzz', t));
  WriteLn(FormatDateTime('hh:nn:ss', EncodeTime(0, 0, 1, 0)));
  WriteLn(FormatDateTime('h AMPM', EncodeTime(12, 5, 0, 0)));
  WriteLn(AnsiDequotedStr('''it''''s''', ''''), ' ', AnsiDequotedStr('plain', ''''));
  WriteLn(LastDelimiter('/\', 'c:\dir/sub\file.txt'), ' ', LastDelimiter('.', 'none'));
  WriteLn(StrLen('abc'), ' ', TryStrToInt64('12345678901', big), ' ', big, ' ', TryStrToInt64('x', big));
end.
