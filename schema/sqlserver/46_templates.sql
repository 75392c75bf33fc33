-- Analysis-report templates with their detail tables, and the further rows of the evaluation templates.

-- Analysis-report templates: one row per template; the detail tables below are keyed by FtempNumber.
create table vx_template (
  Fid             integer,                         -- 序号
  FvocationNumber varchar(40),                     -- industry
  FtempNumber     varchar(40) not null,            -- 模板编号
  FtempName       varchar(100),                    -- 模板名称
  Ftype           integer,                         -- 1 财务, 2 税务, 3 综合
  Fnote           varchar(4000)
);
create index VX_TEMPLATE_NUMBER on vx_template (FtempNumber);

-- Paragraph structure of a report: what each paragraph writes and the Word bookmark it goes to.
create table vx_MainStruct (
  FTempNumber    varchar(40) not null,
  FTempName      varchar(100),
  FVocationType  varchar(40),
  Finterid       integer,                          -- 主序号
  Fanatype       varchar(20),                      -- 指标, 表格, 图形, 知识点, 评测
  Fcontent       varchar(4000),                    -- 书写内容
  FparagraphName varchar(100)                      -- Word段落名称
);
create index VX_MAINSTRUCT_NUMBER on vx_MainStruct (FTempNumber);

-- Indicators of a paragraph.
create table vx_IndexData (
  FTempNumber varchar(40) not null,
  Finterid    integer,
  Fxh         integer,
  FindexName  varchar(100),
  FisFact     varchar(4),                          -- 是 / 否
  FisCompare  varchar(4),
  FisJudge    varchar(4),
  FpowerRate  float                                -- 权重
);
create index VX_INDEXDATA_NUMBER on vx_IndexData (FTempNumber);

-- Cells of a paragraph's table.
create table vx_tableData (
  FTempNumber varchar(40) not null,
  FinterId    integer,
  Fxh         integer,
  Frow        integer,
  Fcol        integer,
  Fname       varchar(100),                        -- 数据含义
  FGetType    varchar(20),                         -- 公式取数, 脚本取数, 固定数据
  FFix        varchar(1000),
  FFormular   varchar(4000),
  FScripter   varchar(max),
  FResult     varchar(1000)
);
create index VX_TABLEDATA_NUMBER on vx_tableData (FTempNumber);

-- Series of a paragraph's chart.
create table vx_chartData (
  FTempNumber     varchar(40) not null,
  FinterId        integer,
  Fxh             integer,
  FChartType      varchar(20),                     -- 柱图, 折线图, 饼图, 柱图+折线
  Flabel          varchar(100),
  FlabelVisible   integer,                         -- 0-4
  FseriesNo       integer,                         -- 图轴号
  Fcxh            integer,                         -- 次序号
  FxSeriesType    varchar(20),                     -- Bar, Line, Pie, BarAndLine, NBar
  FxSeriesContent varchar(1000),
  Fmark           integer,                         -- 0/1
  FMarkType       varchar(20),                     -- smsValue, smsPercent, smsLabel
  FGetType        varchar(20),
  FFix            varchar(1000),
  FFormular       varchar(4000),
  FScripter       varchar(max)
);
create index VX_CHARTDATA_NUMBER on vx_chartData (FTempNumber);

-- Descriptions of facts.
create table vx_factBeWrite (
  FTempNumber varchar(40) not null,
  FinterId    integer,
  Fxh         integer,
  Fname       varchar(100),                        -- 内容
  FFormular   varchar(4000),
  Fword       varchar(4000)                        -- 文字描述
);
create index VX_FACTBEWRITE_NUMBER on vx_factBeWrite (FTempNumber);

-- Comparisons and their judgements.
create table vx_compareJudge (
  FTempNumber varchar(40) not null,
  Finterid    integer,
  Fxh         integer,
  FIndexName  varchar(100),
  FgetType    varchar(20),
  FFix        varchar(1000),
  FFormular   varchar(4000),
  FScripter   varchar(max),
  FResult     varchar(1000)
);
create index VX_COMPAREJUDGE_NUMBER on vx_compareJudge (FTempNumber);

