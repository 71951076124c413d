// The engine's own statements: GOTO and CALL (one handler), RETURN, END,
// BEEP (flow.cpp) and the IF family (conditions.cpp).
#pragma once

#include "install/script/context.h"

uint16_t handle_jump(ScriptContext* context, uint16_t code);    // CODE_GOTO, CODE_CALL
uint16_t handle_return(ScriptContext* context, uint16_t code);  // CODE_RETURN
uint16_t handle_end(ScriptContext* context, uint16_t code);
uint16_t handle_beep(ScriptContext* context, uint16_t code);
uint16_t handle_if(ScriptContext* context, uint16_t code);      // CODE_IF_*
