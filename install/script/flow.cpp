// GOTO, CALL, RETURN, END, BEEP: the jumps through the single return point.
#include <cstring>

#include "install/script/engine.h"
#include "install/script/read_position.h"
#include "install/script/statements.h"
#include "platform/dos/names.h"
#include "platform/textui/system.h"

namespace {

// Offset of the first place where `needle` stands whole in the text, or -1.
// Every position counts: inside a longer word, a quoted text or a comment.
int32_t find_in_text(const ScriptContext* context, const char* needle, int32_t length) {
  for (int32_t i = 0; i + length <= context->text_length; ++i) {
    int32_t k = 0;
    while (k < length && dos::upper(context->text_start[i + k]) == dos::upper(needle[k])) ++k;
    if (k == length) return i;
  }
  return -1;
}

}  // namespace

bool jump_to_label(ScriptContext* context, const char* label) {
  char needle[kLineSize + 1];
  copy_field(needle, kLineSize, label);
  const int32_t length = static_cast<int32_t>(std::strlen(needle)) + 1;
  needle[length - 1] = ':';

  context->saved_current = context->current;
  context->saved_remaining = context->remaining;
  context->saved_advance = context->advance;

  // A label that is not there ends the script at the next read.
  const int32_t found = find_in_text(context, needle, length);
  read_from_start(context, found >= 0 ? found + length : context->text_length + length);
  return found >= 0;
}

void return_to_saved(ScriptContext* context) {
  // Before any jump there is no position to go back to.
  if (context->saved_current == nullptr) return;
  context->current = context->saved_current;
  context->remaining = context->saved_remaining;
  context->advance = context->saved_advance;
}

// GOTO label | CALL label: the two are one statement; both save the return point.
uint16_t handle_jump(ScriptContext* context, uint16_t) {
  jump_to_label(context, context->args[0]);
  return 1;
}

// RETURN
uint16_t handle_return(ScriptContext* context, uint16_t) {
  return_to_saved(context);
  return 1;
}

// END "closing text"
uint16_t handle_end(ScriptContext*, uint16_t) { return 0; }

// BEEP
uint16_t handle_beep(ScriptContext*, uint16_t) {
  tui::beep();
  return 1;
}
