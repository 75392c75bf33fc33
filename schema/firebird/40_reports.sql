-- Financial reports: stored statements, standard values, report templates, companies and
-- ledger links. Statements write several of these tables by position, so the column order
-- below is part of the interface. Text columns compare without regard to case (UNICODE_CI)
-- as they do on SQL Server: formulas meet report numbers upper-cased.

-- Stored statements: one header per report, company and period, one row per cell -----------

create table zq_FinanceData (
  Fyear       integer not null,
  Fperiod     integer not null,
  Fnumber     varchar(40) not null collate UNICODE_CI,   -- report number
  FcompNumber varchar(40) not null collate UNICODE_CI,   -- company number
  Finterid    integer not null                           -- header id from zq_MaxInterid
);
create unique index ZQ_FINANCEDATA_ID on zq_FinanceData (Finterid);
create unique index ZQ_FINANCEDATA_KEY on zq_FinanceData (Fyear, Fperiod, Fnumber, FcompNumber);

create table zq_FinanceDataEntry (
  FinterId  integer not null,
  fentryid  integer not null,
  Fposition varchar(20) collate UNICODE_CI,              -- cell name such as C7
  FRow      integer,
  Fvalue    varchar(60) collate UNICODE_CI               -- the number in general notation
);
create unique index ZQ_FINANCEDATAENTRY_ID on zq_FinanceDataEntry (FinterId, fentryid);
create index ZQ_FINANCEDATAENTRY_POS on zq_FinanceDataEntry (FinterId, Fposition);

-- The next free header id of zq_FinanceData and zq_LibStandard (one row).
create table zq_MaxInterid (
  fmaxinterid integer not null
);

-- Standard values: the same layout, keyed by industry, template, report, size and area ------

create table zq_LibStandard (
  FvocationType varchar(40) not null collate UNICODE_CI,  -- industry
  FtempNumber   varchar(40) not null collate UNICODE_CI,  -- evaluation template
  Fnumber       varchar(40) not null collate UNICODE_CI,  -- report number
  FType         varchar(40) not null collate UNICODE_CI,  -- enterprise size
  Finterid      integer not null,
  FArea         varchar(80) not null collate UNICODE_CI
);
create unique index ZQ_LIBSTANDARD_ID on zq_LibStandard (Finterid);
create unique index ZQ_LIBSTANDARD_KEY on zq_LibStandard (FvocationType, FtempNumber, Fnumber, FType, FArea);

create table zq_LibStandardentry (
  FinterId  integer not null,
  fentryid  integer not null,
  Fposition varchar(20) collate UNICODE_CI,
  FRow      integer,
  Fvalue    varchar(60) collate UNICODE_CI
);
create unique index ZQ_LIBSTANDARDENTRY_ID on zq_LibStandardentry (FinterId, fentryid);
create index ZQ_LIBSTANDARDENTRY_POS on zq_LibStandardentry (FinterId, Fposition);

-- Report templates ---------------------------------------------------------------------------

create table zq_TableManage (
  Fid         integer not null,
  Fnumber     varchar(40) not null collate UNICODE_CI,
  Fname       varchar(100) collate UNICODE_CI,
  FgroupCount integer,
  Fsystem     integer,
  FtypeName   varchar(40) collate UNICODE_CI           -- 数据报表 / 预算表 / 标准表 / 模式报表
);
create unique index ZQ_TABLEMANAGE_NUMBER on zq_TableManage (Fnumber);

create table zq_ColProperty (
  fnumber        varchar(40) not null collate UNICODE_CI,
  FcolIndex      integer not null,                     -- sheet column 1..
  FcolNumber     varchar(40) collate UNICODE_CI,        -- column code
  FcolName       varchar(100) collate UNICODE_CI,
  FType          varchar(40) collate UNICODE_CI,        -- column attribute (FieldType.dat)
  FtitlePosition varchar(20) collate UNICODE_CI,        -- the heading cell
  fgroup         integer,
  FisKey         integer                               -- 1: the key column of its group
);
create index ZQ_COLPROPERTY_NUMBER on zq_ColProperty (fnumber, FcolIndex);

create table zq_ColCode (
  Fnumber    varchar(40) not null collate UNICODE_CI,
  Fgroup     integer,
  Fxh        integer,
  FcolNumber varchar(40) collate UNICODE_CI,
  Fposition  varchar(20) collate UNICODE_CI             -- the column letters
);
create index ZQ_COLCODE_NUMBER on zq_ColCode (Fnumber, Fgroup);

