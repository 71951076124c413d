// Weak stand-ins for the statement handlers of the other floors, so that the
// program links while they are being written; each real handler overrides
// its stand-in. They do nothing and go on, but WRITETEXT prints its text.
#include <string>

#include "install/ops/statements.h"
#include "install/ui/statements.h"
#include "platform/dos/console.h"

#define PENDING(name) \
  __attribute__((weak)) uint16_t name(ScriptContext*, uint16_t) { return 1; }

PENDING(handle_main)
PENDING(handle_prompt)
PENDING(handle_copyinfo)
PENDING(handle_copyright)
PENDING(handle_copy)
PENDING(handle_md)
PENDING(handle_cd)
PENDING(handle_decode)
PENDING(handle_rename)
PENDING(handle_spawn)
PENDING(handle_opentext)
PENDING(handle_closetext)
PENDING(handle_brand)

// WRITETEXT text: ^ is a line end.
__attribute__((weak)) uint16_t handle_writetext(ScriptContext* context, uint16_t) {
  std::string text = context->args[0];
  for (char& ch : text) {
    if (ch == '^') ch = '\n';
  }
  dos::console_write(text);
  return 1;
}
