-- Financial reports, SQL Server dialect (beside the Firebird script, with the same tables and
-- columns): stored statements, standard values, report templates, companies and ledger links.
-- Statements write several of these tables by position, so the column order is part of the
-- interface. A SQL Server database compares texts without regard to case by default, as the
-- statements expect.

-- Stored statements: one header per report, company and period, one row per cell -----------

create table zq_FinanceData (
  Fyear       integer not null,
  Fperiod     integer not null,
  Fnumber     varchar(40) not null,   -- report number
  FcompNumber varchar(40) not null,   -- company number
  Finterid    integer not null                           -- header id from zq_MaxInterid
);
create unique index ZQ_FINANCEDATA_ID on zq_FinanceData (Finterid);
create unique index ZQ_FINANCEDATA_KEY on zq_FinanceData (Fyear, Fperiod, Fnumber, FcompNumber);

create table zq_FinanceDataEntry (
  FinterId  integer not null,
  fentryid  integer not null,
  Fposition varchar(20),              -- cell name such as C7
  FRow      integer,
  Fvalue    varchar(60)               -- the number in general notation
);
create unique index ZQ_FINANCEDATAENTRY_ID on zq_FinanceDataEntry (FinterId, fentryid);
create index ZQ_FINANCEDATAENTRY_POS on zq_FinanceDataEntry (FinterId, Fposition);

-- The next free header id of zq_FinanceData and zq_LibStandard (one row).
create table zq_MaxInterid (
  fmaxinterid integer not null
);

-- Standard values: the same layout, keyed by industry, template, report, size and area ------

create table zq_LibStandard (
  FvocationType varchar(40) not null,  -- industry
  FtempNumber   varchar(40) not null,  -- evaluation template
  Fnumber       varchar(40) not null,  -- report number
  FType         varchar(40) not null,  -- enterprise size
  Finterid      integer not null,
  FArea         varchar(80) not null
);
create unique index ZQ_LIBSTANDARD_ID on zq_LibStandard (Finterid);
create unique index ZQ_LIBSTANDARD_KEY on zq_LibStandard (FvocationType, FtempNumber, Fnumber, FType, FArea);

create table zq_LibStandardentry (
  FinterId  integer not null,
  fentryid  integer not null,
  Fposition varchar(20),
  FRow      integer,
  Fvalue    varchar(60)
);
create unique index ZQ_LIBSTANDARDENTRY_ID on zq_LibStandardentry (FinterId, fentryid);
create index ZQ_LIBSTANDARDENTRY_POS on zq_LibStandardentry (FinterId, Fposition);

-- Report templates ---------------------------------------------------------------------------

create table zq_TableManage (
  Fid         integer not null,
  Fnumber     varchar(40) not null,
  Fname       varchar(100),
  FgroupCount integer,
  Fsystem     integer,
  FtypeName   varchar(40)           -- 数据报表 / 预算表 / 标准表 / 模式报表
);
create unique index ZQ_TABLEMANAGE_NUMBER on zq_TableManage (Fnumber);

create table zq_ColProperty (
  fnumber        varchar(40) not null,
  FcolIndex      integer not null,                     -- sheet column 1..
  FcolNumber     varchar(40),        -- column code
  FcolName       varchar(100),
  FType          varchar(40),        -- column attribute (FieldType.dat)
  FtitlePosition varchar(20),        -- the heading cell
  fgroup         integer,
  FisKey         integer                               -- 1: the key column of its group
);
create index ZQ_COLPROPERTY_NUMBER on zq_ColProperty (fnumber, FcolIndex);

create table zq_ColCode (
  Fnumber    varchar(40) not null,
  Fgroup     integer,
  Fxh        integer,
  FcolNumber varchar(40),
  Fposition  varchar(20)             -- the column letters
);
create index ZQ_COLCODE_NUMBER on zq_ColCode (Fnumber, Fgroup);

create table zq_KeyItemTable (
  fid         integer not null,
  fnumber     varchar(40) not null,
  Fgroup      integer,
  FcompNumber varchar(40),
  fname       varchar(255),          -- item name
  fposition   varchar(20),
  frow        integer
);
create index ZQ_KEYITEMTABLE_NUMBER on zq_KeyItemTable (fnumber, Fgroup);

create table zq_DataArea (
  Fnumber        varchar(40) not null,
  Fxh            integer,
  fgroup         integer,
  fstartPosition varchar(20),
  fendPosition   varchar(20)
);
create index ZQ_DATAAREA_NUMBER on zq_DataArea (Fnumber, Fxh);

create table zq_TitleArea (
  Fnumber        varchar(40) not null,
  Fxh            integer,
  FstartPosition varchar(20),
  FendPosition   varchar(20)
);
create index ZQ_TITLEAREA_NUMBER on zq_TitleArea (Fnumber);

-- Cell formulas: company "0" holds the preset ones of a template.
create table ZQ_TABLEFORMULARTEMP (
  FcompNumber varchar(40),
  fnumber     varchar(40) not null,
  fxh         integer,
  fgroup      integer,
  FcolNumber  varchar(40),
  FcolName    varchar(100),
  fposition   varchar(20),
  fformular   varchar(4000)
);
create index ZQ_TABLEFORMULARTEMP_NUMBER on ZQ_TABLEFORMULARTEMP (fnumber, FcompNumber);

