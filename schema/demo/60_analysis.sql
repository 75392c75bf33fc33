-- GETT names a statement line by its key item's fid in the standard statements (BALANCE 2 货币资金,
-- 16 资产总计, 29 负债合计, 33 所有者权益合计; PROFIT 1 主营业务收入, 16 净利润).
-- Demo: industries, four financial indicators of 制造业 over the stored statements, and the
-- derived reports ANALYSIS (financial indicators), CASHFLOW (simple cash flow) and DUPON (the
-- DuPont figures) with the cell formulas of company 001 and the DuPont diagram's relation rows.

insert into vx_vocation (FNumber, FName, Fdetail) values ('01', '工业', 0);
insert into vx_vocation (FNumber, FName, Fdetail) values ('0101', '制造业', 1);

insert into zq_indexLib (FvocationNumber, FtimeType, Fid, FkindName, FName, Fxh, Fformular, Fscripter, FValue, Fstandard, fRedYellow, fYellowGreen, FMax, FMin, fResult, fdegreen)
  values ('0101', 1, 1, '偿债能力', '资产负债率', 1, 'GETT("BALANCE,29,QM,XCOMPANY,0,0")/GETT("BALANCE,16,QM,XCOMPANY,0,0")*100',
  'jv:=cds.FieldByName(''Fformular'').asstring;' || ascii_char(10) || ascii_char(13) || 'xx:= StrToFloat(getvalue(jv));' || ascii_char(10) || ascii_char(13) || 'cds.edit;' || ascii_char(10) || ascii_char(13) || 'cds.FieldByName(''Fvalue'').asfloat:= xx;',
  0, 50, 70, 60, 100, 0, 0, 0);
insert into zq_indexLib (FvocationNumber, FtimeType, Fid, FkindName, FName, Fxh, Fformular, Fscripter, FValue, Fstandard, fRedYellow, fYellowGreen, FMax, FMin, fResult, fdegreen)
  values ('0101', 1, 2, '盈利能力', '总资产净利率', 2, 'GETT("PROFIT,16,LJ,XCOMPANY,0,0")/GETT("BALANCE,16,QM,XCOMPANY,0,0")*100',
  'jv:=cds.FieldByName(''Fformular'').asstring;' || ascii_char(10) || ascii_char(13) || 'xx:= StrToFloat(getvalue(jv));' || ascii_char(10) || ascii_char(13) || 'cds.edit;' || ascii_char(10) || ascii_char(13) || 'cds.FieldByName(''Fvalue'').asfloat:= xx;',
  0, 5, 3, 5, 20, 0, 0, 0);
insert into zq_indexLib (FvocationNumber, FtimeType, Fid, FkindName, FName, Fxh, Fformular, Fscripter, FValue, Fstandard, fRedYellow, fYellowGreen, FMax, FMin, fResult, fdegreen)
  values ('0101', 1, 3, '盈利能力', '净资产收益率', 3, 'GETT("PROFIT,16,LJ,XCOMPANY,0,0")/GETT("BALANCE,33,QM,XCOMPANY,0,0")*100',
  'jv:=cds.FieldByName(''Fformular'').asstring;' || ascii_char(10) || ascii_char(13) || 'xx:= StrToFloat(getvalue(jv));' || ascii_char(10) || ascii_char(13) || 'cds.edit;' || ascii_char(10) || ascii_char(13) || 'cds.FieldByName(''Fvalue'').asfloat:= xx;',
  0, 12, 8, 12, 30, 0, 0, 0);
insert into zq_indexLib (FvocationNumber, FtimeType, Fid, FkindName, FName, Fxh, Fformular, Fscripter, FValue, Fstandard, fRedYellow, fYellowGreen, FMax, FMin, fResult, fdegreen)
  values ('0101', 1, 4, '营运能力', '总资产周转率', 4, 'GETT("PROFIT,1,LJ,XCOMPANY,0,0")/GETT("BALANCE,16,QM,XCOMPANY,0,0")',
  'jv:=cds.FieldByName(''Fformular'').asstring;' || ascii_char(10) || ascii_char(13) || 'xx:= StrToFloat(getvalue(jv));' || ascii_char(10) || ascii_char(13) || 'cds.edit;' || ascii_char(10) || ascii_char(13) || 'cds.FieldByName(''Fvalue'').asfloat:= xx;',
  0, 1.2, 1, 1.5, 3, 0, 0, 0);

