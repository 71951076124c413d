// Statements from tokens: the walk down the keyword tree, the arguments, and
// the loop that hands each complete statement to its handler.
#pragma once

#include "install/script/context.h"

// From the token just read, walks the keyword tree (reading sub-keywords) and
// reads the statement's arguments into args and numbers. The row found, or
// null when the statement matched no keyword and was dropped.
const KeywordEntry* recognise_statement(ScriptContext* context, const KeywordEntry* table);

// Runs statements until a handler returns 0 or the tokens run out.
void run_script(ScriptContext* context, const KeywordEntry* table);
