/*
 * Scans the raw script text for the brace that enters or skips an IF block, and turns its offset
 * into the advance handle_if sets.
 */
#include "install/script/blocks.h"

#include "install/script/read_position.h"

int32_t block_brace(const ScriptContext* context, bool run) {
  const char* end = text_end(context);
  const char* p = context->current + context->advance;
  int depth = 0;
  for (; p < end; ++p) {
    if (run) {
      if (*p == '{') break;
    } else if (*p == '{') {
      ++depth;
    } else if (*p == '}' && --depth == 0) {
      break;
    }
  }
  return p < end ? static_cast<int32_t>(p - context->current) : -1;
}

int32_t block_advance(const ScriptContext* context, bool run) {
  const int32_t brace = block_brace(context, run);
  // With current at "X { A }" and advance 1, running finds brace 2 and returns 3; skipping finds 6
  // and returns 7.
  return brace >= 0 ? brace + 1 : context->remaining;
}
