// The script in memory: loaded once, plain or LZSS, and kept until the end.
#pragma once

#include <cstdint>

#include "format/load_file.h"
#include "install/script/context.h"

// The engine's positions are 16-bit: no script text is longer than this.
constexpr int32_t kMaxScriptLength = 65535;

// Reads the file (plain or LZSS) into a new context whose every field but the
// text and the read position is zero. Null when it cannot be loaded, with
// `failure` (when given) telling why.
ScriptContext* load_script(const char* name, LoadFailure* failure = nullptr);
// Gives the text and the context back to DOS.
void release_script(ScriptContext* context);