create table zq_KeyItemTable (
  fid         integer not null,
  fnumber     varchar(40) not null collate UNICODE_CI,
  Fgroup      integer,
  FcompNumber varchar(40) collate UNICODE_CI,
  fname       varchar(255) collate UNICODE_CI,          -- item name
  fposition   varchar(20) collate UNICODE_CI,
  frow        integer
);
create index ZQ_KEYITEMTABLE_NUMBER on zq_KeyItemTable (fnumber, Fgroup);

create table zq_DataArea (
  Fnumber        varchar(40) not null collate UNICODE_CI,
  Fxh            integer,
  fgroup         integer,
  fstartPosition varchar(20) collate UNICODE_CI,
  fendPosition   varchar(20) collate UNICODE_CI
);
create index ZQ_DATAAREA_NUMBER on zq_DataArea (Fnumber, Fxh);

create table zq_TitleArea (
  Fnumber        varchar(40) not null collate UNICODE_CI,
  Fxh            integer,
  FstartPosition varchar(20) collate UNICODE_CI,
  FendPosition   varchar(20) collate UNICODE_CI
);
create index ZQ_TITLEAREA_NUMBER on zq_TitleArea (Fnumber);

-- Cell formulas: company "0" holds the preset ones of a template.
create table ZQ_TABLEFORMULARTEMP (
  FcompNumber varchar(40) collate UNICODE_CI,
  fnumber     varchar(40) not null collate UNICODE_CI,
  fxh         integer,
  fgroup      integer,
  FcolNumber  varchar(40) collate UNICODE_CI,
  FcolName    varchar(100) collate UNICODE_CI,
  fposition   varchar(20) collate UNICODE_CI,
  fformular   varchar(4000) collate UNICODE_CI
);
create index ZQ_TABLEFORMULARTEMP_NUMBER on ZQ_TABLEFORMULARTEMP (fnumber, FcompNumber);

-- Display templates: one workbook per report and language type (1..5).
create table zq_TableDispTemp (
  Fnumber varchar(40) not null collate UNICODE_CI,
  FtypeId integer,
  Fname   varchar(40) collate UNICODE_CI,
  FsFile  blob sub_type 0
);
create index ZQ_TABLEDISPTEMP_NUMBER on zq_TableDispTemp (Fnumber, FtypeId);

create table zq_TableVerify (
  fnumber     varchar(40) not null collate UNICODE_CI,
  fType       integer,
  fxh         integer,
  fname       varchar(255) collate UNICODE_CI,
  Fexpression varchar(4000) collate UNICODE_CI
);
create index ZQ_TABLEVERIFY_NUMBER on zq_TableVerify (fnumber, fType);

-- The dictionary of report items, grouped by note.
create table zq_itemDiction (
  FID     integer not null,
  Fnumber varchar(40) collate UNICODE_CI,
  Fname   varchar(255) collate UNICODE_CI,
  Fnote   varchar(100) collate UNICODE_CI
);

-- Files kept in the account set (type 5, number 001: FieldType.dat, the column attributes).
create table zq_FileList (
  Ftype   integer not null,
  fnumber varchar(40) not null collate UNICODE_CI,
  Fimage  blob sub_type 0
);

-- Companies and ledger links ----------------------------------------------------------------

create table zq_Company (
  Fnumber    varchar(40) not null collate UNICODE_CI,   -- 001 own company / 000 consolidated / xCompany
  FName      varchar(255) collate UNICODE_CI,
  FtaxNumber varchar(40) collate UNICODE_CI,
  Fsheng     varchar(80) collate UNICODE_CI,             -- province
  Fcity      varchar(80) collate UNICODE_CI,             -- area within the province
  FType      varchar(40) collate UNICODE_CI,             -- enterprise size
  Flogo      blob sub_type 0                            -- report cover document
);
create unique index ZQ_COMPANY_NUMBER on zq_Company (Fnumber);

