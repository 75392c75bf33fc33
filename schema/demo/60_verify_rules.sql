-- Demo: the verification rules of the two statements (cell = expression of the cell formula
-- language), checked by 校对 in the report input and edit windows.

insert into zq_TableVerify (fnumber, fType, fxh, fname, Fexpression)
  values ('BALANCE', 1, 1, 'C12=C16+C19', '期末数：资产总计 = 负债合计 + 所有者权益合计');
insert into zq_TableVerify (fnumber, fType, fxh, fname, Fexpression)
  values ('BALANCE', 1, 2, 'D12=D16+D19', '年初数：资产总计 = 负债合计 + 所有者权益合计');
insert into zq_TableVerify (fnumber, fType, fxh, fname, Fexpression)
  values ('PROFIT', 1, 1, 'C13=C11-C12', '本期数：净利润 = 利润总额 - 所得税费用');
insert into zq_TableVerify (fnumber, fType, fxh, fname, Fexpression)
  values ('PROFIT', 1, 2, 'D13=D11-D12', '本年累计数：净利润 = 利润总额 - 所得税费用');
