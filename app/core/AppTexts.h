// The main program's own texts that more than one place uses, written once.
#pragma once

namespace fis::app::texts {

// Languages by id.
constexpr int kLangChinese = 2052;
constexpr int kLangEnglish = 1033;

// Data-access client.
extern const char* const kBrokenConnectionZh;   // reconnect prompt
extern const char* const kBrokenConnectionEn;
extern const char* const kBadCnnLine;           // connection-text line out of range
extern const char* const kNoDataObject;         // a data call without a data-access object

// Launcher.
extern const char* const kNoAccessRight;
extern const char* const kHelpMissing;
extern const char* const kNotBuiltYetZh;
extern const char* const kNotBuiltYetEn;
extern const char* const kRightsSql;            // V_S_UserFormList lookup, %d %d

// Login.
extern const char* const kChangePasswordSql;    // %s %s
extern const char* const kCorpGroupSql;
extern const char* const kNetworkUnreachable;

// Dataset helpers.
extern const char* const kVxScripterSql;
extern const char* const kVxTestScriptSql;

// Prompts.
extern const char* const kPromptInputZh;
extern const char* const kPromptInputEn;
extern const char* const kPromptSelectZh;
extern const char* const kPromptSelectEn;

// Main window.
extern const char* const kMainCaption;
extern const char* const kMainHelpTopic;

}  // namespace fis::app::texts
