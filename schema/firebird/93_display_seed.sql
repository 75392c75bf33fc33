-- The display templates of the two standard statements, in Chinese (1) and English (3):
-- workbooks made by the program and bound as {{DISP_<report>_<type>}}.
insert into zq_TableDispTemp (Fnumber, FtypeId, Fname, FsFile) values ('BALANCE', 1, '中文  Chinese', {{DISP_BALANCE_1}});
insert into zq_TableDispTemp (Fnumber, FtypeId, Fname, FsFile) values ('BALANCE', 3, '英文  English', {{DISP_BALANCE_3}});
insert into zq_TableDispTemp (Fnumber, FtypeId, Fname, FsFile) values ('PROFIT', 1, '中文  Chinese', {{DISP_PROFIT_1}});
insert into zq_TableDispTemp (Fnumber, FtypeId, Fname, FsFile) values ('PROFIT', 3, '英文  English', {{DISP_PROFIT_3}});
