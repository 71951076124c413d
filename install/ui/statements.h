// The statements of the installer's user interface.
#pragma once

#include "install/script/context.h"

uint16_t handle_main(ScriptContext* context, uint16_t code);
uint16_t handle_prompt(ScriptContext* context, uint16_t code);     // 2001-2010
uint16_t handle_copyinfo(ScriptContext* context, uint16_t code);   // OPEN 2032, CLOSE 2033
uint16_t handle_copyright(ScriptContext* context, uint16_t code);
