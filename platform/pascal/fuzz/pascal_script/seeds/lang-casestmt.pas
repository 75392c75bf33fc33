program casestmt;
{ case over integers, characters and strings, with ranges, lists and else. }
uses SysUtils;
var
  i: Integer;
  c: Char;
  s: string;

function Kind(n: Integer): string;
begin
  case n of
    0: Result := 'zero';
    1, 2, 3: Result := 'small';
    4..9: Result := 'digit';
    10, 20, 30..39: Result := 'round';
  else
    Result := 'other';
  end;
end;

function Vowel(ch: Char): Boolean;
begin
  case ch of
    'a', 'e', 'i', 'o', 'u': Result := True;
  else
    Result := False;
  end;
end;

begin
  for i := 0 to 12 do Write(Kind(i), ' ');
  WriteLn;
  WriteLn(Kind(35), ' ', Kind(-1), ' ', Kind(20));
  s := '';
  for c := 'a' to 'j' do
    if Vowel(c) then s := s + c;
  WriteLn(s);
  case 5 of
    1: WriteLn('one');
  end;
  WriteLn('no branch taken');
  for i := 1 to 3 do
    case i of
      1: begin
           Write('begin ');
           WriteLn('block');
         end;
      2: WriteLn('two');
    else
      WriteLn('else ', i);
      WriteLn('second statement');
    end;
end.
