-- Demo: the analysis-report templates of the Word reports. Each has one paragraph (主结构), a few
-- indicators and chart series for the template editor, and the report script that writes its
-- paragraph document (one script for all four; it reads the template's name by its number).
-- The covers of 001 and 002 are Word documents with a title page and the bookmark "目录".

insert into vx_template (Fid, FvocationNumber, FtempNumber, FtempName, Ftype, Fnote)
  values (1, '0101', 'CW-001', '财务状况分析', 1, '资产规模与盈利');
insert into vx_template (Fid, FvocationNumber, FtempNumber, FtempName, Ftype, Fnote)
  values (2, '0101', 'CW-002', '偿债能力分析', 1, '负债与偿债能力');
insert into vx_template (Fid, FvocationNumber, FtempNumber, FtempName, Ftype, Fnote)
  values (3, '0101', 'SW-001', '税负分析', 2, '税负水平');
insert into vx_template (Fid, FvocationNumber, FtempNumber, FtempName, Ftype, Fnote)
  values (4, '0101', 'ZH-001', '综合评价', 3, '财务与税务综合');

insert into vx_MainStruct (FTempNumber, FTempName, FVocationType, Finterid, Fanatype, Fcontent, FparagraphName)
  values ('CW-001', '财务状况分析', '0101', 1, '图形', '资产总计与净利润', '财务状况');
insert into vx_MainStruct (FTempNumber, FTempName, FVocationType, Finterid, Fanatype, Fcontent, FparagraphName)
  values ('CW-002', '偿债能力分析', '0101', 1, '指标', '资产负债率', '偿债能力');
insert into vx_MainStruct (FTempNumber, FTempName, FVocationType, Finterid, Fanatype, Fcontent, FparagraphName)
  values ('SW-001', '税负分析', '0101', 1, '表格', '增值税税负', '税负');
insert into vx_MainStruct (FTempNumber, FTempName, FVocationType, Finterid, Fanatype, Fcontent, FparagraphName)
  values ('ZH-001', '综合评价', '0101', 1, '评测', '综合得分', '综合评价');

insert into vx_IndexData (FTempNumber, Finterid, Fxh, FindexName, FisFact, FisCompare, FisJudge, FpowerRate)
  values ('CW-001', 1, 1, '总资产净利率', '是', '是', '否', 0.5);
insert into vx_IndexData (FTempNumber, Finterid, Fxh, FindexName, FisFact, FisCompare, FisJudge, FpowerRate)
  values ('CW-001', 1, 2, '总资产周转率', '是', '否', '否', 0.5);
insert into vx_IndexData (FTempNumber, Finterid, Fxh, FindexName, FisFact, FisCompare, FisJudge, FpowerRate)
  values ('CW-002', 1, 1, '资产负债率', '是', '是', '是', 1);

insert into vx_chartData (FTempNumber, FinterId, Fxh, FChartType, Flabel, FlabelVisible, FseriesNo, Fcxh, FxSeriesType,
                          FxSeriesContent, Fmark, FMarkType, FGetType, FFix, FFormular)
  values ('CW-001', 1, 1, '柱图', '资产总计', 1, 1, 1, 'Bar', '2006年', 1, 'smsValue', '公式取数', '',
          'GETT("BALANCE,16,QM,XCOMPANY,0,0")');
insert into vx_chartData (FTempNumber, FinterId, Fxh, FChartType, Flabel, FlabelVisible, FseriesNo, Fcxh, FxSeriesType,
                          FxSeriesContent, Fmark, FMarkType, FGetType, FFix, FFormular)
  values ('CW-001', 1, 2, '柱图', '净利润', 1, 1, 2, 'Bar', '2006年', 1, 'smsValue', '公式取数', '',
          'GETT("PROFIT,16,LJ,XCOMPANY,0,0")');
insert into vx_chartData (FTempNumber, FinterId, Fxh, FChartType, Flabel, FlabelVisible, FseriesNo, Fcxh, FxSeriesType,
                          FxSeriesContent, Fmark, FMarkType, FGetType, FFix, FFormular)
  values ('CW-002', 1, 1, '柱图', '负债合计', 1, 1, 1, 'Bar', '2006年', 1, 'smsValue', '公式取数', '',
          'GETT("BALANCE,29,QM,XCOMPANY,0,0")');

insert into vx_Scripter (Finterid, FtempNumber, Fscripter) values (1, 'CW-001', {{WORD_REPORT_SCRIPT}});
insert into vx_Scripter (Finterid, FtempNumber, Fscripter) values (2, 'CW-002', {{WORD_REPORT_SCRIPT}});
insert into vx_Scripter (Finterid, FtempNumber, Fscripter) values (3, 'SW-001', {{WORD_REPORT_SCRIPT}});
insert into vx_Scripter (Finterid, FtempNumber, Fscripter) values (4, 'ZH-001', {{WORD_REPORT_SCRIPT}});

update zq_Company set Flogo = {{WORD_COVER_001}} where Fnumber = '001';
update zq_Company set Flogo = {{WORD_COVER_002}} where Fnumber = '002';
