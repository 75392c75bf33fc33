program enumsets;
{ Enumerated types and sets: Ord, Succ, Pred, Low, High, for and case over an enumeration,
  set variables, Include, Exclude, + - * in = <> <= >= and the empty set. }
type
  TKind = (kNone, kCash, kBank, kCredit);
  TKinds = set of TKind;
  TLetters = set of Char;
const
  Vowels = ['a', 'e', 'i', 'o', 'u'];
  Money: TKinds = [kCash, kBank];
var
  k: TKind;
  ks, other: TKinds;
  letters: TLetters;
  names: array[TKind] of string;
  total: Integer;
  c: Char;
  digits: set of 0..9;
  i: Integer;

function KindName(k: TKind): string;
begin
  case k of
    kNone: Result := 'none';
    kCash: Result := 'cash';
    kBank, kCredit: Result := 'account';
  end;
end;

function Count(s: TKinds): Integer;
var k: TKind;
begin
  Result := 0;
  for k := Low(TKind) to High(TKind) do
    if k in s then Inc(Result);
end;

begin
  WriteLn(Ord(kBank), ' ', Ord(High(TKind)), ' ', Ord(Succ(kNone)), ' ', Ord(Pred(kCredit)));
  WriteLn(kCash, ' ', High(TKind), ' ', Succ(kCash));
  for k := kNone to kCredit do Write(KindName(k), ' ');
  WriteLn;
  names[kNone] := '-';
  names[kCash] := 'C';
  names[kBank] := 'B';
  names[kCredit] := 'R';
  for k := Low(names) to High(names) do Write(names[k]);
  WriteLn;
  k := kCash;
  Inc(k);
  WriteLn(Ord(k), ' ', k = kBank, ' ', k > kCash, ' ', kNone < kCredit);
  ks := [];
  WriteLn(Count(ks), ' ', ks = []);
  Include(ks, kCash);
  Include(ks, kCredit);
  Include(ks, kCash);
  WriteLn(Count(ks), ' ', kCash in ks, ' ', kBank in ks);
  other := [kBank, kCredit];
  WriteLn(Count(ks + other), ' ', Count(ks * other), ' ', Count(ks - other), ' ', Count(other - ks));
  WriteLn(ks = other, ' ', ks <> other, ' ', [kCredit] <= ks, ' ', ks >= [kCash, kCredit], ' ', ks <= other);
  Exclude(ks, kCash);
  WriteLn(Count(ks), ' ', ks = [kCredit]);
  ks := [kNone..kBank];
  WriteLn(Count(ks));
  letters := ['a'..'f', 'x'];
  total := 0;
  for c := 'a' to 'z' do
    if c in letters then Inc(total);
  WriteLn(total, ' ', 'x' in letters, ' ', 'g' in letters);
  letters := letters - ['b'..'e'];
  Include(letters, 'z');
  for c := 'a' to 'z' do
    if c in letters then Write(c);
  WriteLn;
  digits := [1, 3, 5, 7, 9];
  for i := 0 to 9 do
    if not (i in digits) then Write(i);
  WriteLn;
  digits := digits + [0] - [9];
  for i := 0 to 9 do
    if i in digits then Write(i);
  WriteLn;
  letters := Vowels + ['y'];
  total := 0;
  for c := 'a' to 'z' do
    if c in letters then Inc(total);
  WriteLn(total, ' ', 'e' in Vowels, ' ', letters - Vowels = ['y'], ' ', Vowels <= letters);
  WriteLn(Count(Money), ' ', kBank in Money, ' ', Count(Money * [kBank, kCredit]));
end.
