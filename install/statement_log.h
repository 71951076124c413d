// The statement lines of the install log: each statement run, as
// "SCRIPT:LINE: KEYWORDS ARGUMENTS", through the statement loop's observer.
#pragma once

#include <string>

#include "install/script/statement_loop.h"

// The observer for a run of `script` (the name as the log shows it) over
// the keyword tree `table`.
StatementObserver statement_logger(std::string script, const KeywordEntry* table);

// How a statement reads in the log: its keywords and its arguments, texts
// quoted and numbers as the statement sees them ("PROMPT LIST 0 "HEAD"
// "LIST" 1").
std::string statement_text(const ScriptContext* context, const KeywordEntry* table, const KeywordEntry* row);
