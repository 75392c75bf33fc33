-- Rows every new account set starts with for the financial reports: the header-id counter,
-- the column attributes of the designer (FieldType.dat, bound as {{FIELD_TYPE_DAT}}), the
-- fixed companies and the two standard statements as templates of one column group.

insert into zq_MaxInterid (fmaxinterid) values (1);
insert into zq_FileList (Ftype, fnumber, Fimage) values (5, '001', {{FIELD_TYPE_DAT}});
insert into zq_Company (Fnumber, FName) values ('000', N'合并报表');
insert into zq_Company (Fnumber, FName) values ('001', N'本公司');
insert into zq_Company (Fnumber, FName) values ('xCompany', 'xCompany');

-- BALANCE 资产负债表: title A1:D3, headings in row 4, lines from row 5.
insert into zq_TableManage values (1, 'BALANCE', N'资产负债表', 1, 0, N'数据报表');
insert into zq_ColProperty values ('BALANCE', 1, 'XM', N'项目', N'报表项目', 'A4', 1, 1);
insert into zq_ColProperty values ('BALANCE', 2, 'HC', N'行次', N'行次', 'B4', 1, 0);
insert into zq_ColProperty values ('BALANCE', 3, 'QM', N'期末数', N'项目数据', 'C4', 1, 0);
insert into zq_ColProperty values ('BALANCE', 4, 'QC', N'年初数', N'项目数据', 'D4', 1, 0);
insert into zq_ColCode values ('BALANCE', 1, 1, 'QM', 'C');
insert into zq_ColCode values ('BALANCE', 1, 2, 'QC', 'D');
insert into zq_KeyItemTable values (1, 'BALANCE', 1, '000', N'货币资金', 'A5', 5);
insert into zq_KeyItemTable values (2, 'BALANCE', 1, '000', N'应收账款', 'A6', 6);
insert into zq_KeyItemTable values (3, 'BALANCE', 1, '000', N'存货', 'A7', 7);
insert into zq_KeyItemTable values (4, 'BALANCE', 1, '000', N'流动资产合计', 'A8', 8);
insert into zq_KeyItemTable values (5, 'BALANCE', 1, '000', N'固定资产原价', 'A9', 9);
insert into zq_KeyItemTable values (6, 'BALANCE', 1, '000', N'减：累计折旧', 'A10', 10);
insert into zq_KeyItemTable values (7, 'BALANCE', 1, '000', N'固定资产净值', 'A11', 11);
insert into zq_KeyItemTable values (8, 'BALANCE', 1, '000', N'资产总计', 'A12', 12);
insert into zq_KeyItemTable values (9, 'BALANCE', 1, '000', N'短期借款', 'A13', 13);
insert into zq_KeyItemTable values (10, 'BALANCE', 1, '000', N'应付账款', 'A14', 14);
insert into zq_KeyItemTable values (11, 'BALANCE', 1, '000', N'应交税费', 'A15', 15);
insert into zq_KeyItemTable values (12, 'BALANCE', 1, '000', N'负债合计', 'A16', 16);
insert into zq_KeyItemTable values (13, 'BALANCE', 1, '000', N'实收资本', 'A17', 17);
insert into zq_KeyItemTable values (14, 'BALANCE', 1, '000', N'未分配利润', 'A18', 18);
insert into zq_KeyItemTable values (15, 'BALANCE', 1, '000', N'所有者权益合计', 'A19', 19);
insert into zq_KeyItemTable values (16, 'BALANCE', 1, '000', N'负债和所有者权益总计', 'A20', 20);
insert into zq_DataArea values ('BALANCE', 1, 1, 'C5', 'C20');
insert into zq_DataArea values ('BALANCE', 2, 1, 'D5', 'D20');
insert into zq_TitleArea values ('BALANCE', 1, 'A1', 'D3');
insert into zq_itemDiction (FID, Fnumber, Fname, Fnote) values (1, '0101', N'货币资金', N'资产负债表');
insert into zq_itemDiction (FID, Fnumber, Fname, Fnote) values (2, '0102', N'应收账款', N'资产负债表');
insert into zq_itemDiction (FID, Fnumber, Fname, Fnote) values (3, '0103', N'存货', N'资产负债表');
insert into zq_itemDiction (FID, Fnumber, Fname, Fnote) values (4, '0104', N'流动资产合计', N'资产负债表');
insert into zq_itemDiction (FID, Fnumber, Fname, Fnote) values (5, '0105', N'固定资产原价', N'资产负债表');
insert into zq_itemDiction (FID, Fnumber, Fname, Fnote) values (6, '0106', N'减：累计折旧', N'资产负债表');
insert into zq_itemDiction (FID, Fnumber, Fname, Fnote) values (7, '0107', N'固定资产净值', N'资产负债表');
insert into zq_itemDiction (FID, Fnumber, Fname, Fnote) values (8, '0108', N'资产总计', N'资产负债表');
insert into zq_itemDiction (FID, Fnumber, Fname, Fnote) values (9, '0109', N'短期借款', N'资产负债表');
insert into zq_itemDiction (FID, Fnumber, Fname, Fnote) values (10, '0110', N'应付账款', N'资产负债表');
insert into zq_itemDiction (FID, Fnumber, Fname, Fnote) values (11, '0111', N'应交税费', N'资产负债表');
insert into zq_itemDiction (FID, Fnumber, Fname, Fnote) values (12, '0112', N'负债合计', N'资产负债表');
insert into zq_itemDiction (FID, Fnumber, Fname, Fnote) values (13, '0113', N'实收资本', N'资产负债表');
insert into zq_itemDiction (FID, Fnumber, Fname, Fnote) values (14, '0114', N'未分配利润', N'资产负债表');
insert into zq_itemDiction (FID, Fnumber, Fname, Fnote) values (15, '0115', N'所有者权益合计', N'资产负债表');
insert into zq_itemDiction (FID, Fnumber, Fname, Fnote) values (16, '0116', N'负债和所有者权益总计', N'资产负债表');

