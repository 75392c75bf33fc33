program exceptions;
{ try/except with on-clauses, try/finally, raise and re-raise, exceptions across calls. }
uses SysUtils;
var
  i, zero: Integer;
  log: string;

procedure Fail(const msg: string);
begin
  raise Exception.Create(msg);
end;

procedure Cleanup(depth: Integer);
begin
  try
    if depth = 0 then Fail('deep failure')
    else Cleanup(depth - 1);
  finally
    log := log + IntToStr(depth);
  end;
end;

function SafeDiv(a, b: Integer): Integer;
begin
  try
    Result := a div b;
  except
    on E: EDivByZero do Result := -1;
  end;
end;

function TryFinallyExit: Integer;
begin
  Result := 1;
  try
    Exit;
  finally
    WriteLn('finally runs on exit');
  end;
  Result := 2;
end;

begin
  try
    Fail('first');
  except
    on E: Exception do WriteLn('caught: ', E.Message);
  end;

  zero := 0;
  try
    i := 10 div zero;
    WriteLn('not here ', i);
  except
    on E: EConvertError do WriteLn('wrong handler');
    on E: EDivByZero do WriteLn('div: ', E.Message);
  end;

  try
    try
      Fail('inner');
    finally
      WriteLn('finally 1');
    end;
  except
    on E: Exception do WriteLn('outer caught ', E.Message);
  end;

  log := '';
  try
    Cleanup(3);
  except
    on E: Exception do WriteLn('cleanup order ', log, ' ', E.Message);
  end;

  try
    try
      Fail('again');
    except
      on E: Exception do
      begin
        WriteLn('handling ', E.Message);
        raise;
      end;
    end;
  except
    on E: Exception do WriteLn('re-raised ', E.Message);
  end;

  try
    StrToInt('abc');
  except
    on E: EConvertError do WriteLn('convert error class ', E.ClassName);
  end;

  try
    raise EConvertError.Create('custom');
  except
    on E: EDivByZero do WriteLn('no');
    on E: Exception do WriteLn(E.ClassName, ' ', E.Message, ' ', E is EConvertError);
  end;

  try
    Fail('bare');
  except
    WriteLn('bare except');
  end;

  WriteLn(SafeDiv(7, 2), ' ', SafeDiv(1, 0));
  WriteLn(TryFinallyExit);

  for i := 1 to 3 do
  begin
    try
      if i = 2 then Continue;
      WriteLn('loop ', i);
    finally
      WriteLn('loop finally ', i);
    end;
  end;

  try
    raise Exception.CreateFmt('value %d of %s', [42, 'x']);
  except
    on E: Exception do WriteLn(E.Message);
  end;
end.