-- ANALYSIS 财务指标: title A1:C3, headings in row 4, lines from row 5.
insert into zq_TableManage values (36, 'ANALYSIS', '财务指标', 1, 0, '数据报表');
insert into zq_ColProperty values ('ANALYSIS', 1, 'XM', '项目', '报表项目', 'A4', 1, 1);
insert into zq_ColProperty values ('ANALYSIS', 2, 'HC', '行次', '行次', 'B4', 1, 0);
insert into zq_ColProperty values ('ANALYSIS', 3, 'BQ', '本期数', '项目数据', 'C4', 1, 0);
insert into zq_ColCode values ('ANALYSIS', 1, 1, 'BQ', 'C');
insert into zq_KeyItemTable values (3601, 'ANALYSIS', 1, '000', '资产负债率', 'A5', 5);
insert into zq_KeyItemTable values (3602, 'ANALYSIS', 1, '000', '总资产净利率', 'A6', 6);
insert into zq_KeyItemTable values (3603, 'ANALYSIS', 1, '000', '净资产收益率', 'A7', 7);
insert into zq_KeyItemTable values (3604, 'ANALYSIS', 1, '000', '总资产周转率', 'A8', 8);
insert into zq_DataArea values ('ANALYSIS', 1, 1, 'C5', 'C8');
insert into zq_TitleArea values ('ANALYSIS', 1, 'A1', 'C3');
insert into ZQ_TABLEFORMULARTEMP (FcompNumber, fnumber, fxh, fgroup, FcolNumber, FcolName, fposition, fformular) values ('001', 'ANALYSIS', 1, 1, 'BQ', '本期数', 'C5', '=GETT("BALANCE,29,QM,XCOMPANY,0,0")/GETT("BALANCE,16,QM,XCOMPANY,0,0")*100');
insert into ZQ_TABLEFORMULARTEMP (FcompNumber, fnumber, fxh, fgroup, FcolNumber, FcolName, fposition, fformular) values ('001', 'ANALYSIS', 2, 1, 'BQ', '本期数', 'C6', '=GETT("PROFIT,16,LJ,XCOMPANY,0,0")/GETT("BALANCE,16,QM,XCOMPANY,0,0")*100');
insert into ZQ_TABLEFORMULARTEMP (FcompNumber, fnumber, fxh, fgroup, FcolNumber, FcolName, fposition, fformular) values ('001', 'ANALYSIS', 3, 1, 'BQ', '本期数', 'C7', '=GETT("PROFIT,16,LJ,XCOMPANY,0,0")/GETT("BALANCE,33,QM,XCOMPANY,0,0")*100');
insert into ZQ_TABLEFORMULARTEMP (FcompNumber, fnumber, fxh, fgroup, FcolNumber, FcolName, fposition, fformular) values ('001', 'ANALYSIS', 4, 1, 'BQ', '本期数', 'C8', '=GETT("PROFIT,1,LJ,XCOMPANY,0,0")/GETT("BALANCE,16,QM,XCOMPANY,0,0")');

-- CASHFLOW 简易现金流量表: title A1:C3, headings in row 4, lines from row 5.
insert into zq_TableManage values (37, 'CASHFLOW', '简易现金流量表', 1, 0, '数据报表');
insert into zq_ColProperty values ('CASHFLOW', 1, 'XM', '项目', '报表项目', 'A4', 1, 1);
insert into zq_ColProperty values ('CASHFLOW', 2, 'HC', '行次', '行次', 'B4', 1, 0);
insert into zq_ColProperty values ('CASHFLOW', 3, 'BQ', '本期数', '项目数据', 'C4', 1, 0);
insert into zq_ColCode values ('CASHFLOW', 1, 1, 'BQ', 'C');
insert into zq_KeyItemTable values (3701, 'CASHFLOW', 1, '000', '期初现金余额', 'A5', 5);
insert into zq_KeyItemTable values (3702, 'CASHFLOW', 1, '000', '期末现金余额', 'A6', 6);
insert into zq_KeyItemTable values (3703, 'CASHFLOW', 1, '000', '现金净增加额', 'A7', 7);
insert into zq_DataArea values ('CASHFLOW', 1, 1, 'C5', 'C7');
insert into zq_TitleArea values ('CASHFLOW', 1, 'A1', 'C3');
insert into ZQ_TABLEFORMULARTEMP (FcompNumber, fnumber, fxh, fgroup, FcolNumber, FcolName, fposition, fformular) values ('001', 'CASHFLOW', 1, 1, 'BQ', '本期数', 'C5', '=GETT("BALANCE,2,QC,XCOMPANY,0,0")');
insert into ZQ_TABLEFORMULARTEMP (FcompNumber, fnumber, fxh, fgroup, FcolNumber, FcolName, fposition, fformular) values ('001', 'CASHFLOW', 2, 1, 'BQ', '本期数', 'C6', '=GETT("BALANCE,2,QM,XCOMPANY,0,0")');
insert into ZQ_TABLEFORMULARTEMP (FcompNumber, fnumber, fxh, fgroup, FcolNumber, FcolName, fposition, fformular) values ('001', 'CASHFLOW', 3, 1, 'BQ', '本期数', 'C7', '=C6-C5');