-- Display templates: one workbook per report and language type (1..5).
create table zq_TableDispTemp (
  Fnumber varchar(40) not null,
  FtypeId integer,
  Fname   varchar(40),
  FsFile  image
);
create index ZQ_TABLEDISPTEMP_NUMBER on zq_TableDispTemp (Fnumber, FtypeId);

create table zq_TableVerify (
  fnumber     varchar(40) not null,
  fType       integer,
  fxh         integer,
  fname       varchar(255),
  Fexpression varchar(4000)
);
create index ZQ_TABLEVERIFY_NUMBER on zq_TableVerify (fnumber, fType);

-- The dictionary of report items, grouped by note.
create table zq_itemDiction (
  FID     integer not null,
  Fnumber varchar(40),
  Fname   varchar(255),
  Fnote   varchar(100)
);

-- Files kept in the account set (type 5, number 001: FieldType.dat, the column attributes).
create table zq_FileList (
  Ftype   integer not null,
  fnumber varchar(40) not null,
  Fimage  image
);

-- Companies and ledger links ----------------------------------------------------------------

create table zq_Company (
  Fnumber    varchar(40) not null,   -- 001 own company / 000 consolidated / xCompany
  FName      varchar(255),
  FtaxNumber varchar(40),
  Fsheng     varchar(80),             -- province
  Fcity      varchar(80),             -- area within the province
  FType      varchar(40),             -- enterprise size
  Flogo      image                            -- report cover document
);
create unique index ZQ_COMPANY_NUMBER on zq_Company (Fnumber);

-- The accounting products that can be linked.
create table zq_Vendor (
  Fid         integer not null,
  Fvendor     varchar(100),
  Fversion    varchar(100),
  FType       varchar(40),
  FSystemType varchar(20),
  Fdb         varchar(100),
  FkmType     integer,
  FcyName     varchar(100),
  Fcybwb      varchar(255),
  Fy          varchar(100),
  Fm          varchar(100),
  Fdcdc       varchar(100),
  Faccount    varchar(100),
  Fxm         varchar(255)
);

-- Ledger links of the companies; Fused 1 marks the one default link.
create table zq_DBList (
  fid         integer not null,
  Fnumber     varchar(40) not null,
  Fentity     varchar(255),
  FcnStr      varchar(2000),
  fname       varchar(255),
  Fused       integer,
  Fvendor     varchar(100),
  Fversion    varchar(100),
  FType       varchar(40),
  FsystemType varchar(20),
  Fdb         varchar(100),
  FkmType     integer,
  FcyName     varchar(100),
  Fcybwb      varchar(255),
  Fy          varchar(100),
  Fm          varchar(100),
  Fdcdc       varchar(100),
  Faccount    varchar(100),
  Fxm         varchar(255),
  FcompText   varchar(300),           -- number|name
  Fcompnumber varchar(40)
);
create unique index ZQ_DBLIST_ID on zq_DBList (fid);
create unique index ZQ_DBLIST_NUMBER on zq_DBList (Fnumber);

-- The value kinds of ACCT.
create table zq_GetAcctDataType (
  FgetType varchar(20),
  FName    varchar(100),
  fcacuid  integer
);

-- Ledger SQL templates per product.
create table zq_getdatasql (
  Ftableid    varchar(20),
  FSystemType integer,
  Fsql        varchar(4000),
  Fwhere      varchar(2000),
  FLevel      varchar(20)
);

-- Account dictionaries of the ledger products (one per page of the account wizard).
create table zq_OuterAcctountDictionary (
  ftype       integer,
  FSystemType integer,
  fname       varchar(100),
  fSql        varchar(4000)
);

-- Provinces (fdetail 0) and their areas.
create table vx_regionalism (
  fid       integer not null,
  Fname     varchar(100),
  fparantid integer,
  fdetail   integer,
  fxz       integer,
  fnumber   varchar(20)
);

-- The log of report data backups, restores and clearings.
create table zq_DataFileNote (
  Fid        integer not null,
  Fdate      varchar(40),
  FOperation varchar(40),
  FFileName  varchar(1000)
);
GO

-- Tax-return interfaces: one row per report and tax-filing product (FVenderID its system type),
-- with the script that reads the return; the entry rows belong to an interface by FID and are
-- read only by its script.
create table zq_TaxTableInterface (
  Fid         integer not null primary key,
  Fnumber     varchar(40),
  Fname       varchar(100),
  FVenderID   integer,
  FScriptText text
);
create index ZQ_TAXTABLEINTERFACE_NUMBER on zq_TaxTableInterface (Fnumber, FVenderID);

create table zq_TaxTableInterfaceEntry (
  FID       integer not null,
  Fxh       integer,
  Fposition varchar(20),
  Fname     varchar(100),
  Fvalue    varchar(255)
);
create index ZQ_TAXTABLEINTERFACEENTRY_FID on zq_TaxTableInterfaceEntry (FID);
