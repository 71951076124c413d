// The script text as tokens: white space, plain and quoted tokens, nested
// block comments, line comments and labels.
#pragma once

#include <cstdint>

#include "install/script/context.h"

// Reads the next token into context->token, skipping white space, comments
// and labels. 1 when a token was read, 0 at the end of the script (and on
// every call after that).
int next_token(ScriptContext* context);

// Watches the tokenizer at work, for a tool that explains a script; the
// installer reads without one. Positions point into the script text.
class TokenObserver {
 public:
  virtual ~TokenObserver() = default;
  // A comment passed over: `length` bytes from its first (the opening quote
  // of a quoted one). An unclosed one runs to the end of the text, or met a
  // NUL, and ends the script.
  virtual void comment(const char* start, int32_t length, bool line_comment, bool closed) = 0;
  // A label passed over: the whole token, quotes included.
  virtual void label(const char* start, int32_t length) = 0;
  // next_token is about to return `result`; on 1 the context holds the token.
  virtual void read(const ScriptContext& context, int result) = 0;
};

// next_token, telling `observer` (which may be null) what it passes.
int next_token(ScriptContext* context, TokenObserver* observer);

// Upper-cases a to z in place, then cuts trailing white space.
void upper_trim(char* text);

// The value of a numeric argument: a signed 32-bit decimal, low 16 bits kept.
int16_t script_number(const char* text);
