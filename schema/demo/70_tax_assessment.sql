-- Demo: the tax-assessment template NS-001 of all industries (FVocationType 0000). Its
-- calculation script compares this period with the base period: page 1 (指标评估) the three
-- figures of its items of page 1, read from the stored PROFIT and BALANCE by GETT; page 2
-- (疑点明细) its two checks, each a cell formula held against the bounds of its rule. On 001 at
-- 2006-12 against 2006-01 (by month) both checks fall outside their bounds: 收入利润弹性系数 3.00
-- (0.80 .. 1.20) and 销售净利率 7.50 (8.00 .. 30.00), so 疑点数 2 and 疑点比率 66.67%.
-- NS-001 keeps its bands in its rules; the warning standards (预警指标值, Tax-2005-cwzb) are
-- those of the standard template NSPG-001.

insert into vx_testTemp (FVocationType, FtypeName, FtempNumber, FTempName, Fpagecount, FpageTitle, Fscripter_c, Fscripter_W, Fnote)
  values ('0000', '纳税评估', 'NS-001', '企业纳税评估', 2, '指标评估|疑点明细', {{TAX_NS001_CALC}}, {{TAX_NS001_WORD}},
  '本期与基期的收入、利润和资产比较，收入利润弹性与销售净利率的疑点检查');

insert into vx_testItem (FtempNumber, Fxh, FitemName, FtypeName, Fformular, Fnote)
  values ('NS-001', 1, '主营业务收入', 1, 'PROFIT,1,BQ', '本月收入与基期比较');
insert into vx_testItem (FtempNumber, Fxh, FitemName, FtypeName, Fformular, Fnote)
  values ('NS-001', 2, '净利润', 1, 'PROFIT,16,BQ', '本月净利润与基期比较');
insert into vx_testItem (FtempNumber, Fxh, FitemName, FtypeName, Fformular, Fnote)
  values ('NS-001', 3, '资产总计', 1, 'BALANCE,16,QM', '期末资产与基期比较');
insert into vx_testItem (FtempNumber, Fxh, FitemName, FtypeName, Fformular, Fnote)
  values ('NS-001', 4, '收入利润弹性系数', 2,
  '((GETT("PROFIT,16,BQ,XCOMPANY,0,0")-GETT("PROFIT,16,BQ,XCOMPANY,J,J"))/GETT("PROFIT,16,BQ,XCOMPANY,J,J"))/((GETT("PROFIT,1,BQ,XCOMPANY,0,0")-GETT("PROFIT,1,BQ,XCOMPANY,J,J"))/GETT("PROFIT,1,BQ,XCOMPANY,J,J"))',
  '净利润变动率与收入变动率之比');
insert into vx_testItem (FtempNumber, Fxh, FitemName, FtypeName, Fformular, Fnote)
  values ('NS-001', 5, '销售净利率(%)', 2, 'GETT("PROFIT,16,LJ,XCOMPANY,0,0")/GETT("PROFIT,1,LJ,XCOMPANY,0,0")*100',
  '本年累计净利润占收入的比例');

insert into vx_testRules (FtempNumber, Fxh, FitemName, FruleName, Fupper, Flower, Fweight, Fnote)
  values ('NS-001', 1, '收入利润弹性系数', '区间', 1.2, 0.8, 1, '利润增长明显快于收入增长，可能少计收入或多转成本');
insert into vx_testRules (FtempNumber, Fxh, FitemName, FruleName, Fupper, Flower, Fweight, Fnote)
  values ('NS-001', 2, '销售净利率(%)', '区间', 30, 8, 1, '销售净利率低于预警下限，可能隐瞒收入或多列费用');

insert into vx_testResult (FtempNumber, Fxh, Flower, Fupper, Fresult, Fword)
  values ('NS-001', 1, 0, 0, '正常', '未发现纳税疑点。');
insert into vx_testResult (FtempNumber, Fxh, Flower, Fupper, Fresult, Fword)
  values ('NS-001', 2, 1, 99, '关注', '存在纳税疑点，建议约谈企业核实。');

insert into vx_testDispStruc (FtempType, FTempNumber, fxh, FFieldName, FdispName, Fwidth, Fhidedup) values ('纳税评估', 'NS-001', 1, 'Fxh', '序号', 40, 0);
insert into vx_testDispStruc (FtempType, FTempNumber, fxh, FFieldName, FdispName, Fwidth, Fhidedup) values ('纳税评估', 'NS-001', 2, 'FitemName', '评估项目', 140, 0);
insert into vx_testDispStruc (FtempType, FTempNumber, fxh, FFieldName, FdispName, Fwidth, Fhidedup) values ('纳税评估', 'NS-001', 3, 'FcurValue', '本期值', 100, 0);
insert into vx_testDispStruc (FtempType, FTempNumber, fxh, FFieldName, FdispName, Fwidth, Fhidedup) values ('纳税评估', 'NS-001', 4, 'FbaseValue', '基期值', 100, 0);
insert into vx_testDispStruc (FtempType, FTempNumber, fxh, FFieldName, FdispName, Fwidth, Fhidedup) values ('纳税评估', 'NS-001', 5, 'Fchange', '变动率|(%)', 70, 0);
insert into vx_testDispStruc (FtempType, FTempNumber, fxh, FFieldName, FdispName, Fwidth, Fhidedup) values ('纳税评估', 'NS-001', 6, 'Flower', '预警区间|下限', 70, 0);
insert into vx_testDispStruc (FtempType, FTempNumber, fxh, FFieldName, FdispName, Fwidth, Fhidedup) values ('纳税评估', 'NS-001', 7, 'Fupper', '预警区间|上限', 70, 0);
insert into vx_testDispStruc (FtempType, FTempNumber, fxh, FFieldName, FdispName, Fwidth, Fhidedup) values ('纳税评估', 'NS-001', 8, 'Fnote', '说明', 300, 0);

