program strings;
{ String literals, concatenation, indexing and the standard string routines. }
uses SysUtils;
var
  s, t: string;
  c: Char;
  i: Integer;
begin
  s := 'it''s';
  WriteLn(s, ' ', Length(s));
  s := 'A'#66'C'#$44;
  WriteLn(s);
  t := 'line1'#13#10'line2';
  WriteLn(Length(t));
  WriteLn('abc' + 'def' + IntToStr(7));
  s := 'Hello, World';
  WriteLn(s[1], s[Length(s)]);
  s[1] := 'J';
  WriteLn(s);
  WriteLn(Copy(s, 8, 5), '|', Copy(s, 8, 100), '|', Copy(s, 0, 2), '|', Copy(s, 50, 2), '|');
  WriteLn(Pos('World', s), ' ', Pos('xyz', s), ' ', Pos('', s));
  t := s;
  Delete(t, 1, 7);
  WriteLn(t);
  Insert('Big ', t, 1);
  WriteLn(t);
  Insert('!', t, 100);
  WriteLn(t);
  WriteLn(UpperCase('MiXed 1'), ' ', LowerCase('MiXed 1'));
  WriteLn('[', Trim('  pad  '), '][', TrimLeft('  pad  '), '][', TrimRight('  pad  '), ']');
  WriteLn(CompareText('abc', 'ABC'), ' ', CompareText('a', 'b') < 0, ' ', SameText('Hi', 'hI'));
  WriteLn(QuotedStr('O''Brien'));
  WriteLn(StringReplace('a-b-c', '-', '+', []), ' ', StringReplace('a-b-c', '-', '+', [rfReplaceAll]));
  WriteLn(StringReplace('aXbxc', 'x', '_', [rfReplaceAll, rfIgnoreCase]));
  c := 'z';
  WriteLn(c, ' ', Ord(c), ' ', Chr(65), ' ', Ord('A') + 1);
  s := '';
  for i := 1 to 5 do s := s + Chr(Ord('a') + i - 1);
  WriteLn(s);
  for c := 'a' to 'e' do Write(c);
  WriteLn;
  WriteLn(IntToStr(-12345), ' ', StrToInt('678') + 1, ' ', StrToIntDef('x', 9));
  WriteLn('abc' < 'abd', ' ', 'b' > 'abc', ' ', 'x' = 'x', ' ', 'a' <> 'A');
  SetLength(s, 3);
  WriteLn(s, ' ', Length(s));
  WriteLn(IntToHex(255, 4), ' ', StringOfChar('*', 5));
  WriteLn(Format('[%s|%5s|%-5s|%.2s]', ['ab', 'ab', 'ab', 'abcdef']));
end.
