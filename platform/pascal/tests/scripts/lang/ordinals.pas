program ordinals;
{ Char as an ordinal: Ord, Chr, Succ, Pred, Inc, Dec, Low, High, comparisons, case labels,
  for loops and arrays indexed by characters; subrange types. }
type
  TDigit = 0..9;
  TLower = 'a'..'z';
var
  c: Char;
  counts: array['a'..'e'] of Integer;
  s: string;
  d: TDigit;
  l: TLower;
  i: Integer;
  flags: array[Boolean] of string;
  b: Boolean;
begin
  c := 'a';
  WriteLn(Ord(c), ' ', Chr(66), ' ', Succ(c), ' ', Pred('z'));
  Inc(c);
  WriteLn(c);
  Inc(c, 3);
  WriteLn(c);
  Dec(c, 2);
  WriteLn(c, ' ', c > 'a', ' ', c < 'b', ' ', c = 'c');
  WriteLn(Ord(Low(Char)), ' ', Ord(High(Char)));
  s := '';
  for c := 'a' to 'e' do s := s + c;
  WriteLn(s);
  s := '';
  for c := 'e' downto 'a' do s := s + UpCase(c);
  WriteLn(s);
  for c := 'a' to 'e' do counts[c] := 0;
  s := 'abacabad';
  for i := 1 to Length(s) do
    if (s[i] >= 'a') and (s[i] <= 'e') then Inc(counts[s[i]]);
  for c := Low(counts) to High(counts) do Write(c, '=', counts[c], ' ');
  WriteLn;
  for i := 1 to Length(s) do
    case s[i] of
      'a': Write('A');
      'b', 'c': Write('-');
    else
      Write('?');
    end;
  WriteLn;
  d := 7;
  WriteLn(d, ' ', Low(TDigit), ' ', High(TDigit));
  l := 'q';
  WriteLn(l, ' ', Low(TLower), ' ', High(TLower), ' ', Ord(High(TLower)) - Ord(Low(TLower)) + 1);
  flags[False] := 'no';
  flags[True] := 'yes';
  for b := False to True do Write(flags[b], ' ');
  WriteLn(Ord(True), ' ', Succ(False));
  WriteLn(Char(72), Char(105), ' ', Integer('A'), ' ', Ord('0') + 5);
  c := #65;
  WriteLn(c, #66, ' ', Ord(#9));
end.
