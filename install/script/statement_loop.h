// Statements from tokens: the walk down the keyword tree, the arguments, and
// the loop that hands each complete statement to its handler.
#pragma once

#include <functional>

#include "install/script/context.h"
#include "install/script/tokenizer.h"

// The first row of `table`, in table order, whose name is the whole token,
// case of A to Z aside; null when there is none.
const KeywordEntry* find_row(const KeywordEntry* table, const char* token);

// From the token just read, walks the keyword tree (reading sub-keywords) and
// reads the statement's arguments into args and numbers. The row found, or
// null when the statement matched no keyword and was dropped.
const KeywordEntry* recognise_statement(ScriptContext* context, const KeywordEntry* table);
// The same walk, telling `observer` of every token it reads.
const KeywordEntry* recognise_statement(ScriptContext* context, const KeywordEntry* table, TokenObserver* observer);

// Told of each statement just before its handler runs: its row, and where
// its first keyword stands in the text. It only watches.
using StatementObserver = std::function<void(const ScriptContext* context, const KeywordEntry* row, const char* at)>;

// Runs statements until a handler returns 0 or the tokens run out; true
// when a handler stopped it (END), false at the end of the tokens.
bool run_script(ScriptContext* context, const KeywordEntry* table, const StatementObserver& observer = {});
