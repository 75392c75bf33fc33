-- Demo: company groups and the value lists of the sample forms.

insert into S_CORPGROUP (FItemID, FParentID, FFullNumber, FName) values (1, 0, '01', '华北区');
insert into S_CORPGROUP (FItemID, FParentID, FFullNumber, FName) values (2, 1, '0101', '北京');
insert into S_CORPGROUP (FItemID, FParentID, FFullNumber, FName) values (3, 1, '0102', '天津');
insert into S_CORPGROUP (FItemID, FParentID, FFullNumber, FName) values (4, 0, '02', '华南区');
insert into S_CORPGROUP (FItemID, FParentID, FFullNumber, FName) values (5, 4, '0201', '广州');
insert into S_CORPGROUP (FItemID, FParentID, FFullNumber, FName) values (6, 4, '0202', '深圳');
insert into S_CORPGROUP (FItemID, FParentID, FFullNumber, FName) values (7, 0, '03', '华东区');
insert into S_CORPGROUP (FItemID, FParentID, FFullNumber, FName) values (8, 7, '0301', '上海');

-- 1 企业规模
insert into S_BasalItemEntry (FItemID, FIndex, FCaption, FValue) values (1, 1, '大型企业', '');
insert into S_BasalItemEntry (FItemID, FIndex, FCaption, FValue) values (1, 2, '中型企业', '');
insert into S_BasalItemEntry (FItemID, FIndex, FCaption, FValue) values (1, 3, '小型企业', '');
-- 2 税种
insert into S_BasalItemEntry (FItemID, FIndex, FCaption, FValue) values (2, 1, '增值税', '');
insert into S_BasalItemEntry (FItemID, FIndex, FCaption, FValue) values (2, 2, '企业所得税', '');
insert into S_BasalItemEntry (FItemID, FIndex, FCaption, FValue) values (2, 3, '个人所得税', '');
insert into S_BasalItemEntry (FItemID, FIndex, FCaption, FValue) values (2, 4, '印花税', '');
