{ Variants: Null and Unassigned, type codes, Variant arrays with their bounds, conversions. }
var
  v, a: Variant;
  i: Integer;
begin
  WriteLn(VarIsNull(Null), ' ', VarIsEmpty(Unassigned), ' ', VarIsNull(Unassigned), ' ', VarIsEmpty(v));
  WriteLn(VarType(Null) = varNull, ' ', VarType(1) = varInteger, ' ', VarType(1.5) = varDouble, ' ',
    VarType('s') = varOleStr, ' ', VarType(True) = varBoolean, ' ', VarType(Unassigned) = varEmpty);
  a := VarArrayCreate([1, 3], varVariant);
  WriteLn(VarArrayLowBound(a, 1), ' ', VarArrayHighBound(a, 1), ' ', VarArrayDimCount(a), ' ', VarIsArray(a));
  for i := 1 to 3 do a[i] := i * 11;
  WriteLn(a[1] + a[2] + a[3]);
  a := VarArrayOf([10, 'x', 2.5, Null]);
  WriteLn(VarArrayLowBound(a, 1), '..', VarArrayHighBound(a, 1), ' ', a[1], ' ', VarToStr(a[3]), '|', VarIsNull(a[3]));
  WriteLn(VarType(a) and varArray <> 0);
  a := VarArrayCreate([0, 26], varVariant);
  a[1] := '001';
  a[2] := 2024;
  WriteLn(VarArrayHighBound(a, 1), ' ', a[1], ' ', a[2] + 1, ' ', VarIsEmpty(a[25]));
  v := Null;
  WriteLn(VarIsNull(v + 1), ' ', VarToStr(v) = '', ' ', VarToStrDef(v, 'none'));
  v := '12';
  WriteLn(v + 1, ' ', v + '1', ' ', v * 2);
  v := 7;
  WriteLn(v / 2, ' ', v div 2, ' ', VarToStr(v) + '!');
  v := 2147483647;
  v := v + 1;
  WriteLn(v, ' ', VarType(v) = varInt64);
  v := True;
  WriteLn(VarToStr(v), ' ', Integer(v));
  v := EncodeDate(2024, 5, 6);
  WriteLn(VarType(v) = varDate, ' ', VarToStr(v), ' ', VarToStr(v + 1));
  WriteLn(VarAsType('42', varInteger) + 1, ' ', VarAsType(3, varOleStr) + '4');
  v := Unassigned;
  WriteLn(v + 5, ' [', v + 'x', '] ', VarToStr(v) = '');
  try
    v := Null;
    i := v;
  except
    on E: EVariantError do WriteLn(E.ClassName, ': ', E.Message);
  end;
  a := VarArrayOf([1, 2]);
  VarArrayRedim(a, 4);
  a[4] := 'last';
  WriteLn(VarArrayHighBound(a, 1), ' ', a[4], ' ', VarIsEmpty(a[3]));
end.
