-- Demo: the comprehensive evaluation. Template GX-001 (all industries) scores four indicators of
-- the stored BALANCE and PROFIT against its rules (满意值 Fupper, 不允许值 Flower, weight Fweight),
-- and takes its qualitative items from the display template of GX-DXPJ 定性评价表 (rows 3-5, the
-- item in column 1 and its grade in column 2). At 2006-12, month mode, 001 scores 资产负债率 40.00
-- (92 points), 总资产净利率 6.00 (84), 净资产收益率 10.00 (80), 总资产周转率 0.80 (84): 85.40
-- weighted; with the default grades 90, 80, 85 the total is 85.40 x 0.8 + 85 x 0.2 = 85.32, 良好.

insert into vx_testTemp (FVocationType, FtypeName, FtempNumber, FTempName, Fpagecount, FpageTitle, Fscripter_c,
  Fscripter_W, Fnote, FQualitativeName, FstartRow, FendRow, FcolCount)
  values ('0000', '功效系数评价法', 'GX-001', '企业绩效综合评价', 1, '指标体系', {{EVAL_SCRIPT_C}}, {{EVAL_SCRIPT_W}},
  '功效系数法：每项指标得分 = 60 + 40 × (实际值 - 不允许值) / (满意值 - 不允许值)，限于 0 至 100 分，按权重加总为定量得分；' ||
  '综合得分 = 定量得分 × 80% + 定性评分平均 × 20%。90 分以上为优秀，75 至 90 分为良好，60 至 75 分为合格，60 分以下为较差。',
  'GX-DXPJ', 3, 5, 2);

insert into vx_testItem (FtempNumber, Fxh, FitemName, FtypeName, Fformular, Fnote) values ('GX-001', 1, '资产负债率', 1,
  'GETT("BALANCE,29,QM,XCOMPANY,0,0")/GETT("BALANCE,16,QM,XCOMPANY,0,0")*100', '负债合计 / 资产总计 × 100');
insert into vx_testItem (FtempNumber, Fxh, FitemName, FtypeName, Fformular, Fnote) values ('GX-001', 2, '总资产净利率', 2,
  'GETT("PROFIT,16,LJ,XCOMPANY,0,0")/GETT("BALANCE,16,QM,XCOMPANY,0,0")*100', '净利润 / 资产总计 × 100');
insert into vx_testItem (FtempNumber, Fxh, FitemName, FtypeName, Fformular, Fnote) values ('GX-001', 3, '净资产收益率', 2,
  'GETT("PROFIT,16,LJ,XCOMPANY,0,0")/GETT("BALANCE,33,QM,XCOMPANY,0,0")*100', '净利润 / 所有者权益合计 × 100');
insert into vx_testItem (FtempNumber, Fxh, FitemName, FtypeName, Fformular, Fnote) values ('GX-001', 4, '总资产周转率', 3,
  'GETT("PROFIT,1,LJ,XCOMPANY,0,0")/GETT("BALANCE,16,QM,XCOMPANY,0,0")', '主营业务收入 / 资产总计');

insert into vx_testRules (FtempNumber, Fxh, FitemName, FruleName, Fupper, Flower, Fweight, Fnote)
  values ('GX-001', 1, '偿债能力', '资产负债率', 30, 80, 30, '越低越好');
insert into vx_testRules (FtempNumber, Fxh, FitemName, FruleName, Fupper, Flower, Fweight, Fnote)
  values ('GX-001', 2, '盈利能力', '总资产净利率', 10, 0, 25, '越高越好');
insert into vx_testRules (FtempNumber, Fxh, FitemName, FruleName, Fupper, Flower, Fweight, Fnote)
  values ('GX-001', 3, '盈利能力', '净资产收益率', 20, 0, 25, '越高越好');
insert into vx_testRules (FtempNumber, Fxh, FitemName, FruleName, Fupper, Flower, Fweight, Fnote)
  values ('GX-001', 4, '营运能力', '总资产周转率', 1.2, 0.2, 20, '越高越好');

insert into vx_testResult (FtempNumber, Fxh, Flower, Fupper, Fresult, Fword)
  values ('GX-001', 1, 90, 1000, '优秀', '财务状况优良，各项指标接近或达到满意值。');
insert into vx_testResult (FtempNumber, Fxh, Flower, Fupper, Fresult, Fword)
  values ('GX-001', 2, 75, 90, '良好', '财务状况良好，偿债能力和盈利能力较强，营运能力尚有提高余地。');
