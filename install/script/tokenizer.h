// The script text as tokens: white space, plain and quoted tokens, nested
// block comments, line comments and labels.
#pragma once

#include <cstdint>

#include "install/script/context.h"

// Reads the next token into context->token, skipping white space, comments
// and labels. 1 when a token was read, 0 at the end of the script (and on
// every call after that).
int next_token(ScriptContext* context);

// Upper-cases a to z in place, then cuts trailing white space.
void upper_trim(char* text);

// The value of a numeric argument: a signed 32-bit decimal, low 16 bits kept.
int16_t script_number(const char* text);
