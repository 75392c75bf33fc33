{ Variant arrays of several dimensions: VarArrayCreate with several pairs of bounds,
  VarArrayDimCount, VarArrayLowBound/VarArrayHighBound per dimension and v[i, j]; the Variants
  comparisons. }
var
  v, one: Variant;
  i, j, sum: Integer;
begin
  v := VarArrayCreate([1, 3, 0, 2], varVariant);
  WriteLn(VarArrayDimCount(v), ' ', VarArrayLowBound(v, 1), '..', VarArrayHighBound(v, 1), ' ',
    VarArrayLowBound(v, 2), '..', VarArrayHighBound(v, 2));
  for i := VarArrayLowBound(v, 1) to VarArrayHighBound(v, 1) do
    for j := VarArrayLowBound(v, 2) to VarArrayHighBound(v, 2) do
      v[i, j] := i * 10 + j;
  sum := 0;
  for i := 1 to 3 do
    for j := 0 to 2 do sum := sum + v[i, j];
  WriteLn(v[2, 1], ' ', v[3, 2], ' ', sum);
  v := VarArrayCreate([0, 1, 0, 1, 5, 6], varVariant);
  v[1, 0, 6] := 'deep';
  WriteLn(VarArrayDimCount(v), ' ', VarArrayLowBound(v, 3), ' ', v[1, 0, 6], ' ', VarIsEmpty(v[0, 0, 5]));
  one := VarArrayCreate([0, 4], varVariant);
  WriteLn(VarArrayDimCount(one), ' ', VarArrayDimCount(5));
  try
    WriteLn(VarArrayHighBound(one, 2));
  except
    on E: Exception do WriteLn(E.ClassName, ': ', E.Message);
  end;
  try
    v := VarArrayCreate([0, 1, 2], varVariant);
  except
    on E: Exception do WriteLn(E.ClassName, ': ', E.Message);
  end;
  WriteLn(VarCompareValue(1, 2) = vrLessThan, ' ', VarCompareValue('b', 'a') = vrGreaterThan, ' ',
    VarCompareValue(3, 3.0) = vrEqual, ' ', VarCompareValue(Null, 1) = vrNotEqual);
  WriteLn(VarSameValue(2, 2.0), ' ', VarSameValue('a', 'b'), ' ', VarIsOrdinal(3), ' ', VarIsFloat(3), ' ', VarIsFloat(1.5));
end.
