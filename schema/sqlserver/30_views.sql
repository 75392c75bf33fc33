-- Rights views: one row per right of a user on a form, from the user's own rows and from
-- the rows of the roles the user holds.

GO
create view V_S_UserFuncPrmDef (FormID, FUserID, FPrmMask) as
  select FormID, FUserID, FPrmMask from S_UserFuncPrm
  union all
  select r.FormID, u.FUserID, r.FPrmMask from S_RoleFuncPrm r join S_UserRole u on u.FRoleID = r.FRoleID;

-- The forms and built-in windows a user may open: those with a right whose mask grants
-- anything.
GO
create view V_S_UserFormList (FUserID, FormID) as
  select distinct FUserID, FormID from V_S_UserFuncPrmDef where FPrmMask like '%1%';
GO
