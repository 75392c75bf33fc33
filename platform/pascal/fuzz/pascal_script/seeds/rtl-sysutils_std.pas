program sysutils_std;
{ SysUtils and Math routines that Free Pascal has too. }
uses SysUtils, Math;
var
  s: string;
  i: Integer;
  d: Double;
begin
  WriteLn('[', Trim(#9' x y '#13#10), ']');
  WriteLn(UpperCase('abcXYZ'), LowerCase('ABCxyz'), AnsiUpperCase('mixed'));
  WriteLn(CompareText('Apple', 'apple'), ' ', CompareText('a', 'B') < 0, ' ', CompareStr('a', 'B') > 0);
  WriteLn(SameText('ABC', 'abc'), ' ', SameText('ABC', 'abd'));
  WriteLn(QuotedStr(''), ' ', QuotedStr('a''b'));
  WriteLn(StringReplace('Hello hello HELLO', 'hello', 'bye', [rfReplaceAll, rfIgnoreCase]));
  WriteLn(StringReplace('Hello hello HELLO', 'hello', 'bye', [rfReplaceAll]));
  WriteLn(StringReplace('Hello hello HELLO', 'hello', 'bye', [rfIgnoreCase]));
  WriteLn(IntToStr(High(Integer)), ' ', IntToStr(Low(Integer)), ' ', IntToStr(1234567890123));
  WriteLn(StrToInt('-42'), ' ', StrToInt('$1F'), ' ', StrToIntDef('12a', -1), ' ', StrToIntDef('', 5));
  WriteLn(StrToFloat('3.25'):0:2, ' ', StrToFloatDef('x', 1.5):0:1, ' ', StrToFloat('-1e3'):0:0);
  WriteLn(FloatToStr(3.0), ' ', FloatToStr(-0.125), ' ', FloatToStr(123456789.125), ' ', FloatToStr(1e-10));
  WriteLn(FloatToStr(2 / 3), ' ', FloatToStr(1e15), ' ', FloatToStr(1e16), ' ', FloatToStr(-1.5e-7));
  d := 10;
  WriteLn(Power(2, 10):0:0, ' ', Power(d, -2):0:4, ' ', Min(3, 7), ' ', Max(3, 7), ' ', Min(2.5, 1.5):0:1);
  WriteLn(Round(0.5), Round(1.5), Round(2.5), Round(-0.5), Round(-1.5), ' ', Trunc(9.99), ' ', Trunc(-9.99));
  WriteLn(Int(-3.7):0:1, ' ', Frac(-3.75):0:2, ' ', Sqrt(2):0:6, ' ', Sqr(1.5):0:2, ' ', Abs(-7));
  WriteLn(Exp(1):0:6, ' ', Ln(10):0:6);
  s := 'abcdef';
  WriteLn(Copy(s, 3, 2), Copy(s, -1, 2), Copy(s, 5, 10), ' ', Pos('cd', s), Pos('x', s));
  i := 5;
  Inc(i); Inc(i, 10); Dec(i); Dec(i, 3);
  WriteLn(i, ' ', Ord('a'), ' ', Chr(97), ' ', Odd(7), ' ', Succ(5), ' ', Pred(5));
  WriteLn(IntToHex(48879, 8), ' ', IntToHex(10, 1));
  WriteLn(ExtractFileName('/tmp/dir/file.txt'), ' ', ExtractFilePath('/tmp/dir/file.txt'), ' ',
    ExtractFileExt('/tmp/dir/file.txt'), ' ', ChangeFileExt('/a/b.pas', '.out'));
  WriteLn(IncludeTrailingPathDelimiter('/tmp'), ' ', IncludeTrailingPathDelimiter('/tmp/'), ' ',
    ExcludeTrailingPathDelimiter('/tmp/'));
  WriteLn(FileExists('/nonexistent/file'), ' ', DirectoryExists('/'));
  WriteLn(BoolToStr(True, True), ' ', BoolToStr(False, True));
end.
