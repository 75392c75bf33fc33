-- Rows every new account set starts with. {{ADMIN_PASSWORD}} is the stored form of the
-- password given when the account set is created.

insert into S_UserInfo (FUserID, FUserCode, FUserName, FCorpID, FUserPass, FNewPass, FGroupID, FActived)
  values (1, 'ADMIN', '系统管理员', 0, {{ADMIN_PASSWORD}}, '', 0, 1);
