-- Demo: the value-added-tax return read from the stand-in tax-filing database DBlib/TAXDEMO.FDB
-- (system type 801, connection kind 1). The link of company 001 to it is not the default: the
-- ledger link L001 stays the default, and 连接设置 makes this one the default for reading.

insert into zq_DBList values (3, 'T001', 'TAXDEMO',
  '' || ascii_char(13) || ascii_char(10) || 'TAXDEMO' || ascii_char(13) || ascii_char(10) || '' || ascii_char(13) ||
  ascii_char(10) || 'SYSDBA' || ascii_char(13) || ascii_char(10) || '' || ascii_char(13) || ascii_char(10) || '1' ||
  ascii_char(13) || ascii_char(10) || '演示公司甲申报',
  '演示公司甲申报', 0, '演示软件', '1.0', '演示申报系统', '801', 'FireBird', 0, '', '1=1', 'FYear', 'FMonth', 'FDC',
  'FLine', '0', '001|演示公司甲', '001');

-- ZZS 增值税纳税申报表: title A1:D3, headings in row 4, eight lines from row 5; this month in C,
-- the year so far in D.
insert into zq_TableManage values (3, 'ZZS', '增值税纳税申报表', 1, 0, '数据报表');
insert into zq_ColProperty values ('ZZS', 1, 'XM', '项目', '报表项目', 'A4', 1, 1);
insert into zq_ColProperty values ('ZZS', 2, 'LC', '栏次', '行次', 'B4', 1, 0);
insert into zq_ColProperty values ('ZZS', 3, 'BY', '本月数', '项目数据', 'C4', 1, 0);
insert into zq_ColProperty values ('ZZS', 4, 'LJ', '本年累计', '项目数据', 'D4', 1, 0);
insert into zq_ColCode values ('ZZS', 1, 1, 'BY', 'C');
insert into zq_ColCode values ('ZZS', 1, 2, 'LJ', 'D');
insert into zq_DataArea values ('ZZS', 1, 1, 'C5', 'C12');
insert into zq_DataArea values ('ZZS', 2, 1, 'D5', 'D12');
insert into zq_TitleArea values ('ZZS', 1, 'A1', 'D3');
insert into zq_TableDispTemp (Fnumber, FtypeId, Fname, FsFile) values ('ZZS', 1, '中文  Chinese', {{DISP_ZZS_1}});

-- Its interface for the product of system type 801: the script reads the month's return.
insert into zq_TaxTableInterface (Fid, Fnumber, Fname, FVenderID, FScriptText)
  values (1, 'ZZS', '增值税纳税申报表', 801, {{TAX_SCRIPT_ZZS}});
