-- Demo: the sample working forms. Function ids are FormID x 100000 + the sub-id: 1000101 the
-- company list for editing, 1000100 as a lookup, 1200101 the own company, 1300101 the company
-- groups, 2000101 the tax bills, 2000110 / 2000111 their list and document forms, 2100100 the
-- yearly tax, 2200000 the tax analysis, 2300100 the bill query, 2400100 the tax per period.

-- 10 公司列表
insert into S_FormSet (FormID, FormName, FCtrlType, FRefresh, FLeftCtrl, FTopCtrl, FBottomCtrl, FQryCtrl, FuncMask)
  values (10, '公司列表', 100, 0, 0, 100, 0, 0, '');
insert into S_FormTables (FormID, FInterID, FType, FTabName, FDataTable, FTabLable, FKeyField, FReadOnlyField, FTreeKey)
  values (10, 1, 100, '(select * from zq_Company where Fnumber not in (''000'',''xCompany'')) c', 'zq_Company', '公司', 'Fnumber', '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (10, 1, 0, 'Fnumber', '公司代码', 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 8, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (10, 1, 1, 'FName', '公司名称', 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 30, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (10, 1, 2, 'FtaxNumber', '税务登记号', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 20, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (10, 1, 3, 'Fsheng', '省份', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 10, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (10, 1, 4, 'Fcity', '地区', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 10, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (10, 1, 5, 'FType', '企业规模', 2, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, '', '', 0, 0, '', '');

-- 12 本公司信息
insert into S_FormSet (FormID, FormName, FCtrlType, FRefresh, FLeftCtrl, FTopCtrl, FBottomCtrl, FQryCtrl, FuncMask)
  values (12, '本公司信息', 100, 0, 0, 20, 0, 0, '');
insert into S_FormTables (FormID, FInterID, FType, FTabName, FDataTable, FTabLable, FKeyField, FReadOnlyField, FTreeKey)
  values (12, 1, 100, '(select * from zq_Company where Fnumber=''001'') c', 'zq_Company', '本公司', 'Fnumber', '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (12, 1, 0, 'Fnumber', '公司代码', 0, 1, 1, 0, 1, 1, 0, 0, 1, 1, 8, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (12, 1, 1, 'FName', '公司名称', 0, 1, 1, 0, 1, 0, 0, 0, 1, 3, 30, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (12, 1, 2, 'FtaxNumber', '税务登记号', 0, 1, 0, 0, 1, 0, 0, 0, 2, 1, 20, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (12, 1, 3, 'Fsheng', '省份', 0, 1, 0, 0, 1, 0, 0, 0, 3, 1, 10, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (12, 1, 4, 'Fcity', '地区', 0, 1, 0, 0, 1, 0, 0, 0, 3, 3, 10, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (12, 1, 5, 'FType', '企业规模', 2, 1, 0, 0, 1, 0, 1, 0, 4, 1, 10, '', '', 0, 0, '', '');

-- 13 公司分组
insert into S_FormSet (FormID, FormName, FCtrlType, FRefresh, FLeftCtrl, FTopCtrl, FBottomCtrl, FQryCtrl, FuncMask)
  values (13, '公司分组', 100, 0, 500, 100, 0, 0, '');
insert into S_FormTables (FormID, FInterID, FType, FTabName, FDataTable, FTabLable, FKeyField, FReadOnlyField, FTreeKey)
  values (13, 1, 300, 'S_CORPGROUP', '', '分组', 'FItemID', '', '公司分组,FFullNumber,FFullNumber,FName');
insert into S_FormTables (FormID, FInterID, FType, FTabName, FDataTable, FTabLable, FKeyField, FReadOnlyField, FTreeKey)
  values (13, 2, 100, 'S_CORPGROUP', '', '公司分组', 'FItemID', '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (13, 1, 0, 'FFullNumber', '编码', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 10, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (13, 1, 1, 'FName', '名称', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 20, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (13, 2, 0, 'FItemID', '内码', 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 6, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (13, 2, 1, 'FParentID', '上级内码', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 6, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (13, 2, 2, 'FFullNumber', '编码', 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 10, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (13, 2, 3, 'FName', '名称', 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 20, '', '', 0, 0, '', '');

-- 20 纳税单 (2000101 and 2000110 list the bills, 2000111 shows one in a detail frame: the columns
-- are linked to it and placed by FRow/FCol)
insert into S_FormSet (FormID, FormName, FCtrlType, FRefresh, FLeftCtrl, FTopCtrl, FBottomCtrl, FQryCtrl, FuncMask)
  values (20, '纳税单', 100, 0, 0, 100, 0, 0, '');
insert into S_FormTables (FormID, FInterID, FType, FTabName, FDataTable, FTabLable, FKeyField, FReadOnlyField, FTreeKey)
  values (20, 1, 100, 'zq_DemoTaxBill', '', '纳税单', 'FBillNo', '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (20, 1, 0, 'FBillNo', '单据号', 0, 1, 1, 0, 1, 1, 0, 0, 1, 1, 10, '', '', 0, 101, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (20, 1, 1, 'FDate', '日期', 5, 1, 1, 0, 1, 0, 0, 0, 1, 3, 10, '', '', 0, 0, '$DE', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (20, 1, 2, 'FcompNumber', '公司代码', 3, 1, 1, 0, 1, 0, 10, 100, 2, 1, 8, 'FcompNumber;FName', 'Fnumber;FName', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (20, 1, 3, 'FName', '公司名称', 0, 1, 0, 0, 1, 1, 0, 0, 2, 3, 20, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (20, 1, 4, 'FTaxType', '税种', 2, 1, 1, 0, 1, 0, 2, 0, 3, 1, 10, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (20, 1, 5, 'FPeriod', '所属期', 0, 1, 0, 0, 1, 0, 0, 0, 3, 3, 7, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (20, 1, 6, 'FTaxBase', '计税依据', 0, 1, 0, 0, 1, 0, 0, 0, 4, 1, 12, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (20, 1, 7, 'FAmount', '税额', 0, 1, 0, 0, 1, 0, 0, 0, 4, 3, 12, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (20, 1, 8, 'FChecked', '已审核', 6, 1, 0, 0, 1, 0, 0, 0, 5, 1, 4, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (20, 1, 9, 'FNote', '备注', 7, 1, 0, 0, 1, 0, 0, 0, 6, 1, 20, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (20, 1, 10, 'FUserCode', '制单人', 0, 1, 0, 0, 1, 1, 0, 0, 5, 3, 8, '', '', 0, 2, '$UE', '');
insert into S_FormLink (FormID, FCtrlType, FIndexID, FDesc, FHotKey, FRefFormID, FRefCtrlType, FilterE)
  values (20, 110, 1, '查询增值税', 'F7', 23, 1, 'FTaxType=''增值税''&只看增值税&');
insert into S_FormLink (FormID, FCtrlType, FIndexID, FDesc, FHotKey, FRefFormID, FRefCtrlType, FilterE)
  values (20, 110, 2, '年度税负', 'F8', 21, 100, '');

-- 21 年度税负
insert into S_FormSet (FormID, FormName, FCtrlType, FRefresh, FLeftCtrl, FTopCtrl, FBottomCtrl, FQryCtrl, FuncMask)
  values (21, '年度税负', 100, 0, 0, 100, 412, 0, '');
insert into S_FormTables (FormID, FInterID, FType, FTabName, FDataTable, FTabLable, FKeyField, FReadOnlyField, FTreeKey)
  values (21, 1, 100, 'zq_DemoTaxYear', '', '年度税负', '#FNAME', 'FNAME,FVAT,FPIT,FCIT,FTOTAL', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (21, 1, 0, 'FNAME', '公司', 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 20, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (21, 1, 1, 'FVAT', '增值税', 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 12, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (21, 1, 2, 'FPIT', '个人所得税', 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 12, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (21, 1, 3, 'FCIT', '企业所得税', 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 12, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (21, 1, 4, 'FTOTAL', '合计', 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 12, '', '', 0, 0, '', '');

-- 22 纳税分析 (rows: companies and their names; columns: periods sorted by name, the total first;
-- page: tax type; the tax and the tax rate, which reads the hidden tax base)
insert into S_FormSet (FormID, FormName, FCtrlType, FRefresh, FLeftCtrl, FTopCtrl, FBottomCtrl, FQryCtrl, FuncMask)
  values (22, '纳税分析', 300, 0, 0, 300, 402, 0, '');
insert into S_FormTables (FormID, FInterID, FType, FTabName, FDataTable, FTabLable, FKeyField, FReadOnlyField, FTreeKey)
  values (22, 1, 100, 'zq_DemoTaxBill', '', '纳税分析', 'FBillNo', '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (22, 1, 0, 'FcompNumber', '公司代码', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 12, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (22, 1, 1, 'FName', '公司名称', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 12, '', '', 2, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas, FFormat)
  values (22, 1, 2, 'FPeriod', '所属期', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 12, '', '', 1, 0, '', '', '21');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (22, 1, 3, 'FTaxType', '税种', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 12, '', '', -1, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (22, 1, 4, 'FAmount', '税额', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 12, '', '', 3, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (22, 1, 5, 'FTaxBase', '计税依据', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12, '', '', 3, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (22, 1, 6, 'FAmount/FTaxBase*100', '税负率', -1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 12, '', '', 4, 0, '', '');

-- 23 纳税单查询 (starts in the query view)
insert into S_FormSet (FormID, FormName, FCtrlType, FRefresh, FLeftCtrl, FTopCtrl, FBottomCtrl, FQryCtrl, FuncMask)
  values (23, '纳税单查询', 100, 0, 0, 100, 0, 1, '');
insert into S_FormTables (FormID, FInterID, FType, FTabName, FDataTable, FTabLable, FKeyField, FReadOnlyField, FTreeKey)
  values (23, 1, 100, 'zq_DemoTaxBill', '', '纳税单', 'FBillNo', '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (23, 1, 0, 'FBillNo', '单据号', 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 10, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (23, 1, 1, 'FDate', '日期', 5, 1, 1, 1, 0, 0, 0, 0, 0, 0, 10, '', '', 0, 0, '$DE', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (23, 1, 2, 'FcompNumber', '公司代码', 3, 1, 1, 1, 0, 0, 10, 100, 0, 0, 8, 'FcompNumber;FName', 'Fnumber;FName', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (23, 1, 3, 'FName', '公司名称', 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 20, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (23, 1, 4, 'FTaxType', '税种', 2, 1, 1, 1, 0, 0, 2, 0, 0, 0, 10, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (23, 1, 5, 'FPeriod', '所属期', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 7, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (23, 1, 6, 'FTaxBase', '计税依据', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 12, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (23, 1, 7, 'FAmount', '税额', 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 12, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (23, 1, 8, 'FChecked', '已审核', 6, 1, 0, 1, 0, 0, 0, 0, 0, 0, 4, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (23, 1, 9, 'FNote', '备注', 7, 1, 0, 0, 0, 0, 0, 0, 0, 0, 20, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (23, 1, 10, 'FUserCode', '制单人', 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 8, '', '', 0, 2, '$UE', '');
insert into S_QueryList (FInterID, FormID, FName, FType, FUserID) values (1, 23, 'RECENT', 0, 'ADMIN');
insert into S_QueryPlus (FormID, FJoinFlg, FieldID, FConfID, FQryCon1, FQryCon2)
  values (1, '', 'FDate', 5, '2025-07-01', '2025-12-31');
insert into S_QueryPlus (FormID, FJoinFlg, FieldID, FConfID, FQryCon1, FQryCon2)
  values (1, 'And', 'FTaxType', 1, '增值税', '');

-- 24 期间税额 (the procedure's parameters are collected first, in a dialog)
insert into S_FormSet (FormID, FormName, FCtrlType, FRefresh, FLeftCtrl, FTopCtrl, FBottomCtrl, FQryCtrl, FuncMask)
  values (24, '期间税额', 100, 0, 0, 100, 0, 3, '');
insert into S_FormTables (FormID, FInterID, FType, FTabName, FDataTable, FTabLable, FKeyField, FReadOnlyField, FTreeKey)
  values (24, 1, 100, 'EXEC zq_DemoTaxByPeriod', '', '期间税额', 'FPERIOD', 'FPERIOD;FTAXBASE;FAMOUNT', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (24, 1, 0, 'ACOMPANY', '公司代码', 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 8, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (24, 1, 1, 'ATAXTYPE', '税种', 2, 0, 1, 1, 0, 0, 2, 0, 0, 0, 10, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (24, 1, 2, 'FPERIOD', '所属期', 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 7, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (24, 1, 3, 'FTAXBASE', '计税依据', 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 12, '', '', 0, 0, '', '');
insert into S_FormFields (FormID, FTabID, FIndexID, FFieldID, FFieldName, FDataType, FVisible, FInputed, FQryFlag, FLinked, FReadOnly, FRefForm, FRefType, FRow, FCol, FLen, FSeekGroup, FRefGroup, FCalcType, FPreDefType, FInitValue, Formulas)
  values (24, 1, 4, 'FAMOUNT', '税额', 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 12, '', '', 0, 0, '', '');