-- Reference scales of the comparisons, per enterprise size.
create table vx_compareStandard (
  FTempNumber   varchar(40) not null,
  FVocationType varchar(40),
  Fxh           integer,
  FindexName    varchar(100),
  Fsize         varchar(20),                       -- 大型, 中型, 小型
  FGetType      varchar(20),
  FindexDefine  varchar(4000),
  FFormular     varchar(4000),
  FcompareType  varchar(20),                       -- 绝对差额, 相对比例
  Fbad          float,                             -- 差
  Flater        float,                             -- 较差
  Fcommon       float,                             -- 一般
  Fwell         float,                             -- 较好
  Fgood         float                              -- 好
);
create index VX_COMPARESTANDARD_NUMBER on vx_compareStandard (FTempNumber);

-- Judgement words per result.
create table vx_JudgeResult (
  FTempNumber varchar(40) not null,
  Finterid    integer,
  FindexName  varchar(100),
  Fresult     varchar(100),
  Fword       varchar(4000)
);
create index VX_JUDGERESULT_NUMBER on vx_JudgeResult (FTempNumber);

-- Background knowledge of a template: one row.
create table vx_knowledge (
  FTempNumber varchar(40) not null,
  Finterid    integer,
  Fknowledge  varchar(max)
);
create index VX_KNOWLEDGE_NUMBER on vx_knowledge (FTempNumber);

-- Word template document of a report: one row.
create table vx_WordTemplate (
  FTempNumber varchar(40) not null,
  Finterid    integer,
  FwordNumber varchar(40),
  FwordName   varchar(100),
  FWordDoc    varbinary(max)
);
create index VX_WORDTEMPLATE_NUMBER on vx_WordTemplate (FTempNumber);

-- Word template document of an evaluation: one row.
create table vx_testWord (
  FTempNumber varchar(40) not null,
  Finterid    integer,
  FwordNumber varchar(40),
  FwordName   varchar(100),
  FWordDoc    varbinary(max)
);
create index VX_TESTWORD_NUMBER on vx_testWord (FTempNumber);

-- Scales of the evaluation's indicators.
create table vx_thinkOver (
  FTempNumber varchar(40) not null,
  Finterid    integer,
  FindexName  varchar(100),
  FpowerName  varchar(100),                        -- 考量含义
  Fxh         integer,
  FpowerRange varchar(100),                        -- 评判尺度
  Fvalue      float,                               -- 分值
  Fresult     varchar(100)                         -- 评判结论 of the scale
);
create index VX_THINKOVER_NUMBER on vx_thinkOver (FTempNumber);

-- Product lines offered by the template editor.
create table vx_productLine (
  Fnumber varchar(40) not null,
  Fname   varchar(100)
);

-- Items an evaluation template's scripts read (indicators and their formulas).
create table vx_testItem (
  FtempNumber varchar(40) not null,
  Fxh         integer,
  FitemName   varchar(100),
  FtypeName   integer,                             -- result page
  Fformular   varchar(4000),
  Fnote       varchar(4000)
);
create index VX_TESTITEM_NUMBER on vx_testItem (FtempNumber);

-- Rules of an evaluation template: bounds and weights per item.
create table vx_testRules (
  FtempNumber varchar(40) not null,
  Fxh         integer,
  FitemName   varchar(100),
  FruleName   varchar(100),
  Fupper      float,                               -- 满意值 / 优秀值 / upper bound
  Flower      float,                               -- 不允许值 / 较差值 / lower bound
  Fweight     float,
  Fnote       varchar(4000)
);
create index VX_TESTRULES_NUMBER on vx_testRules (FtempNumber);

-- Result texts of an evaluation template (grades, conclusions).
create table vx_testResult (
  FtempNumber varchar(40) not null,
  Fxh         integer,
  Flower      float,                               -- from score
  Fupper      float,                               -- to score
  Fresult     varchar(100),
  Fword       varchar(4000)
);
create index VX_TESTRESULT_NUMBER on vx_testResult (FtempNumber);

-- Result columns of an evaluation template.
create table vx_testDispStruc (
  FtempType   varchar(100),                        -- 纳税评估, 功效系数评价法
  FTempNumber varchar(40) not null,
  fxh         integer,
  FFieldName  varchar(40),
  FdispName   varchar(100),
  Fwidth      integer,                             -- pixels
  Fhidedup    integer                              -- 1: hide repeated values
);
create index VX_TESTDISPSTRUC_NUMBER on vx_testDispStruc (FTempNumber);

