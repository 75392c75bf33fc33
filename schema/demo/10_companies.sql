-- Demo: the two companies under analysis. 001 is the own company of every account set (its
-- row comes with the schema's seed rows); the demo names it and adds 002.

update zq_Company set FName = '演示公司甲', FtaxNumber = '91110105DEMO00001X', Fsheng = '北京市', Fcity = '朝阳区',
                      FType = '大型企业'
  where Fnumber = '001';
insert into zq_Company (Fnumber, FName, FtaxNumber, Fsheng, Fcity, FType)
  values ('002', '演示公司乙', '91440300DEMO00002X', '广东省', '深圳市', '中型企业');
