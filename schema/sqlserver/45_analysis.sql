-- Analyses: industries, the financial indicator library per industry and the DuPont diagram's
-- cell-to-field relation and print row.

create table vx_vocation (
  FNumber varchar(40) not null,  -- industry code; a leaf's code starts with its parent's
  FName   varchar(100),
  Fdetail integer                                   -- 1: a leaf
);
create unique index VX_VOCATION_NUMBER on vx_vocation (FNumber);

create table zq_indexLib (
  FvocationNumber varchar(40) not null,  -- industry (vx_vocation.FNumber)
  FtimeType       integer,                                  -- 1 month, 2 quarter, 3 year
  Fid             integer,                                  -- 1..n after a save, -100 for a touched row
  FkindName       varchar(100),          -- category
  FName           varchar(100),
  Fxh             integer,                                  -- sequence in the list
  Fformular       varchar(4000),         -- cell formula that getvalue evaluates
  Fscripter       varchar(max),                       -- the indicator's script
  FValue          float,
  Fstandard       float,
  fRedYellow      float,
  fYellowGreen    float,
  FMax            float,
  FMin            float,
  fResult         integer,                                  -- 1 red, 2 yellow, 3 green
  fdegreen        float                          -- deviation from the standard in percent
);
create index ZQ_INDEXLIB_VOCATION on zq_indexLib (FvocationNumber, Fxh);

-- One row per stored cell of the DuPont report, in Fxh order: the diagram field it feeds.
create table zq_dupontprintrelation (
  Fxh        integer not null,
  FfieldName varchar(20)
);

-- The print row of the DuPont diagram: one float per value field.
create table zq_showPrintdupont (
  a float, b float, c float, d float, e float,
  f float, g float, h float, i float, j float,
  k float, l float, m float, n float, o float,
  p float, q float, r float, s float,
  n1 float, n2 float, n3 float, n4 float, n5 float,
  n6 float,
  o1 float, o2 float, o3 float, o4 float, o5 float,
  o6 float,
  p1 float, p2 float, p3 float, p4 float, p5 float,
  q1 float, q2 float, q3 float, q4 float,
  r1 float, r2 float, r3 float,
  s1 float, s2 float
);

-- Evaluation templates (tax assessment, comprehensive evaluation): one row per template.
create table vx_testTemp (
  FVocationType    varchar(40),   -- industry, "0000" for all
  FtypeName        varchar(100),  -- template type
  FtempNumber      varchar(40) not null,
  FTempName        varchar(100),
  Fpagecount       integer,
  FpageTitle       varchar(1000), -- page titles separated by "|"
  Fscripter_c      varchar(max),               -- calculation script
  Fscripter_W      varchar(max),               -- report script
  Fnote            varchar(4000),
  FQualitativeName varchar(40),
  FstartRow        integer,
  FendRow          integer,
  FcolCount        integer
);
create index VX_TESTTEMP_NUMBER on vx_testTemp (FtempNumber);
