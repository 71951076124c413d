// GOTO, CALL, RETURN, END, BEEP: the jumps through the single return point.
#include "install/script/jump.h"
#include "install/script/statements.h"
#include "platform/textui/system.h"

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
