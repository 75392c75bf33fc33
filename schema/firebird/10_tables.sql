-- The account-set database, Firebird dialect. Runs with isql-fb as well as with the
-- schema tool. Later areas add their tables in files of their own beside this one.

-- Users, company groups and rights --------------------------------------------------------

create table S_UserInfo (
  FUserID    integer not null primary key,
  FUserCode  varchar(40) not null unique,   -- the login code
  FUserName  varchar(80) default '',
  FCorpID    integer default 0,
  FUserPass  varchar(255) default '',       -- stored password form, or clear text until the first login
  FNewPass   varchar(255) default '',       -- a second stored password, valid until its day
  FGroupID   integer default 0,             -- company-group root
  FActived   integer default 1              -- 1: may log in
);

create table S_CORPGROUP (
  FItemID     integer not null primary key,
  FParentID   integer default 0,
  FFullNumber varchar(80) default '',
  FName       varchar(80) default ''
);

-- Rights are kept per user and per role; the views V_S_UserFuncPrmDef and V_S_UserFormList
-- join both. A mask is a text of "0" and "1", one position per form action.
create table S_Role (
  FRoleID   integer not null primary key,
  FRoleName varchar(80) not null unique
);

create table S_UserRole (
  FUserID integer not null,
  FRoleID integer not null,
  primary key (FUserID, FRoleID)
);

create table S_UserFuncPrm (
  FUserID  integer not null,
  FormID   integer not null,
  FPrmMask varchar(40) default '',
  primary key (FUserID, FormID)
);

create table S_RoleFuncPrm (
  FRoleID  integer not null,
  FormID   integer not null,
  FPrmMask varchar(40) default '',
  primary key (FRoleID, FormID)
);

-- Form metadata (read by the main program, prepared outside it) ------------------------------

create table S_FormSet (
  FormID      integer not null primary key,
  FormName    varchar(80) default '',
  FCtrlType   integer default 0,
  FRefresh    integer default 0,
  FLeftCtrl   integer default 0,
  FTopCtrl    integer default 0,
  FBottomCtrl integer default 0,
  FQryCtrl    integer default 0,
  FuncMask    varchar(30) default ''
);

create table S_FormTables (
  FormID         integer not null,
  FInterID       integer not null,
  FType          integer default 0,
  FTabName       varchar(4000) default '',
  FAlias         varchar(20) default '',
  FDataTable     varchar(255) default '',
  FTabLable      varchar(40) default '',
  FKeyField      varchar(200) default '',
  FReadOnlyField varchar(255) default '',
  FSortKeys      varchar(200) default '',
  FGroupStr      varchar(200) default '',
  FAggregateStr  varchar(255) default '',
  FConditionCtrl integer default 0,
  FTreeType      integer default 0,
  FTreeKey       varchar(200) default '',
  FTreeDiv       varchar(20) default '',
  FScriptID      integer default 0,
  primary key (FormID, FInterID)
);

create table S_FormFields (
  FormID      integer not null,
  FTabID      integer not null,
  FIndexID    integer not null,
  FFieldID    varchar(40) default '',
  FFieldName  varchar(50) default '',
  FDataType   integer default 0,
  FVisible    integer default 1,
  FInputed    integer default 0,
  FQryFlag    integer default 0,
  FLinked     integer default 0,
  FReadOnly   integer default 0,
  FSecret     integer default 0,
  FCheckAuth  integer default 0,
  FRefForm    integer default 0,
  FRefType    integer default 0,
  FRow        integer default 0,
  FCol        integer default 0,
  FLen        integer default 0,
  FHeight     integer default 0,
  FSeekGroup  varchar(200) default '',
  FRefGroup   varchar(200) default '',
  FSPremiss   varchar(100) default '',
  FDPremiss   varchar(100) default '',
  FilterE     varchar(100) default '',
  FMTitle     varchar(100) default '',
  Formulas    varchar(200) default '',
  FCalcType   integer default 0,
  FFormat     varchar(100) default '',
  FPreDefType integer default 0,
  FInitValue  varchar(15) default '',
  FAliasName  varchar(50) default '',
  primary key (FormID, FTabID, FIndexID)
);

create table S_FormLink (
  FormID       integer not null,
  FCtrlType    integer not null,
  FIndexID     integer not null,
  FDesc        varchar(100) default '',
  FHotKey      varchar(40) default '',
  FRefFormID   integer default 0,
  FRefCtrlType integer default 0,
  FSPremiss    varchar(100) default '',
  FDPremiss    varchar(100) default '',
  FSpField     varchar(100) default '',
  FLinkMode    integer default 0,
  FilterE      varchar(255) default '',
  FSeekGroup   varchar(200) default '',
  FRefGroup    varchar(200) default '',
  primary key (FormID, FCtrlType, FIndexID)
);

create table S_FormScripts (
  FormID    integer not null,
  FType     integer default 0,
  FScriptID integer not null,
  FScript   blob sub_type text,
  primary key (FormID, FScriptID)
);

create table S_BasalItemEntry (
  FItemID  integer not null,
  FIndex   integer not null,
  FCaption varchar(100) default '',
  FValue   varchar(100) default '',
  primary key (FItemID, FIndex)
);

-- Saved queries of the query frame ----------------------------------------------------------

create table S_QueryList (
  FInterID integer not null primary key,
  FormID   integer not null,
  FName    varchar(80) default '',
  FType    integer default 0,             -- 1: shared with every user
  FUserID  varchar(40) default ''         -- the owner's user code
);

create table S_QueryPlus (
  FormID   integer not null,              -- the FInterID of the S_QueryList row
  FJoinFlg varchar(20),
  FieldID  varchar(40) default '',
  FConfID  integer default 0,             -- operator index
  FQryCon1 varchar(255),
  FQryCon2 varchar(255)
);

-- Document numbers ----------------------------------------------------------------------------

create table S_UNCenter (
  FormID    integer not null,
  FType     integer not null,
  FCodeFlag varchar(20) default '',       -- prefix of the code text
  FCurCode  integer default 0,            -- the counter
  FStep     integer default 1,
  FBegin    integer default 0,
  FCodeLen  integer default 10,           -- minimum digits
  FCtrlType integer default 0,            -- 0: codes are generated
  primary key (FormID, FType)
);

-- Scripts of the analysis templates -----------------------------------------------------------

create table vx_Scripter (
  Finterid    integer,
  FtempNumber varchar(40) not null,
  Fscripter   blob sub_type text
);

create table vx_testScript (
  Finterid    integer,
  FtempNumber varchar(40) not null,
  Fscripter   blob sub_type text
);
