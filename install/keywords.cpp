// The keyword tree: every statement of every family, bound to its handler and
// command code. Rows are searched in order and the first whole match wins;
// a keyword with a sub-table has no handler, no arguments and code 0.
//
// arg_spec: 2 bits per argument, first argument lowest; 1 a text, 2 a number,
// 0 ends the list. 0 none, 1 a text, 2 a number, 5 two texts, 9 a text and a
// number, 10 two numbers, 21 three texts, 85 four texts, 150 a number, two
// texts and a number.
#include "install/ops/statements.h"
#include "install/script/statements.h"
#include "install/startup.h"
#include "install/ui/statements.h"

namespace {

// The PROMPT codes are also the commands that open the prompt dialogs.
constexpr KeywordEntry kPrompt[] = {
    {"DISK", nullptr, 1, handle_prompt, 2001},
    {"DESTINATION", nullptr, 1, handle_prompt, 2002},
    {"SOURCE", nullptr, 0, handle_prompt, 2003},
    {"DEVICE", nullptr, 9, handle_prompt, 2004},
    {"MESSAGE", nullptr, 5, handle_prompt, 2005},
    {"ERROR", nullptr, 5, handle_prompt, 2007},
    {"QUESTION", nullptr, 5, handle_prompt, 2009},
    {"LIST", nullptr, 150, handle_prompt, 2010},
    {},
};

constexpr KeywordEntry kMd[] = {
    {"SOURCE", nullptr, 1, handle_md, 2013},
    {"DEST", nullptr, 1, handle_md, 2012},
    {"INSTALL", nullptr, 0, handle_md, 2014},
    {},
};

constexpr KeywordEntry kCd[] = {
    {"SOURCE", nullptr, 1, handle_cd, 2016},
    {"DEST", nullptr, 1, handle_cd, 2015},
    {"INSTALL", nullptr, 0, handle_cd, 2017},
    {},
};

constexpr KeywordEntry kIfSource[] = {
    {"EXISTS", nullptr, 1, handle_if, 2022},
    {"ABSENT", nullptr, 1, handle_if, 2023},
    {"DRIVE", nullptr, 2, handle_if, 2026},
    {},
};

constexpr KeywordEntry kIfDest[] = {
    {"EXISTS", nullptr, 1, handle_if, 2024},
    {"ABSENT", nullptr, 1, handle_if, 2025},
    {"DRIVE", nullptr, 2, handle_if, 2027},
    {"FREE", nullptr, 2, handle_if, 2035},
    {},
};

constexpr KeywordEntry kIf[] = {
    {"ERROR", nullptr, 0, handle_if, 2018},
    {"OK", nullptr, 0, handle_if, 2019},
    {"CANCEL", nullptr, 0, handle_if, 2020},
    {"BACKUP", nullptr, 0, handle_if, 2021},
    {"SOURCE", kIfSource, 0, nullptr, 0},
    {"DEST", kIfDest, 0, nullptr, 0},
    {"SELECT", nullptr, 10, handle_if, 2028},
    {},
};

constexpr KeywordEntry kOpen[] = {
    {"COPYINFO", nullptr, 0, handle_copyinfo, 2032},
    {},
};

constexpr KeywordEntry kClose[] = {
    {"COPYINFO", nullptr, 0, handle_copyinfo, 2033},
    {},
};

constexpr KeywordEntry kStatements[] = {
    {"MAIN", nullptr, 1, handle_main, 0},
    {"PROMPT", kPrompt, 0, nullptr, 0},
    {"MD", kMd, 0, nullptr, 0},
    {"CD", kCd, 0, nullptr, 0},
    {"COPY", nullptr, 1, handle_copy, 0},
    {"GOTO", nullptr, 1, handle_jump, 2029},
    {"CALL", nullptr, 1, handle_jump, 2030},
    {"RETURN", nullptr, 0, handle_return, 2031},
    {"IF", kIf, 0, nullptr, 0},
    {"END", nullptr, 0, handle_end, 0},
    {"OPEN", kOpen, 0, nullptr, 0},
    {"CLOSE", kClose, 0, nullptr, 0},
    {"BEEP", nullptr, 0, handle_beep, 0},
    {"COPYRIGHT", nullptr, 85, handle_copyright, 0},
    {"DECODE", nullptr, 1, handle_decode, 0},
    {"RENAME", nullptr, 5, handle_rename, 0},
    {"SPAWN", nullptr, 1, handle_spawn, 0},
    {"OPENTEXT", nullptr, 1, handle_opentext, 0},
    {"CLOSETEXT", nullptr, 0, handle_closetext, 0},
    {"WRITETEXT", nullptr, 1, handle_writetext, 0},
    {"BRAND", nullptr, 21, handle_brand, 0},
    {},
};

}  // namespace

const KeywordEntry* keyword_table() { return kStatements; }
