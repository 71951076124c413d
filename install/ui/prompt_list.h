// PROMPT LIST slot headings-label entries-label default: the device list.
#pragma once

#include "install/script/context.h"

// Reads the entries and the headings from their two routines, runs the
// device list and, on OK, stores the chosen entry's number in the slot.
void prompt_list(ScriptContext* context);
