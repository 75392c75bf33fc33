/*
 * Holds the message, prompt, caption and SQL texts that other code takes by name; some are used as
 * they stand, others carry printf-style placeholders or stop just before a value that the caller
 * adds.
 */
#include "AppTexts.h"

namespace fis::app::texts {

const char* const kBrokenConnectionZh = " 已被服务器断开链接！   \r 是否重新连接? ";
const char* const kBrokenConnectionEn = " The Remote Connect is broken \r Try to Connect? ";
const char* const kBadCnnLine = "连接串设置不正确.";
const char* const kNoDataObject = "数据访问对象尚未创建.";

const char* const kNoAccessRight = "对不起,你没有访问权限.";
const char* const kHelpMissing = "help.chm 帮助文件不存在或者文件格式损坏！";
const char* const kNotBuiltYetZh = "本功能尚未实现.";
const char* const kNotBuiltYetEn = "This function is not built yet.";
// The user id fills the first %d and the form id the second; both are numbers, so swapped
// arguments would go unnoticed.
const char* const kRightsSql = "Select FormID from V_S_UserFormList Where FUserID=%d and FormID=%d ";

const char* const kChangePasswordSql = "update S_UserInfo set FUserPass='%s' where upper(FUserCode) = upper('%s')";
const char* const kCorpGroupSql = "Select FItemID,FParentID,FFullNumber,FName from S_CORPGROUP";
const char* const kNetworkUnreachable = "无法连接到网络";

// Ends at the equals sign, so the value for FtempNumber has to be appended before the text is run.
const char* const kVxScripterSql = "select * from vx_Scripter where FtempNumber=";
const char* const kVxTestScriptSql = "select * from vx_testScript where FtempNumber=";

const char* const kPromptInputZh = "请输入 %s";
const char* const kPromptInputEn = "Please Input in %s";
const char* const kPromptSelectZh = "没有选择 %s";
const char* const kPromptSelectEn = "Please select one %s";

const char* const kMainCaption = "财税分析评估";
const char* const kMainHelpTopic = "\\zq.chm::/h1001.htm";

}  // namespace fis::app::texts
