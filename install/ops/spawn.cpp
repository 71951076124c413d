// SPAWN: runs another program and waits for it.
#include "install/log.h"
#include "install/ops/statements.h"
#include "platform/dos/process.h"

// SPAWN program
uint16_t handle_spawn(ScriptContext* context, uint16_t) {
  // The program gets its own name as its only argument and the installer's
  // environment; a name without extension tries .COM, .EXE, .BAT. A program
  // that cannot be found or started is passed over, and its exit code is
  // not looked at (only the log tells it).
  int exit_status = 0;
  const dos::Error e = dos::spawn(context->args[0], &exit_status);
  if (e == dos::Error::none)
    log_program_run(context->args[0], exit_status);
  else
    log_program_not_run(context->args[0], e);
  return 1;
}