insert into vx_testResult (FtempNumber, Fxh, Flower, Fupper, Fresult, Fword)
  values ('GX-001', 3, 60, 75, '合格', '财务状况基本正常，部分指标距满意值较远。');
insert into vx_testResult (FtempNumber, Fxh, Flower, Fupper, Fresult, Fword)
  values ('GX-001', 4, -1000, 60, '较差', '财务状况较差，需要改善偿债、盈利和营运能力。');

-- GX-DXPJ 定性评价表: the qualitative items GX-001 reads from its display template (beside the
-- standard content's DXPJ 定性指标评议表 of GXXS-001).
insert into zq_TableManage values (60, 'GX-DXPJ', '定性评价表', 1, 0, '模式报表');
insert into zq_TableDispTemp (Fnumber, FtypeId, Fname, FsFile) values ('GX-DXPJ', 1, '中文  Chinese', {{DISP_DXPJ_1}});

-- The judge template A-Test-001: three indicators with their weights, their scales and the
-- script of its report.
insert into vx_IndexData (FTempNumber, Finterid, Fxh, FindexName, FisFact, FisCompare, FisJudge, FpowerRate)
  values ('A-Test-001', 1, 1, '资产负债率', '是', '否', '是', 40);
insert into vx_IndexData (FTempNumber, Finterid, Fxh, FindexName, FisFact, FisCompare, FisJudge, FpowerRate)
  values ('A-Test-001', 1, 2, '净资产收益率', '是', '否', '是', 35);
insert into vx_IndexData (FTempNumber, Finterid, Fxh, FindexName, FisFact, FisCompare, FisJudge, FpowerRate)
  values ('A-Test-001', 1, 3, '总资产周转率', '是', '否', '是', 25);
insert into vx_thinkOver (FTempNumber, Finterid, FindexName, FpowerName, Fxh, FpowerRange, Fvalue, Fresult)
  values ('A-Test-001', 1, '资产负债率', '偿债能力', 1, '40%以下', 100, '好');
insert into vx_thinkOver (FTempNumber, Finterid, FindexName, FpowerName, Fxh, FpowerRange, Fvalue, Fresult)
  values ('A-Test-001', 1, '资产负债率', '偿债能力', 2, '40%至70%', 70, '一般');
insert into vx_thinkOver (FTempNumber, Finterid, FindexName, FpowerName, Fxh, FpowerRange, Fvalue, Fresult)
  values ('A-Test-001', 1, '资产负债率', '偿债能力', 3, '70%以上', 40, '差');
insert into vx_thinkOver (FTempNumber, Finterid, FindexName, FpowerName, Fxh, FpowerRange, Fvalue, Fresult)
  values ('A-Test-001', 1, '净资产收益率', '盈利能力', 4, '15%以上', 100, '好');
insert into vx_thinkOver (FTempNumber, Finterid, FindexName, FpowerName, Fxh, FpowerRange, Fvalue, Fresult)
  values ('A-Test-001', 1, '净资产收益率', '盈利能力', 5, '5%至15%', 70, '一般');
insert into vx_thinkOver (FTempNumber, Finterid, FindexName, FpowerName, Fxh, FpowerRange, Fvalue, Fresult)
  values ('A-Test-001', 1, '净资产收益率', '盈利能力', 6, '5%以下', 40, '差');
insert into vx_thinkOver (FTempNumber, Finterid, FindexName, FpowerName, Fxh, FpowerRange, Fvalue, Fresult)
  values ('A-Test-001', 1, '总资产周转率', '营运能力', 7, '1.0以上', 100, '好');
insert into vx_thinkOver (FTempNumber, Finterid, FindexName, FpowerName, Fxh, FpowerRange, Fvalue, Fresult)
  values ('A-Test-001', 1, '总资产周转率', '营运能力', 8, '0.5至1.0', 70, '一般');
insert into vx_thinkOver (FTempNumber, Finterid, FindexName, FpowerName, Fxh, FpowerRange, Fvalue, Fresult)
  values ('A-Test-001', 1, '总资产周转率', '营运能力', 9, '0.5以下', 40, '差');
insert into vx_testScript (Finterid, FtempNumber, Fscripter) values (1, 'A-Test-001', {{EVAL_SCRIPT_JUDGE}});