-- The accounting products that can be linked.
create table zq_Vendor (
  Fid         integer not null,
  Fvendor     varchar(100) collate UNICODE_CI,
  Fversion    varchar(100) collate UNICODE_CI,
  FType       varchar(40) collate UNICODE_CI,
  FSystemType varchar(20) collate UNICODE_CI,
  Fdb         varchar(100) collate UNICODE_CI,
  FkmType     integer,
  FcyName     varchar(100) collate UNICODE_CI,
  Fcybwb      varchar(255) collate UNICODE_CI,
  Fy          varchar(100) collate UNICODE_CI,
  Fm          varchar(100) collate UNICODE_CI,
  Fdcdc       varchar(100) collate UNICODE_CI,
  Faccount    varchar(100) collate UNICODE_CI,
  Fxm         varchar(255) collate UNICODE_CI
);

-- Ledger links of the companies; Fused 1 marks the one default link.
create table zq_DBList (
  fid         integer not null,
  Fnumber     varchar(40) not null collate UNICODE_CI,
  Fentity     varchar(255) collate UNICODE_CI,
  FcnStr      varchar(2000) collate UNICODE_CI,
  fname       varchar(255) collate UNICODE_CI,
  Fused       integer,
  Fvendor     varchar(100) collate UNICODE_CI,
  Fversion    varchar(100) collate UNICODE_CI,
  FType       varchar(40) collate UNICODE_CI,
  FsystemType varchar(20) collate UNICODE_CI,
  Fdb         varchar(100) collate UNICODE_CI,
  FkmType     integer,
  FcyName     varchar(100) collate UNICODE_CI,
  Fcybwb      varchar(255) collate UNICODE_CI,
  Fy          varchar(100) collate UNICODE_CI,
  Fm          varchar(100) collate UNICODE_CI,
  Fdcdc       varchar(100) collate UNICODE_CI,
  Faccount    varchar(100) collate UNICODE_CI,
  Fxm         varchar(255) collate UNICODE_CI,
  FcompText   varchar(300) collate UNICODE_CI,           -- number|name
  Fcompnumber varchar(40) collate UNICODE_CI
);
create unique index ZQ_DBLIST_ID on zq_DBList (fid);
create unique index ZQ_DBLIST_NUMBER on zq_DBList (Fnumber);

-- The value kinds of ACCT.
create table zq_GetAcctDataType (
  FgetType varchar(20) collate UNICODE_CI,
  FName    varchar(100) collate UNICODE_CI,
  fcacuid  integer
);

-- Ledger SQL templates per product.
create table zq_getdatasql (
  Ftableid    varchar(20) collate UNICODE_CI,
  FSystemType integer,
  Fsql        varchar(4000) collate UNICODE_CI,
  Fwhere      varchar(2000) collate UNICODE_CI,
  FLevel      varchar(20) collate UNICODE_CI
);

-- Account dictionaries of the ledger products (one per page of the account wizard).
create table zq_OuterAcctountDictionary (
  ftype       integer,
  FSystemType integer,
  fname       varchar(100) collate UNICODE_CI,
  fSql        varchar(4000) collate UNICODE_CI
);

-- Provinces (fdetail 0) and their areas.
create table vx_regionalism (
  fid       integer not null,
  Fname     varchar(100) collate UNICODE_CI,
  fparantid integer,
  fdetail   integer,
  fxz       integer,
  fnumber   varchar(20) collate UNICODE_CI
);

-- The log of report data backups, restores and clearings.
create table zq_DataFileNote (
  Fid        integer not null,
  Fdate      varchar(40) collate UNICODE_CI,
  FOperation varchar(40) collate UNICODE_CI,
  FFileName  varchar(1000) collate UNICODE_CI
);

-- Tax-return interfaces: one row per report and tax-filing product (FVenderID its system type),
-- with the script that reads the return; the entry rows belong to an interface by FID and are
-- read only by its script.
create table zq_TaxTableInterface (
  Fid         integer not null primary key,
  Fnumber     varchar(40) collate UNICODE_CI,
  Fname       varchar(100) collate UNICODE_CI,
  FVenderID   integer,
  FScriptText blob sub_type text
);
create index ZQ_TAXTABLEINTERFACE_NUMBER on zq_TaxTableInterface (Fnumber, FVenderID);

create table zq_TaxTableInterfaceEntry (
  FID       integer not null,
  Fxh       integer,
  Fposition varchar(20) collate UNICODE_CI,
  Fname     varchar(100) collate UNICODE_CI,
  Fvalue    varchar(255) collate UNICODE_CI
);
create index ZQ_TAXTABLEINTERFACEENTRY_FID on zq_TaxTableInterfaceEntry (FID);
