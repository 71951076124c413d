// The keyword tree, written once: every keyword of every family, its
// sub-table, its arguments, its code and the statement it runs. Rows are
// searched in order and the first whole match wins; a keyword with a
// sub-table has no handler, no arguments and code 0.
//
// The tree is a template over a binding, so that the rows stay here, below
// every handler: `Binding::handler(statement)` gives the handler of a
// statement. The installer binds its handlers (install/keywords.cpp); a tool
// that reads scripts without running them walks keyword_rows(), the same
// rows with no handler.
#pragma once

#include "install/script/codes.h"
#include "install/script/context.h"

template <typename Binding>
struct KeywordTree {
  static constexpr KeywordEntry row(const char* name, uint16_t arg_spec, Statement statement, uint16_t code) {
    return {name, nullptr, arg_spec, Binding::handler(statement), code, statement};
  }
  static constexpr KeywordEntry family(const char* name, const KeywordEntry* subtable) {
    return {name, subtable, kArgsNone, nullptr, CODE_NONE, STATEMENT_NONE};
  }

  // The PROMPT codes are also the commands that open the prompt dialogs.
  static constexpr KeywordEntry prompt[] = {
      row("DISK", kArgsText, STATEMENT_PROMPT, CODE_PROMPT_DISK),
      row("DESTINATION", kArgsText, STATEMENT_PROMPT, CODE_PROMPT_DESTINATION),
      row("SOURCE", kArgsNone, STATEMENT_PROMPT, CODE_PROMPT_SOURCE),
      row("DEVICE", kArgsTextNumber, STATEMENT_PROMPT, CODE_PROMPT_DEVICE),
      row("MESSAGE", kArgsTwoTexts, STATEMENT_PROMPT, CODE_PROMPT_MESSAGE),
      row("ERROR", kArgsTwoTexts, STATEMENT_PROMPT, CODE_PROMPT_ERROR),
      row("QUESTION", kArgsTwoTexts, STATEMENT_PROMPT, CODE_PROMPT_QUESTION),
      row("LIST", kArgsList, STATEMENT_PROMPT, CODE_PROMPT_LIST),
      {},
  };

  static constexpr KeywordEntry md[] = {
      row("SOURCE", kArgsText, STATEMENT_MD, CODE_MD_SOURCE),
      row("DEST", kArgsText, STATEMENT_MD, CODE_MD_DEST),
      row("INSTALL", kArgsNone, STATEMENT_MD, CODE_MD_INSTALL),
      {},
  };

  static constexpr KeywordEntry cd[] = {
      row("SOURCE", kArgsText, STATEMENT_CD, CODE_CD_SOURCE),
      row("DEST", kArgsText, STATEMENT_CD, CODE_CD_DEST),
      row("INSTALL", kArgsNone, STATEMENT_CD, CODE_CD_INSTALL),
      {},
  };

  static constexpr KeywordEntry if_source[] = {
      row("EXISTS", kArgsText, STATEMENT_IF, CODE_IF_SOURCE_EXISTS),
      row("ABSENT", kArgsText, STATEMENT_IF, CODE_IF_SOURCE_ABSENT),
      row("DRIVE", kArgsNumber, STATEMENT_IF, CODE_IF_SOURCE_DRIVE),
      {},
  };

  static constexpr KeywordEntry if_dest[] = {
      row("EXISTS", kArgsText, STATEMENT_IF, CODE_IF_DEST_EXISTS),
      row("ABSENT", kArgsText, STATEMENT_IF, CODE_IF_DEST_ABSENT),
      row("DRIVE", kArgsNumber, STATEMENT_IF, CODE_IF_DEST_DRIVE),
      row("FREE", kArgsNumber, STATEMENT_IF, CODE_IF_DEST_FREE),
      {},
  };

  static constexpr KeywordEntry if_[] = {
      row("ERROR", kArgsNone, STATEMENT_IF, CODE_IF_ERROR),
      row("OK", kArgsNone, STATEMENT_IF, CODE_IF_OK),
      row("CANCEL", kArgsNone, STATEMENT_IF, CODE_IF_CANCEL),
      row("BACKUP", kArgsNone, STATEMENT_IF, CODE_IF_BACKUP),
      family("SOURCE", if_source),
      family("DEST", if_dest),
      row("SELECT", kArgsTwoNumbers, STATEMENT_IF, CODE_IF_SELECT),
      {},
  };

  static constexpr KeywordEntry open[] = {
      row("COPYINFO", kArgsNone, STATEMENT_COPYINFO, CODE_OPEN_COPYINFO),
      {},
  };

  static constexpr KeywordEntry close[] = {
      row("COPYINFO", kArgsNone, STATEMENT_COPYINFO, CODE_CLOSE_COPYINFO),
      {},
  };

  static constexpr KeywordEntry statements[] = {
      row("MAIN", kArgsText, STATEMENT_MAIN, CODE_NONE),
      family("PROMPT", prompt),
      family("MD", md),
      family("CD", cd),
      row("COPY", kArgsText, STATEMENT_COPY, CODE_NONE),
      row("GOTO", kArgsText, STATEMENT_JUMP, CODE_GOTO),
      row("CALL", kArgsText, STATEMENT_JUMP, CODE_CALL),
      row("RETURN", kArgsNone, STATEMENT_RETURN, CODE_RETURN),
      family("IF", if_),
      row("END", kArgsNone, STATEMENT_END, CODE_NONE),
      family("OPEN", open),
      family("CLOSE", close),
      row("BEEP", kArgsNone, STATEMENT_BEEP, CODE_NONE),
      row("COPYRIGHT", kArgsFourTexts, STATEMENT_COPYRIGHT, CODE_NONE),
      row("DECODE", kArgsText, STATEMENT_DECODE, CODE_NONE),
      row("RENAME", kArgsTwoTexts, STATEMENT_RENAME, CODE_NONE),
      row("SPAWN", kArgsText, STATEMENT_SPAWN, CODE_NONE),
      row("OPENTEXT", kArgsText, STATEMENT_OPENTEXT, CODE_NONE),
      row("CLOSETEXT", kArgsNone, STATEMENT_CLOSETEXT, CODE_NONE),
      row("WRITETEXT", kArgsText, STATEMENT_WRITETEXT, CODE_NONE),
      row("BRAND", kArgsThreeTexts, STATEMENT_BRAND, CODE_NONE),
      {},
  };
};

// The top-level table of the tree with no handler bound.
const KeywordEntry* keyword_rows();