-- DUPON 杜邦分析: title A1:C3, headings in row 4, lines from row 5.
insert into zq_TableManage values (38, 'DUPON', '杜邦分析', 1, 0, '数据报表');
insert into zq_ColProperty values ('DUPON', 1, 'XM', '项目', '报表项目', 'A4', 1, 1);
insert into zq_ColProperty values ('DUPON', 2, 'HC', '行次', '行次', 'B4', 1, 0);
insert into zq_ColProperty values ('DUPON', 3, 'BQ', '本期数', '项目数据', 'C4', 1, 0);
insert into zq_ColCode values ('DUPON', 1, 1, 'BQ', 'C');
insert into zq_KeyItemTable values (3801, 'DUPON', 1, '000', '净资产收益率', 'A5', 5);
insert into zq_KeyItemTable values (3802, 'DUPON', 1, '000', '总资产净利率', 'A6', 6);
insert into zq_KeyItemTable values (3803, 'DUPON', 1, '000', '股东权益比率', 'A7', 7);
insert into zq_KeyItemTable values (3804, 'DUPON', 1, '000', '总收入净利率', 'A8', 8);
insert into zq_KeyItemTable values (3805, 'DUPON', 1, '000', '总资产周转率', 'A9', 9);
insert into zq_KeyItemTable values (3806, 'DUPON', 1, '000', '1', 'A10', 10);
insert into zq_KeyItemTable values (3807, 'DUPON', 1, '000', '资产负债率', 'A11', 11);
insert into zq_KeyItemTable values (3808, 'DUPON', 1, '000', '净利润', 'A12', 12);
insert into zq_KeyItemTable values (3809, 'DUPON', 1, '000', '总收入', 'A13', 13);
insert into zq_KeyItemTable values (3810, 'DUPON', 1, '000', '总资产', 'A14', 14);
insert into zq_KeyItemTable values (3811, 'DUPON', 1, '000', '负债', 'A15', 15);
insert into zq_KeyItemTable values (3812, 'DUPON', 1, '000', '总收入', 'A16', 16);
insert into zq_KeyItemTable values (3813, 'DUPON', 1, '000', '总资产', 'A17', 17);
insert into zq_KeyItemTable values (3814, 'DUPON', 1, '000', '总收入', 'A18', 18);
insert into zq_KeyItemTable values (3815, 'DUPON', 1, '000', '所有者权益', 'A19', 19);
insert into zq_DataArea values ('DUPON', 1, 1, 'C5', 'C19');
insert into zq_TitleArea values ('DUPON', 1, 'A1', 'C3');
insert into ZQ_TABLEFORMULARTEMP (FcompNumber, fnumber, fxh, fgroup, FcolNumber, FcolName, fposition, fformular) values ('001', 'DUPON', 1, 1, 'BQ', '本期数', 'C5', '=C6/C7*100');
insert into ZQ_TABLEFORMULARTEMP (FcompNumber, fnumber, fxh, fgroup, FcolNumber, FcolName, fposition, fformular) values ('001', 'DUPON', 2, 1, 'BQ', '本期数', 'C6', '=C8*C9');
insert into ZQ_TABLEFORMULARTEMP (FcompNumber, fnumber, fxh, fgroup, FcolNumber, FcolName, fposition, fformular) values ('001', 'DUPON', 3, 1, 'BQ', '本期数', 'C7', '=C10*100-C11');
insert into ZQ_TABLEFORMULARTEMP (FcompNumber, fnumber, fxh, fgroup, FcolNumber, FcolName, fposition, fformular) values ('001', 'DUPON', 4, 1, 'BQ', '本期数', 'C8', '=C12/C13*100');
insert into ZQ_TABLEFORMULARTEMP (FcompNumber, fnumber, fxh, fgroup, FcolNumber, FcolName, fposition, fformular) values ('001', 'DUPON', 5, 1, 'BQ', '本期数', 'C9', '=C13/C14');
insert into ZQ_TABLEFORMULARTEMP (FcompNumber, fnumber, fxh, fgroup, FcolNumber, FcolName, fposition, fformular) values ('001', 'DUPON', 6, 1, 'BQ', '本期数', 'C10', '=1');
insert into ZQ_TABLEFORMULARTEMP (FcompNumber, fnumber, fxh, fgroup, FcolNumber, FcolName, fposition, fformular) values ('001', 'DUPON', 7, 1, 'BQ', '本期数', 'C11', '=C15/C14*100');
insert into ZQ_TABLEFORMULARTEMP (FcompNumber, fnumber, fxh, fgroup, FcolNumber, FcolName, fposition, fformular) values ('001', 'DUPON', 8, 1, 'BQ', '本期数', 'C12', '=GETT("PROFIT,16,LJ,XCOMPANY,0,0")');
insert into ZQ_TABLEFORMULARTEMP (FcompNumber, fnumber, fxh, fgroup, FcolNumber, FcolName, fposition, fformular) values ('001', 'DUPON', 9, 1, 'BQ', '本期数', 'C13', '=GETT("PROFIT,1,LJ,XCOMPANY,0,0")');
insert into ZQ_TABLEFORMULARTEMP (FcompNumber, fnumber, fxh, fgroup, FcolNumber, FcolName, fposition, fformular) values ('001', 'DUPON', 10, 1, 'BQ', '本期数', 'C14', '=GETT("BALANCE,16,QM,XCOMPANY,0,0")');
insert into ZQ_TABLEFORMULARTEMP (FcompNumber, fnumber, fxh, fgroup, FcolNumber, FcolName, fposition, fformular) values ('001', 'DUPON', 11, 1, 'BQ', '本期数', 'C15', '=GETT("BALANCE,29,QM,XCOMPANY,0,0")');
insert into ZQ_TABLEFORMULARTEMP (FcompNumber, fnumber, fxh, fgroup, FcolNumber, FcolName, fposition, fformular) values ('001', 'DUPON', 12, 1, 'BQ', '本期数', 'C16', '=C13');
insert into ZQ_TABLEFORMULARTEMP (FcompNumber, fnumber, fxh, fgroup, FcolNumber, FcolName, fposition, fformular) values ('001', 'DUPON', 13, 1, 'BQ', '本期数', 'C17', '=C14');
insert into ZQ_TABLEFORMULARTEMP (FcompNumber, fnumber, fxh, fgroup, FcolNumber, FcolName, fposition, fformular) values ('001', 'DUPON', 14, 1, 'BQ', '本期数', 'C18', '=C13');
insert into ZQ_TABLEFORMULARTEMP (FcompNumber, fnumber, fxh, fgroup, FcolNumber, FcolName, fposition, fformular) values ('001', 'DUPON', 15, 1, 'BQ', '本期数', 'C19', '=GETT("BALANCE,33,QM,XCOMPANY,0,0")');

