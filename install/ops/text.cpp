// OPENTEXT, WRITETEXT, CLOSETEXT: the one text file a script may leave behind.
// None of them touches error_flag or shows a message; only the log tells
// of a text file that could not be made or was cut short.
#include <cstring>
#include <string>

#include "install/log.h"
#include "install/ops/statements.h"
#include "install/state.h"
#include "platform/dos/console.h"
#include "platform/dos/file.h"

namespace {

// The open text file's name, and whether a write to it has failed, for the log.
std::string g_text_name;
bool g_text_cut_short = false;

void text_cut_short() {
  if (g_text_cut_short) return;
  g_text_cut_short = true;
  log_text_file_cut_short(g_text_name.c_str(), installer.text_file->error());
}

}  // namespace

void close_text_file() {
  if (installer.text_file) {
    if (!installer.text_file->close()) text_cut_short();
    log_file_written(g_text_name.c_str());
  }
  installer.text_file.reset();
}

// OPENTEXT file_name
uint16_t handle_opentext(ScriptContext* context, uint16_t) {
  // A file still open is closed first, so that its buffered text is kept.
  close_text_file();
  // "wt": created or emptied; each line feed is stored as CR LF. A name that
  // cannot be created leaves no text file, and WRITETEXT only shows its text.
  dos::Error e = dos::Error::none;
  installer.text_file = dos::Stream::open(context->args[0], "wt", &e);
  g_text_name = logged_path(context->args[0]);
  g_text_cut_short = false;
  if (!installer.text_file) log_text_file_failed(context->args[0], e);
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
  if (installer.text_file && installer.text_file->write(text, length) != length) text_cut_short();
  return 1;
}

// CLOSETEXT
uint16_t handle_closetext(ScriptContext*, uint16_t) {
  close_text_file();
  return 1;
}
