// The statements of the installer's user interface.
#pragma once

#include "install/script/context.h"

uint16_t handle_main(ScriptContext* context, uint16_t code);
uint16_t handle_prompt(ScriptContext* context, uint16_t code);     // CODE_PROMPT_*
uint16_t handle_copyinfo(ScriptContext* context, uint16_t code);   // CODE_OPEN_COPYINFO, CODE_CLOSE_COPYINFO
uint16_t handle_copyright(ScriptContext* context, uint16_t code);
