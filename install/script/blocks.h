// The block of an IF: where reading goes on when the condition holds and
// when it does not.
#pragma once

#include <cstdint>

#include "install/script/context.h"

// The offset from current of the brace after which reading goes on, or -1
// when the text has none. The scan starts after the statement's last token
// (current + advance) and looks at raw bytes, so braces in quoted texts and
// comments count. `run`: the first "{". Otherwise the "}" that brings the
// count of braces back to 0; a "}" met at 0 makes it -1 and does not stop
// the scan.
int32_t block_brace(const ScriptContext* context, bool run);

// The advance that makes reading go on right after that brace; the rest of
// the text when there is none, so that the script ends at the next read.
int32_t block_advance(const ScriptContext* context, bool run);
