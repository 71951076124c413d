// OPENTEXT, WRITETEXT, CLOSETEXT: the one text file a script may leave behind.
// None of them touches error_flag or shows a message.
#include <cstring>

#include "install/ops/statements.h"
#include "install/state.h"
#include "platform/dos/console.h"
#include "platform/dos/file.h"

namespace {

void close_text_file() {
  if (installer.text_file) installer.text_file->close();
  installer.text_file.reset();
}

}  // namespace

// OPENTEXT file_name
uint16_t handle_opentext(ScriptContext* context, uint16_t) {
  // A file still open is closed first, so that its buffered text is kept.
  close_text_file();
  // "wt": created or emptied; each line feed is stored as CR LF. A name that
  // cannot be created leaves no text file, and WRITETEXT only shows its text.
  installer.text_file = dos::Stream::open(context->args[0], "wt");
  return 1;
}

// WRITETEXT text
uint16_t handle_writetext(ScriptContext* context, uint16_t) {
  char text[kLineSize];
  copy_field(text, kLineSize, context->args[0]);
  const size_t length = std::strlen(text);
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == '^') text[i] = '\n';  // a script breaks its lines with ^
  }
  dos::console_write({text, length});
  // Literally: no character has a special meaning and no line break is added.
  if (installer.text_file) installer.text_file->write(text, length);
  return 1;
}

// CLOSETEXT
uint16_t handle_closetext(ScriptContext*, uint16_t) {
  close_text_file();
  return 1;
}
