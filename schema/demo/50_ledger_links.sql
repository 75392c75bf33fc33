-- Demo: the default ledger links of the two companies to their ledger files DBlib/LEDGER001.FDB
-- and DBlib/LEDGER002.FDB (system type 6, connection kind 1: line 1 of the connection text is
-- the file's name in DBlib, in the form the new-link window writes). L001 is the default link.

insert into zq_DBList values (1, 'L001', 'LEDGER001',
  '.' || ascii_char(13) || ascii_char(10) || 'LEDGER001' || ascii_char(13) || ascii_char(10) || '' || ascii_char(13) || ascii_char(10) || '' || ascii_char(13) || ascii_char(10) || '' || ascii_char(13) || ascii_char(10) || '1' || ascii_char(13) || ascii_char(10) || 'LEDGER001' || ascii_char(13) || ascii_char(10),
  'LEDGER001', 1, '演示软件', '1.0', '演示账务', '6', 'FireBird', 1, '', '1=1', 'b.FYear', 'b.FPeriod', 'b.FDCDC',
  'b.FNumber', '0', '001|演示公司甲', '001');
insert into zq_DBList values (2, 'L002', 'LEDGER002',
  '.' || ascii_char(13) || ascii_char(10) || 'LEDGER002' || ascii_char(13) || ascii_char(10) || '' || ascii_char(13) || ascii_char(10) || '' || ascii_char(13) || ascii_char(10) || '' || ascii_char(13) || ascii_char(10) || '1' || ascii_char(13) || ascii_char(10) || 'LEDGER002' || ascii_char(13) || ascii_char(10),
  'LEDGER002', 0, '演示软件', '1.0', '演示账务', '6', 'FireBird', 1, '', '1=1', 'b.FYear', 'b.FPeriod', 'b.FDCDC',
  'b.FNumber', '0', '002|演示公司乙', '002');
