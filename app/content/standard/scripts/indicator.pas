jv:=cds.FieldByName('Fformular').asstring;
xx:= StrToFloat(getvalue(jv));
cds.edit;
cds.FieldByName('Fvalue').asfloat:= xx;
