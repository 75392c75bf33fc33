// The manager's own texts: captions and messages, written once.
#pragma once

namespace fis::manager::txt {

// XorText.cpp holds the same text as kCaption for the message boxes; a change here does not reach
// that copy.
inline constexpr const char* kAppTitle = "岚桐帐套维护系统";
inline constexpr const char* kSecondInstance = "系统进程中存在同名的应用程序!";
inline constexpr const char* kNoCatalogue = "未发现有效的账套管理文件.";
// Texts ending in a line break after the hint leave the next line open for the error's own
// message.
inline constexpr const char* kInitFailed = "数据初始化失败。\r\n错误提示：\r\n";
inline constexpr const char* kWrongPassword = "密码不正确";
inline constexpr const char* kHelpMissing = "help.chm 帮助文件不存在或者文件格式损坏！";

// Main window and operations.
inline constexpr const char* kNoServer = "数据库服务器不存在。";
inline constexpr const char* kConnectFailed = "数据服务器连接失败。\r\n错误提示：\r\n";
inline constexpr const char* kConnectFailedShort = "数据服务器连接失败。";
inline constexpr const char* kAskDelete = "是否删除帐套：";
// Deleting only moves a set to the recycle bin, as this text tells the user; kDropped is the one
// for final removal.
inline constexpr const char* kDeleted = "删除成功，如果要彻底删除，请到帐套回收站进一步处理。";
inline constexpr const char* kAskUnregister = "是否取消帐套的注册：";
// Prefix and suffix make one question, with room between them for the name of the set.
inline constexpr const char* kAskDropPrefix = "确认要从回收站删除帐套";
inline constexpr const char* kAskDropSuffix = "吗？";
inline constexpr const char* kDropped = "帐套已经彻底删除。";
inline constexpr const char* kSetMissing = "帐套不存在。";
inline constexpr const char* kDropFailed = "帐套删除失败。\r\n错误提示：\r\n";

// Registration dialog.
inline constexpr const char* kCodeNameEmpty = "帐套代码和帐套名称不允许为空。";
inline constexpr const char* kDbNameEmpty = "数据库名不允许为空。";
inline constexpr const char* kFolderEmpty = "数据库文件存放路径不允许为空。";
inline constexpr const char* kCodeDuplicate = "帐套代码不允许重复。";
inline constexpr const char* kDbRegistered = "数据库实体不允许重复注册。";
inline constexpr const char* kNoTemplate = "系统文件不存在，请致电岚桐信息技术有限公司寻求帮助。";
inline constexpr const char* kDbNameNotPlain = "数据库名只能由字母、数字、\"_\"和\"-\"组成。";
inline constexpr const char* kAdminPasswordEmpty = "ADMIN 的密码不允许为空。";
inline constexpr const char* kAdminPasswordDiffers = "两次输入的 ADMIN 密码不一致。";
// This and the next three are fragments to be joined, so none of them reads as a full message
// alone.
inline constexpr const char* kWorking = "正在进行";
inline constexpr const char* kPleaseWait = "，请稍等。。。";
inline constexpr const char* kFailed = "失败。";
inline constexpr const char* kErrorHint = "错误提示：";
// Says that the new database has been deleted, so it is true only once that clean-up has been
// done.
inline constexpr const char* kCatalogueRowFailed = "帐套目录写入失败，新建的数据库已删除。";

// Backup and restore.
inline constexpr const char* kBackupFolderTitle = "请选择账套备份路径";
inline constexpr const char* kAskOverwriteBackup = "文件已存在，是否覆盖原备份文件？";
inline constexpr const char* kBackingUp = "正在备份数据库，请稍等。。。";
inline constexpr const char* kBackupDone = "备份成功完成。已生成备份文件:";
inline constexpr const char* kRestoreCaption = "恢复帐套";
inline constexpr const char* kRestoreCodeEmpty = "帐套代码为空，请输入帐套代码。";
inline constexpr const char* kRestoreNameEmpty = "帐套名称为空，请输入帐套名称。";
inline constexpr const char* kRestoreFolderEmpty = "恢复路径为空，请选择恢复路径。";
inline constexpr const char* kRestoreDbEmpty = "数据库名为空，请输入数据库名。";
inline constexpr const char* kRestoreCodeDuplicate = "帐套代码重复，请更换帐套代码。";
inline constexpr const char* kRestoreDbDuplicate = "帐套实体重复，不允许恢复。";
inline constexpr const char* kBakMissing = "要恢复的BAK文件不存在，请检查";
inline constexpr const char* kRestoring = "正在恢复数据库，请稍等。。。";
inline constexpr const char* kRestoreDone = "帐套恢复成功。";
inline constexpr const char* kRestoreFailed = "帐套恢复失败,请关闭所有正在使用该帐套的程序。\r\n错误提示：\r\n";
inline constexpr const char* kOtherKind = "备份的数据库类型与所选数据库服务器的类型不同，不允许恢复。";
inline constexpr const char* kNoDescriptor = "请选择要恢复的帐套备份描述文件。";
inline constexpr const char* kBadDescriptor = "帐套备份描述文件格式不正确：";
// kNoteExample carries on from this sentence, so the two belong together in this order.
inline constexpr const char* kNoteVersion = "注意：在高版本的数据库系统下备份的账套不能在低版本的数据库系统下恢复。";
inline constexpr const char* kNoteExample = "如在SQL Server 2000下备份的账套不能在SQL Server 7.0下恢复。";

// Link, password, about.
inline constexpr const char* kNoServerTyped = "没有输入服务器。";
inline constexpr const char* kLinkOk = "数据服务器连接成功。";
// CoreTest compares this wording and the next two literally, so a change here has to be made there
// as well.
inline constexpr const char* kNewPasswordWrong = "新密码输入不正确。";
inline constexpr const char* kPasswordChanged = "密码修改成功。";
// ManagerCatalogue::changePassword returns the same false for an unknown user and a wrong
// password, so this text may stand for either.
inline constexpr const char* kOldPasswordWrong = "原密码不正确，不允许修改密码。";
// A failed save raises instead of returning false, hence a text apart from kOldPasswordWrong.
inline constexpr const char* kPasswordSaveFailed = "密码保存失败。\r\n错误提示：\r\n";

}  // namespace fis::manager::txt
