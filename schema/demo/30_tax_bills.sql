-- Demo: the sample document table of the tax-bill forms, its 56 bills of 2025 (value-added
-- tax and individual income tax monthly, corporate income tax quarterly, for 001 and 002),
-- their document counter, the yearly view and the per-period procedure.

create table zq_DemoTaxBill (
  FBillNo     varchar(20) not null primary key,
  FDate       date,
  FcompNumber varchar(20) default '',
  FName       varchar(80) default '',
  FTaxType    varchar(20) default '',
  FPeriod     varchar(7) default '',        -- yyyy-mm of the tax period (the quarter's last month)
  FTaxBase    numeric(18, 2) default 0,
  FAmount     numeric(18, 2) default 0,
  FChecked    varchar(1) default '0',       -- "1": checked
  FNote       blob sub_type text,
  FUserCode   varchar(40) default ''
);

set term ^ ;

-- Bills month by month, per company value-added tax, then individual income tax, and at a
-- quarter's end corporate income tax; 002 is 0.6 of 001's size.
execute block as
  declare m integer = 1;
  declare c integer;
  declare n integer = 0;
  declare comp varchar(20);
  declare cname varchar(80);
  declare f numeric(18, 4);
  declare base numeric(18, 2);
  declare d date;
  declare period varchar(7);
  declare checked varchar(1);
begin
  while (m <= 12) do
  begin
    d = dateadd(-1 day to dateadd(m month to date '2025-01-01'));
    period = '2025-' || lpad(m, 2, '0');
    checked = iif(m <= 10, '1', '0');
    c = 1;
    while (c <= 2) do
    begin
      comp = iif(c = 1, '001', '002');
      cname = iif(c = 1, '演示公司甲', '演示公司乙');
      f = iif(c = 1, 1.0, 0.6);
      n = n + 1;
      base = (80000 + 2000 * m + mod(m, 3) * 1500) * f;
      insert into zq_DemoTaxBill (FBillNo, FDate, FcompNumber, FName, FTaxType, FPeriod, FTaxBase, FAmount,
                                  FChecked, FNote, FUserCode)
        values ('SB' || lpad(:n, 6, '0'), :d, :comp, :cname, '增值税', :period, :base, cast(:base * 0.13 as numeric(18, 2)),
                :checked, '2025年' || :m || '月增值税申报', 'ADMIN');
      n = n + 1;
      base = (30000 + 500 * m) * f;
      insert into zq_DemoTaxBill (FBillNo, FDate, FcompNumber, FName, FTaxType, FPeriod, FTaxBase, FAmount,
                                  FChecked, FNote, FUserCode)
        values ('SB' || lpad(:n, 6, '0'), :d, :comp, :cname, '个人所得税', :period, :base,
                cast(:base * 0.03 as numeric(18, 2)), :checked, '2025年' || :m || '月代扣代缴', 'ADMIN');
      if (mod(m, 3) = 0) then
      begin
        n = n + 1;
        base = (60000 + 10000 * (m / 3)) * f;
        insert into zq_DemoTaxBill (FBillNo, FDate, FcompNumber, FName, FTaxType, FPeriod, FTaxBase, FAmount,
                                    FChecked, FNote, FUserCode)
          values ('SB' || lpad(:n, 6, '0'), :d, :comp, :cname, '企业所得税', :period, :base,
                  cast(:base * 0.25 as numeric(18, 2)), :checked, '2025年第' || (:m / 3) || '季度预缴', 'ADMIN');
      end
      c = c + 1;
    end
    m = m + 1;
  end
end^

-- The tax of each period of one company and one tax type.
create procedure zq_DemoTaxByPeriod (ACOMPANY varchar(20), ATAXTYPE varchar(20))
  returns (FPERIOD varchar(7), FTAXBASE numeric(18, 2), FAMOUNT numeric(18, 2))
as
begin
  for select FPeriod, sum(FTaxBase), sum(FAmount) from zq_DemoTaxBill
      where FcompNumber = :ACOMPANY and FTaxType = :ATAXTYPE
      group by FPeriod order by FPeriod
      into :FPERIOD, :FTAXBASE, :FAMOUNT
  do suspend;
end^

set term ; ^

-- The year's tax of each company by tax type.
create view zq_DemoTaxYear (FNAME, FVAT, FPIT, FCIT, FTOTAL) as
  select FName,
         sum(iif(FTaxType = '增值税', FAmount, 0)),
         sum(iif(FTaxType = '个人所得税', FAmount, 0)),
         sum(iif(FTaxType = '企业所得税', FAmount, 0)),
         sum(FAmount)
  from zq_DemoTaxBill group by FcompNumber, FName;

-- The next bill is SB000057.
insert into S_UNCenter (FormID, FType, FCodeFlag, FCurCode, FStep, FBegin, FCodeLen, FCtrlType)
  values (20, 100, 'SB', 56, 1, 0, 6, 0);