-- The diagram field each DuPont cell feeds, in cell order; the last cell (所有者权益) feeds none.
insert into zq_dupontprintrelation (Fxh, FfieldName) values (1, 'a');
insert into zq_dupontprintrelation (Fxh, FfieldName) values (2, 'b');
insert into zq_dupontprintrelation (Fxh, FfieldName) values (3, 'c');
insert into zq_dupontprintrelation (Fxh, FfieldName) values (4, 'd');
insert into zq_dupontprintrelation (Fxh, FfieldName) values (5, 'e');
insert into zq_dupontprintrelation (Fxh, FfieldName) values (6, 'f');
insert into zq_dupontprintrelation (Fxh, FfieldName) values (7, 'g');
insert into zq_dupontprintrelation (Fxh, FfieldName) values (8, 'h');
insert into zq_dupontprintrelation (Fxh, FfieldName) values (9, 'i');
insert into zq_dupontprintrelation (Fxh, FfieldName) values (10, 'k');
insert into zq_dupontprintrelation (Fxh, FfieldName) values (11, 'm');
insert into zq_dupontprintrelation (Fxh, FfieldName) values (12, 'j');
insert into zq_dupontprintrelation (Fxh, FfieldName) values (13, 'l');
insert into zq_dupontprintrelation (Fxh, FfieldName) values (14, 'n');
