// The script text as tokens: white space, plain and quoted tokens, nested
// block comments, line comments, labels.
#include "install/script/tokenizer.h"

#include <cstring>

#include "install/script/chars.h"
#include "install/script/read_position.h"
#include "platform/dos/names.h"

namespace {

// Moves current on by advance. False at the end of the text, where current
// then stays with nothing remaining.
bool move_on(ScriptContext* context) {
  int32_t step = context->advance;
  if (step > context->remaining) step = context->remaining > 0 ? context->remaining : 0;
  context->current += step;
  context->remaining -= step;
  context->advance = 0;
  return context->remaining > 0;
}

// A NUL ends a token's text; the token keeps 79 characters.
void store_token(ScriptContext* context, const char* text, int32_t length) {
  int32_t n = 0;
  while (n < length && n < kLineSize - 1 && text[n] != '\0') ++n;
  std::memcpy(context->token, text, static_cast<size_t>(n));
  context->token[n] = '\0';
}

// A label's last character that is not white space is a colon. Judged on the
// whole text, so a label longer than a token holds is still a label.
bool is_label(const char* text, int32_t length) {
  const void* nul = std::memchr(text, '\0', static_cast<size_t>(length));
  if (nul) length = static_cast<int32_t>(static_cast<const char*>(nul) - text);
  while (length > 0 && script::is_space(text[length - 1])) --length;
  return length > 0 && text[length - 1] == ':';
}

// Length of the block comment at `p`, through the "*/" that closes its first
// "/*"; comments nest. Positions overlap, so "/*/" is a whole comment. -1 when
// the text or a NUL comes first.
int32_t block_comment_length(const char* p, int32_t remaining) {
  int32_t depth = 0;
  for (int32_t i = 0; i < remaining && p[i] != '\0'; ++i) {
    if (i + 1 >= remaining) break;
    if (p[i] == '/' && p[i + 1] == '*') {
      ++depth;
    } else if (p[i] == '*' && p[i + 1] == '/') {
      if (--depth == 0) return i + 2;
    }
  }
  return -1;
}

// Length of a line comment: through the first carriage return and line feed
// pair. A lone line feed does not end the line. -1 when there is no pair.
int32_t line_comment_length(const char* p, int32_t remaining) {
  for (int32_t i = 0; i + 1 < remaining; ++i) {
    if (p[i] == '\r' && p[i + 1] == '\n') return i + 2;
  }
  return -1;
}

}  // namespace

int next_token(ScriptContext* context) { return next_token(context, nullptr); }

int next_token(ScriptContext* context, TokenObserver* observer) {
  auto done = [&](int result) {
    if (observer != nullptr) observer->read(*context, result);
    return result;
  };
  for (;;) {
    if (!move_on(context)) return done(0);

    const char* p = context->current;
    int32_t blanks = 0;
    while (blanks < context->remaining && script::is_space(p[blanks])) ++blanks;
    if (blanks == context->remaining) return done(0);
    context->current += blanks;
    context->remaining -= blanks;
    p = context->current;
    const int32_t remaining = context->remaining;

    // A quoted token runs to the next double quote, white space and line
    // ends included; there is no escape.
    int32_t from = 0;
    int32_t to = 1;
    int32_t span = 0;
    if (p[0] == '"') {
      while (to < remaining && p[to] != '"') ++to;
      from = 1;
      span = to + 1;
    } else {
      while (to < remaining && !script::is_space(p[to])) ++to;
      span = to;
    }
    store_token(context, p + from, to - from);
    set_advance(context, span);

    // Comments begin at the token's first character, the opening quote of a
    // quoted token included. An unclosed one ends the script where it starts.
    const char* token = context->token;
    if (token[0] == '/' && (token[1] == '*' || token[1] == '/')) {
      const bool line = token[1] == '/';
      int32_t length = line ? line_comment_length(p, remaining) : block_comment_length(p, remaining);
      if (observer != nullptr) observer->comment(p, length < 0 ? remaining : length, line, length >= 0);
      if (length < 0) {
        set_advance(context, remaining);
        return done(0);
      }
      set_advance(context, length);
      continue;
    }
    if (is_label(p + from, to - from)) {
      if (observer != nullptr) observer->label(p, context->advance);
      continue;
    }
    return done(1);
  }
}

void upper_trim(char* text) {
  size_t end = 0;
  for (size_t i = 0; text[i] != '\0'; ++i) {
    text[i] = dos::upper(text[i]);
    if (!script::is_space(text[i])) end = i + 1;
  }
  text[end] = '\0';
}

int16_t script_number(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  // Arithmetic modulo 2^32, as a 32-bit long overflows; the low 16 bits count.
  uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + static_cast<uint32_t>(*text - '0');
  if (negative) value = 0u - value;
  return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFFu));
}
