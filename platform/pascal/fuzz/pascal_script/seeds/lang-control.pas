program control;
{ Control flow: if/else, loops, break, continue, nested loops, exit. }
uses SysUtils;
var
  i, j, n, total: Integer;
  found: Boolean;

procedure Search(limit: Integer);
var k: Integer;
begin
  for k := 1 to 100 do
  begin
    if k * k > limit then
    begin
      WriteLn('first square above ', limit, ' is ', k * k);
      Exit;
    end;
  end;
  WriteLn('not reached');
end;

begin
  for i := 1 to 5 do
    if i mod 2 = 0 then WriteLn(i, ' even')
    else if i = 3 then WriteLn(i, ' three')
    else WriteLn(i, ' odd');

  total := 0;
  for i := 10 downto 1 do total := total + i;
  WriteLn('downto total ', total);

  n := 0;
  while n < 100 do
  begin
    Inc(n, 7);
    if n mod 3 = 0 then Continue;
    if n > 50 then Break;
  end;
  WriteLn('while stopped at ', n);

  n := 1;
  repeat
    n := n * 2;
  until n >= 1000;
  WriteLn('repeat ', n);

  found := False;
  for i := 1 to 9 do
  begin
    for j := 1 to 9 do
      if i * j = 42 then
      begin
        found := True;
        Break;
      end;
    if found then Break;
  end;
  WriteLn('42 = ', i, ' * ', j);

  total := 0;
  for i := 1 to 0 do total := total + 1;
  WriteLn('empty loop ', total);

  i := 0;
  while True do
  begin
    Inc(i);
    if i >= 3 then Break;
  end;
  WriteLn('while true ', i);

  Search(50);
  begin
    WriteLn('nested block');
  end;
  if (i > 1) and (j > 1) or False then WriteLn('and/or') else WriteLn('no');
  if not (i = 3) then WriteLn('not') else WriteLn('is three');
end.
