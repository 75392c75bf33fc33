{ case over strings (an extension of the script language), bare statements without
  program or begin. }
var s: string;
var i: Integer;
for i := 1 to 4 do
begin
  case i of
    1: s := 'apple';
    2: s := 'pear';
    3: s := 'fig';
  else s := 'kiwi';
  end;
  case s of
    'apple', 'pear': WriteLn(s, ' is a pome');
    'fig': WriteLn(s, ' is a syconium');
  else
    WriteLn(s, ' is something else');
  end;
end;
case 'm' of
  'a'..'l': WriteLn('first half');
  'm'..'z': WriteLn('second half');
end;
