-- Analyses: industries, the financial indicator library per industry and the DuPont diagram's
-- cell-to-field relation and print row.

create table vx_vocation (
  FNumber varchar(40) not null collate UNICODE_CI,  -- industry code; a leaf's code starts with its parent's
  FName   varchar(100) collate UNICODE_CI,
  Fdetail integer                                   -- 1: a leaf
);
create unique index VX_VOCATION_NUMBER on vx_vocation (FNumber);

create table zq_indexLib (
  FvocationNumber varchar(40) not null collate UNICODE_CI,  -- industry (vx_vocation.FNumber)
  FtimeType       integer,                                  -- 1 month, 2 quarter, 3 year
  Fid             integer,                                  -- 1..n after a save, -100 for a touched row
  FkindName       varchar(100) collate UNICODE_CI,          -- category
  FName           varchar(100) collate UNICODE_CI,
  Fxh             integer,                                  -- sequence in the list
  Fformular       varchar(4000) collate UNICODE_CI,         -- cell formula that getvalue evaluates
  Fscripter       blob sub_type text,                       -- the indicator's script
  FValue          double precision,
  Fstandard       double precision,
  fRedYellow      double precision,
  fYellowGreen    double precision,
  FMax            double precision,
  FMin            double precision,
  fResult         integer,                                  -- 1 red, 2 yellow, 3 green
  fdegreen        double precision                          -- deviation from the standard in percent
);
create index ZQ_INDEXLIB_VOCATION on zq_indexLib (FvocationNumber, Fxh);

-- One row per stored cell of the DuPont report, in Fxh order: the diagram field it feeds.
create table zq_dupontprintrelation (
  Fxh        integer not null,
  FfieldName varchar(20) collate UNICODE_CI
);

-- The print row of the DuPont diagram: one float per value field.
create table zq_showPrintdupont (
  a double precision, b double precision, c double precision, d double precision, e double precision,
  f double precision, g double precision, h double precision, i double precision, j double precision,
  k double precision, l double precision, m double precision, n double precision, o double precision,
  p double precision, q double precision, r double precision, s double precision,
  n1 double precision, n2 double precision, n3 double precision, n4 double precision, n5 double precision,
  n6 double precision,
  o1 double precision, o2 double precision, o3 double precision, o4 double precision, o5 double precision,
  o6 double precision,
  p1 double precision, p2 double precision, p3 double precision, p4 double precision, p5 double precision,
  q1 double precision, q2 double precision, q3 double precision, q4 double precision,
  r1 double precision, r2 double precision, r3 double precision,
  s1 double precision, s2 double precision
);

-- Evaluation templates (tax assessment, comprehensive evaluation): one row per template.
create table vx_testTemp (
  FVocationType    varchar(40) collate UNICODE_CI,   -- industry, "0000" for all
  FtypeName        varchar(100) collate UNICODE_CI,  -- template type
  FtempNumber      varchar(40) not null collate UNICODE_CI,
  FTempName        varchar(100) collate UNICODE_CI,
  Fpagecount       integer,
  FpageTitle       varchar(1000) collate UNICODE_CI, -- page titles separated by "|"
  Fscripter_c      blob sub_type text,               -- calculation script
  Fscripter_W      blob sub_type text,               -- report script
  Fnote            varchar(4000) collate UNICODE_CI,
  FQualitativeName varchar(40) collate UNICODE_CI,
  FstartRow        integer,
  FendRow          integer,
  FcolCount        integer
);
create index VX_TESTTEMP_NUMBER on vx_testTemp (FtempNumber);
