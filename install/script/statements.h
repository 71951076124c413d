// The engine's own statements: GOTO and CALL (one handler), RETURN, END,
// BEEP and the IF family.
#pragma once

#include "install/script/context.h"

uint16_t handle_jump(ScriptContext* context, uint16_t code);    // GOTO 2029, CALL 2030
uint16_t handle_return(ScriptContext* context, uint16_t code);  // 2031
uint16_t handle_end(ScriptContext* context, uint16_t code);
uint16_t handle_beep(ScriptContext* context, uint16_t code);
uint16_t handle_if(ScriptContext* context, uint16_t code);      // 2018-2028, 2035
