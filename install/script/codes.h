// The numbers of the script language, named once: the command code of every
// statement and the argument kinds of the keyword rows. Include-free.
#pragma once

#include <cstdint>
#include <initializer_list>

// The code the keyword tree hands a statement's handler; statements of one
// family share a handler and are told apart by it. The PROMPT codes are also
// the commands that open the prompt dialogs. 2006, 2008 and 2011 belong to
// nothing; 2034 is the command COPYRIGHT posts, and no keyword has it.
enum StatementCode : uint16_t {
  CODE_NONE = 0,  // MAIN, COPY, END, BEEP, COPYRIGHT, DECODE, RENAME, SPAWN, the text statements, BRAND
  CODE_PROMPT_DISK = 2001,
  CODE_PROMPT_DESTINATION = 2002,
  CODE_PROMPT_SOURCE = 2003,
  CODE_PROMPT_DEVICE = 2004,  // also the device list that PROMPT LIST opens
  CODE_PROMPT_MESSAGE = 2005,
  CODE_PROMPT_ERROR = 2007,
  CODE_PROMPT_QUESTION = 2009,
  CODE_PROMPT_LIST = 2010,
  CODE_MD_DEST = 2012,
  CODE_MD_SOURCE = 2013,
  CODE_MD_INSTALL = 2014,
  CODE_CD_DEST = 2015,
  CODE_CD_SOURCE = 2016,
  CODE_CD_INSTALL = 2017,
  CODE_IF_ERROR = 2018,
  CODE_IF_OK = 2019,
  CODE_IF_CANCEL = 2020,
  CODE_IF_BACKUP = 2021,
  CODE_IF_SOURCE_EXISTS = 2022,
  CODE_IF_SOURCE_ABSENT = 2023,
  CODE_IF_DEST_EXISTS = 2024,
  CODE_IF_DEST_ABSENT = 2025,
  CODE_IF_SOURCE_DRIVE = 2026,
  CODE_IF_DEST_DRIVE = 2027,
  CODE_IF_SELECT = 2028,
  CODE_GOTO = 2029,
  CODE_CALL = 2030,
  CODE_RETURN = 2031,
  CODE_OPEN_COPYINFO = 2032,
  CODE_CLOSE_COPYINFO = 2033,
  CODE_COPYRIGHT = 2034,
  CODE_IF_DEST_FREE = 2035,
};

// What a keyword row runs: one entry per handler. Rows of one family share
// it and are told apart by their code; the code-0 statements (MAIN, COPY,
// END, ...) are known by it alone. The installer binds each to its handler
// (install/keywords.cpp); a tool that reads scripts without running them
// knows the statement by it.
enum Statement : uint8_t {
  STATEMENT_NONE = 0,  // a keyword that owns a sub-table
  STATEMENT_MAIN,
  STATEMENT_PROMPT,     // CODE_PROMPT_*
  STATEMENT_MD,         // CODE_MD_*
  STATEMENT_CD,         // CODE_CD_*
  STATEMENT_COPY,
  STATEMENT_JUMP,       // CODE_GOTO, CODE_CALL
  STATEMENT_RETURN,
  STATEMENT_IF,         // CODE_IF_*
  STATEMENT_END,
  STATEMENT_COPYINFO,   // CODE_OPEN_COPYINFO, CODE_CLOSE_COPYINFO
  STATEMENT_BEEP,
  STATEMENT_COPYRIGHT,
  STATEMENT_DECODE,
  STATEMENT_RENAME,
  STATEMENT_SPAWN,
  STATEMENT_OPENTEXT,
  STATEMENT_CLOSETEXT,
  STATEMENT_WRITETEXT,
  STATEMENT_BRAND,
};

// What a statement reads after its keyword. A numeric argument keeps its
// text too; its value goes into `numbers`.
enum ArgKind : uint16_t {
  ARG_END = 0,  // no argument here, nor after
  ARG_TEXT = 1,
  ARG_NUMBER = 2,
};

// An argument specification: two bits per argument, the first argument in
// the lowest two. arg_spec({ARG_TEXT, ARG_NUMBER}) is 9.
constexpr uint16_t arg_spec(std::initializer_list<ArgKind> kinds) {
  uint16_t spec = 0;
  int i = 0;
  for (ArgKind kind : kinds) spec = static_cast<uint16_t>(spec | kind << (2 * i++));
  return spec;
}

// The kind of argument i; kinds 2 and 3 are both numbers.
constexpr ArgKind arg_kind(uint16_t spec, int i) {
  const unsigned bits = (spec >> (2 * i)) & 3u;
  return bits == 0 ? ARG_END : (bits & 2u) ? ARG_NUMBER : ARG_TEXT;
}

// The specifications of the keyword rows.
constexpr uint16_t kArgsNone = arg_spec({});
constexpr uint16_t kArgsText = arg_spec({ARG_TEXT});
constexpr uint16_t kArgsNumber = arg_spec({ARG_NUMBER});
constexpr uint16_t kArgsTwoTexts = arg_spec({ARG_TEXT, ARG_TEXT});
constexpr uint16_t kArgsTextNumber = arg_spec({ARG_TEXT, ARG_NUMBER});
constexpr uint16_t kArgsTwoNumbers = arg_spec({ARG_NUMBER, ARG_NUMBER});
constexpr uint16_t kArgsThreeTexts = arg_spec({ARG_TEXT, ARG_TEXT, ARG_TEXT});
constexpr uint16_t kArgsFourTexts = arg_spec({ARG_TEXT, ARG_TEXT, ARG_TEXT, ARG_TEXT});
// PROMPT LIST slot headings-label entries-label default
constexpr uint16_t kArgsList = arg_spec({ARG_NUMBER, ARG_TEXT, ARG_TEXT, ARG_NUMBER});
