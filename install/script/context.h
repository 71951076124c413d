// The script engine's one record, handed to every statement handler, and the
// types of the keyword tree.
#pragma once

#include <cstdint>

#include "install/script/codes.h"
#include "install/script/fields.h"

struct ScriptContext {
  const char* text_start;               // the script text; not NUL-terminated
  int32_t text_length;
  const char* current;                  // start of the last token read
  int32_t remaining;                    // bytes from current to the end of the text
  char token[kLineSize];                // the last token, without its quotes
  uint16_t advance;                     // how far current moves before the next token
  char args[kArgSlots][kLineSize];      // the statement's arguments
  int16_t numbers[kArgSlots];           // their values, for numeric arguments
  const char* saved_current;            // the single return point
  int32_t saved_remaining;
  uint16_t saved_advance;
  int16_t selections[kSelectionSlots];  // PROMPT LIST results
};

// Nonzero to go on with the next statement, 0 to stop the script.
using StatementHandler = uint16_t (*)(ScriptContext* context, uint16_t code);

// A row of the keyword tree; a table ends with a row of nothing.
struct KeywordEntry {
  const char* name;              // in capitals; null ends a table
  const KeywordEntry* subtable;  // keywords that must follow, or null
  uint16_t arg_spec;             // arg_spec() of the argument kinds (codes.h)
  StatementHandler handler;      // null in the tree of a tool that does not run scripts
  uint16_t code;                 // a StatementCode (codes.h)
  Statement statement = STATEMENT_NONE;  // what the handler is bound by
};
