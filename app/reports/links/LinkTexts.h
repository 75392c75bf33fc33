// The captions, messages and statements of the ledger-link and company windows.
#pragma once

namespace fis::reports::link_texts {

// Link window.
inline constexpr const char* kLinkCaption = "帐套连接";
inline constexpr const char* kProductsTitle = "可连接的总账系统";
inline constexpr const char* kLinksTitle = "已连接的帐套(钩选为默认连接)";
// Not a starting line
inline constexpr const char* kBtnNew = "新建";
inline constexpr const char* kBtnSetDefault = "设为默认";
inline constexpr const char* kBtnDelete = "删除";
// Shown in place of the new-link window: with the test's product list, the row at index 7 brings
// up this text, opens no dialog and leaves the current system type as it was.
inline constexpr const char* kNotYetSupported = "目前还不支持，很快将会支持，请关注。";
// The two refusals split links by system type. Types from 800 up count as tax links, so 801 is
// refused for formulas just as 800 is, while type 6 is refused for tax.
inline constexpr const char* kTaxNeedsTaxLink = "税务取数模块不能使用该连接!";
inline constexpr const char* kFormulaNeedsLedgerLink = "公式设定取数模块不能使用该连接!";
inline constexpr const char* kCannotConnect = "该账套无法连接,请检查设置";
// The condition 1=2 is never true, so the answer carries the columns of ZQ_DBLIST and no rows.
inline constexpr const char* kDefaultLinksSql = "select * from ZQ_DBLIST where 1=2";
// The question is put together around the link's name, and the inner spaces belong to it: for
// 帐套L001 the box reads 确认删除已连接的[  帐套L001  ]帐套.
inline constexpr const char* kDeleteAskBefore = "确认删除已连接的[  ";
inline constexpr const char* kDeleteAskAfter = "  ]帐套";
// Incomplete until the link's fid is appended.
inline constexpr const char* kDeleteSql = "delete  from ZQ_DBLIST where fid=";
inline constexpr const char* kDeleted = "删除成功";
// An opening for the server's own message, which follows on the next line. A refused delete uses
// it as well as a refused save.
inline constexpr const char* kSaveFailed = "保存失败。\r\n错误提示：\r\n";

// Shared routines.
inline constexpr const char* kDefaultLinkSql = "select * from zq_DBlist where FUsed=1";
inline constexpr const char* kNoDefaultLink = "未设置默认帐套，请设置";
inline constexpr const char* kDefaultLinkFails = "当前帐套连接失败，请设置";

// New-link window.
inline constexpr const char* kNewLinkCaption = "新建连接";
inline constexpr const char* kNameLabel = "账套选择：";
inline constexpr const char* kEntityLabel = "  账 套 实 体 ：";
inline constexpr const char* kNumberLabel = "  账套编号：";
inline constexpr const char* kCompanyLabel = "公司名称 ：";
inline constexpr const char* kCnnLabel = " 连 接 串 ：";
inline constexpr const char* kBtnSave = "保存";
inline constexpr const char* kNumberEmpty = "账套编号不能为空。";
inline constexpr const char* kNumberUsed = "账套编号重复。";
inline constexpr const char* kNameEmpty = "账套名称不能为空。";
inline constexpr const char* kNoAccountSet = "没有选择账套，或选择账套不正确。";
// There is no column list, so the values must follow in the table's own column order, and whoever
// completes the statement also adds the closing parenthesis.
inline constexpr const char* kInsertSql = "insert into zq_DBList values(";
inline constexpr const char* kKisFilter = "KIS账套|*.AIS";
inline constexpr const char* kAccessFilter = "Access数据库|*.mdb";
inline constexpr const char* kDemoLedgerFilter = "演示账务|*.FDB";
inline constexpr const char* kDemoLedgerOutside = "请选择配置文件夹 DBlib 中的账务文件（*.FDB）。";

// Account-set list and server dialog.
inline constexpr const char* kAcctListCaption = "帐套信息列表";
inline constexpr const char* kBtnPick = "选定";
inline constexpr const char* kBtnFetch = "获取帐套";
inline constexpr const char* kK3ListSql = "SELECT FAcctNumber, FAcctName, FConnectString,FDBName  FROM t_ad_kdaccount_gl";
// The aliases give the same four column names as kK3ListSql, so both lists can be read alike.
// FDBName is assembled from account and year: 001 and 2006 make UFDATA_001_2006. The cast is
// needed because + between text and a number would be taken as addition.
inline constexpr const char* kU8ListSql =
    "SELECT Cacc_ID FAcctNumber,CAcc_Name FAcctName,cAcc_Path FConnectString,'UFDATA_'+CAcc_ID+'_'+cast(iYear as "
    "varchar(4)) FDBName FROM UA_Account";
inline constexpr const char* kLinkToCaption = "连接到SQL Server";
inline constexpr const char* kServerLabel = "数据库服务器：";
inline constexpr const char* kWindowsAuth = "Windows  身份验证";
inline constexpr const char* kSqlAuth = "SQL SERVER  身份验证";
inline constexpr const char* kUserLabel = "用户名：";
inline constexpr const char* kPasswordLabel = "口令：";
inline constexpr const char* kBtnOk = "确定";
inline constexpr const char* kBtnCancel = "取消";
inline constexpr const char* kServerFails = "无法连接到指定的服务器.";
inline constexpr const char* kServerEmpty = "请输入数据库服务器信息.";

// Company window and picker.
inline constexpr const char* kCompanyCaption = "公司信息维护";
inline constexpr const char* kOwnCompanySql = "select * from zq_Company where fnumber ='001'";
inline constexpr const char* kAllCompaniesSql = "select * from zq_Company where fnumber <> 'xCompany' order by fnumber";
inline constexpr const char* kCompanySaveSql = "select * from zq_Company where 1=2 ";
inline constexpr const char* kProvincesSql = "select fname from vx_regionalism where fdetail=0";
// Ends at the equals sign. The province must be appended as a quoted literal with inner quotes
// doubled, since a name such as O'Nowhere can reach it.
inline constexpr const char* kProvinceByNameSql = "select * from vx_regionalism where Fname=";
inline constexpr const char* kAreasSql = "select Fname from vx_regionalism where fparantid=";
inline constexpr const char* kBtnAdd = "增加";
inline constexpr const char* kNoRecord = "记录为空";
inline constexpr const char* kWordMenu = "Word模板";
inline constexpr const char* kImportWord = "导入Word模板";
inline constexpr const char* kExportWord = "导出Word模板";
inline constexpr const char* kOpenWord = "打开Word模板";
inline constexpr const char* kWordFilter = "Word 模板|*.dot;*.doc;*.dotx;*.docx";
// The base name without an extension. The kind of the stored document decides the rest, giving
// zq000001.doc or zq000001.docx.
inline constexpr const char* kCoverFile = "zq000001";
// Asked when the file on disk differs from the stored cover. Yes overwrites it; No opens the
// edited file unchanged.
inline constexpr const char* kCoverEdited = "文件已被修改，是否用公司的Word模板覆盖？\r\n";
inline constexpr const char* kCompanyHelp = "zq.chm::/h1002.htm";
inline constexpr const char* kCompanyListCaption = "公司列表";

}  // namespace fis::reports::link_texts