-- PROFIT 利润表: title A1:D3, headings in row 4, lines from row 5.
insert into zq_TableManage values (2, 'PROFIT', N'利润表', 1, 0, N'数据报表');
insert into zq_ColProperty values ('PROFIT', 1, 'XM', N'项目', N'报表项目', 'A4', 1, 1);
insert into zq_ColProperty values ('PROFIT', 2, 'HC', N'行次', N'行次', 'B4', 1, 0);
insert into zq_ColProperty values ('PROFIT', 3, 'BQ', N'本期数', N'项目数据', 'C4', 1, 0);
insert into zq_ColProperty values ('PROFIT', 4, 'LJ', N'本年累计数', N'项目数据', 'D4', 1, 0);
insert into zq_ColCode values ('PROFIT', 1, 1, 'BQ', 'C');
insert into zq_ColCode values ('PROFIT', 1, 2, 'LJ', 'D');
insert into zq_KeyItemTable values (1, 'PROFIT', 1, '000', N'主营业务收入', 'A5', 5);
insert into zq_KeyItemTable values (2, 'PROFIT', 1, '000', N'主营业务成本', 'A6', 6);
insert into zq_KeyItemTable values (3, 'PROFIT', 1, '000', N'销售费用', 'A7', 7);
insert into zq_KeyItemTable values (4, 'PROFIT', 1, '000', N'管理费用', 'A8', 8);
insert into zq_KeyItemTable values (5, 'PROFIT', 1, '000', N'财务费用', 'A9', 9);
insert into zq_KeyItemTable values (6, 'PROFIT', 1, '000', N'营业利润', 'A10', 10);
insert into zq_KeyItemTable values (7, 'PROFIT', 1, '000', N'利润总额', 'A11', 11);
insert into zq_KeyItemTable values (8, 'PROFIT', 1, '000', N'所得税费用', 'A12', 12);
insert into zq_KeyItemTable values (9, 'PROFIT', 1, '000', N'净利润', 'A13', 13);
insert into zq_DataArea values ('PROFIT', 1, 1, 'C5', 'C13');
insert into zq_DataArea values ('PROFIT', 2, 1, 'D5', 'D13');
insert into zq_TitleArea values ('PROFIT', 1, 'A1', 'D3');
insert into zq_itemDiction (FID, Fnumber, Fname, Fnote) values (17, '0201', N'主营业务收入', N'利润表');
insert into zq_itemDiction (FID, Fnumber, Fname, Fnote) values (18, '0202', N'主营业务成本', N'利润表');
insert into zq_itemDiction (FID, Fnumber, Fname, Fnote) values (19, '0203', N'销售费用', N'利润表');
insert into zq_itemDiction (FID, Fnumber, Fname, Fnote) values (20, '0204', N'管理费用', N'利润表');
insert into zq_itemDiction (FID, Fnumber, Fname, Fnote) values (21, '0205', N'财务费用', N'利润表');
insert into zq_itemDiction (FID, Fnumber, Fname, Fnote) values (22, '0206', N'营业利润', N'利润表');
insert into zq_itemDiction (FID, Fnumber, Fname, Fnote) values (23, '0207', N'利润总额', N'利润表');
insert into zq_itemDiction (FID, Fnumber, Fname, Fnote) values (24, '0208', N'所得税费用', N'利润表');
insert into zq_itemDiction (FID, Fnumber, Fname, Fnote) values (25, '0209', N'净利润', N'利润表');
GO
