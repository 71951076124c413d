// The keyword tree: every statement of every family, bound to its handler and
// command code. Rows are searched in order and the first whole match wins;
// a keyword with a sub-table has no handler, no arguments and code 0.
#include "install/ops/statements.h"
#include "install/script/codes.h"
#include "install/script/statements.h"
#include "install/startup.h"
#include "install/ui/statements.h"

namespace {

// The PROMPT codes are also the commands that open the prompt dialogs.
constexpr KeywordEntry kPrompt[] = {
    {"DISK", nullptr, kArgsText, handle_prompt, CODE_PROMPT_DISK},
    {"DESTINATION", nullptr, kArgsText, handle_prompt, CODE_PROMPT_DESTINATION},
    {"SOURCE", nullptr, kArgsNone, handle_prompt, CODE_PROMPT_SOURCE},
    {"DEVICE", nullptr, kArgsTextNumber, handle_prompt, CODE_PROMPT_DEVICE},
    {"MESSAGE", nullptr, kArgsTwoTexts, handle_prompt, CODE_PROMPT_MESSAGE},
    {"ERROR", nullptr, kArgsTwoTexts, handle_prompt, CODE_PROMPT_ERROR},
    {"QUESTION", nullptr, kArgsTwoTexts, handle_prompt, CODE_PROMPT_QUESTION},
    {"LIST", nullptr, kArgsList, handle_prompt, CODE_PROMPT_LIST},
    {},
};

constexpr KeywordEntry kMd[] = {
    {"SOURCE", nullptr, kArgsText, handle_md, CODE_MD_SOURCE},
    {"DEST", nullptr, kArgsText, handle_md, CODE_MD_DEST},
    {"INSTALL", nullptr, kArgsNone, handle_md, CODE_MD_INSTALL},
    {},
};

constexpr KeywordEntry kCd[] = {
    {"SOURCE", nullptr, kArgsText, handle_cd, CODE_CD_SOURCE},
    {"DEST", nullptr, kArgsText, handle_cd, CODE_CD_DEST},
    {"INSTALL", nullptr, kArgsNone, handle_cd, CODE_CD_INSTALL},
    {},
};

constexpr KeywordEntry kIfSource[] = {
    {"EXISTS", nullptr, kArgsText, handle_if, CODE_IF_SOURCE_EXISTS},
    {"ABSENT", nullptr, kArgsText, handle_if, CODE_IF_SOURCE_ABSENT},
    {"DRIVE", nullptr, kArgsNumber, handle_if, CODE_IF_SOURCE_DRIVE},
    {},
};

constexpr KeywordEntry kIfDest[] = {
    {"EXISTS", nullptr, kArgsText, handle_if, CODE_IF_DEST_EXISTS},
    {"ABSENT", nullptr, kArgsText, handle_if, CODE_IF_DEST_ABSENT},
    {"DRIVE", nullptr, kArgsNumber, handle_if, CODE_IF_DEST_DRIVE},
    {"FREE", nullptr, kArgsNumber, handle_if, CODE_IF_DEST_FREE},
    {},
};

constexpr KeywordEntry kIf[] = {
    {"ERROR", nullptr, kArgsNone, handle_if, CODE_IF_ERROR},
    {"OK", nullptr, kArgsNone, handle_if, CODE_IF_OK},
    {"CANCEL", nullptr, kArgsNone, handle_if, CODE_IF_CANCEL},
    {"BACKUP", nullptr, kArgsNone, handle_if, CODE_IF_BACKUP},
    {"SOURCE", kIfSource, kArgsNone, nullptr, CODE_NONE},
    {"DEST", kIfDest, kArgsNone, nullptr, CODE_NONE},
    {"SELECT", nullptr, kArgsTwoNumbers, handle_if, CODE_IF_SELECT},
    {},
};

constexpr KeywordEntry kOpen[] = {
    {"COPYINFO", nullptr, kArgsNone, handle_copyinfo, CODE_OPEN_COPYINFO},
    {},
};

constexpr KeywordEntry kClose[] = {
    {"COPYINFO", nullptr, kArgsNone, handle_copyinfo, CODE_CLOSE_COPYINFO},
    {},
};

constexpr KeywordEntry kStatements[] = {
    {"MAIN", nullptr, kArgsText, handle_main, CODE_NONE},
    {"PROMPT", kPrompt, kArgsNone, nullptr, CODE_NONE},
    {"MD", kMd, kArgsNone, nullptr, CODE_NONE},
    {"CD", kCd, kArgsNone, nullptr, CODE_NONE},
    {"COPY", nullptr, kArgsText, handle_copy, CODE_NONE},
    {"GOTO", nullptr, kArgsText, handle_jump, CODE_GOTO},
    {"CALL", nullptr, kArgsText, handle_jump, CODE_CALL},
    {"RETURN", nullptr, kArgsNone, handle_return, CODE_RETURN},
    {"IF", kIf, kArgsNone, nullptr, CODE_NONE},
    {"END", nullptr, kArgsNone, handle_end, CODE_NONE},
    {"OPEN", kOpen, kArgsNone, nullptr, CODE_NONE},
    {"CLOSE", kClose, kArgsNone, nullptr, CODE_NONE},
    {"BEEP", nullptr, kArgsNone, handle_beep, CODE_NONE},
    {"COPYRIGHT", nullptr, kArgsFourTexts, handle_copyright, CODE_NONE},
    {"DECODE", nullptr, kArgsText, handle_decode, CODE_NONE},
    {"RENAME", nullptr, kArgsTwoTexts, handle_rename, CODE_NONE},
    {"SPAWN", nullptr, kArgsText, handle_spawn, CODE_NONE},
    {"OPENTEXT", nullptr, kArgsText, handle_opentext, CODE_NONE},
    {"CLOSETEXT", nullptr, kArgsNone, handle_closetext, CODE_NONE},
    {"WRITETEXT", nullptr, kArgsText, handle_writetext, CODE_NONE},
    {"BRAND", nullptr, kArgsThreeTexts, handle_brand, CODE_NONE},
    {},
};

}  // namespace

const KeywordEntry* keyword_table() { return kStatements; }
