// The script engine: loading a script, the tokenizer, statement recognition
// through the keyword tree, the statement loop, and the jump with return that
// PROMPT LIST shares with GOTO, CALL and RETURN.
#pragma once

#include <cstdint>

#include "install/script/context.h"

// The engine's positions are 16-bit: no script text is longer than this.
constexpr int32_t kMaxScriptLength = 65535;

// Reads the file (plain or LZSS) into a new context whose every field but the
// text and the read position is zero. Null when it cannot be loaded.
ScriptContext* load_script(const char* name);
// Gives the text and the context back to DOS.
void release_script(ScriptContext* context);

// Reads the next token into context->token, skipping white space, comments
// and labels. 1 when a token was read, 0 at the end of the script (and on
// every call after that).
int next_token(ScriptContext* context);

// Upper-cases a to z in place, then cuts trailing white space.
void upper_trim(char* text);

// The value of a numeric argument: a signed 32-bit decimal, low 16 bits kept.
int16_t script_number(const char* text);

// From the token just read, walks the keyword tree (reading sub-keywords) and
// reads the statement's arguments into args and numbers. The row found, or
// null when the statement matched no keyword and was dropped.
const KeywordEntry* recognise_statement(ScriptContext* context, const KeywordEntry* table);

// Runs statements until a handler returns 0 or the tokens run out.
void run_script(ScriptContext* context, const KeywordEntry* table);

// Saves the return point and jumps to just after the first "label:" in the
// text, case of A to Z aside. When there is none, the script ends at the next
// read; false then.
bool jump_to_label(ScriptContext* context, const char* label);
// Goes back to the saved return point; nothing before one was saved.
void return_to_saved(ScriptContext* context);
