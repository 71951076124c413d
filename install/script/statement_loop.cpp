// Statements from tokens: the walk down the keyword tree, the arguments, and
// the loop that hands each complete statement to its handler.
#include "install/script/statement_loop.h"

#include "install/script/codes.h"
#include "install/script/tokenizer.h"
#include "platform/dos/names.h"

namespace {

// Names are in capitals; the token matches in any case, whole.
bool same_keyword(const char* name, const char* token) {
  while (*name != '\0' && dos::upper(*token) == *name) {
    ++name;
    ++token;
  }
  return *name == '\0' && *token == '\0';
}

}  // namespace

const KeywordEntry* find_row(const KeywordEntry* table, const char* token) {
  for (; table->name != nullptr; ++table) {
    if (same_keyword(table->name, token)) return table;
  }
  return nullptr;
}

const KeywordEntry* recognise_statement(ScriptContext* context, const KeywordEntry* table) {
  return recognise_statement(context, table, nullptr);
}

const KeywordEntry* recognise_statement(ScriptContext* context, const KeywordEntry* table, TokenObserver* observer) {
  const KeywordEntry* row = find_row(table, context->token);
  // At the end of the script the last token is looked up again, as it stands.
  while (row != nullptr && row->subtable != nullptr) {
    next_token(context, observer);
    row = find_row(row->subtable, context->token);
  }
  if (row == nullptr) return nullptr;

  // A number keeps its text as well. The engine checks nothing: whatever
  // follows is taken.
  for (int i = 0; i < kArgSlots; ++i) {
    const ArgKind kind = arg_kind(row->arg_spec, i);
    if (kind == ARG_END) break;
    next_token(context, observer);
    copy_field(context->args[i], kLineSize, context->token);
    if (kind == ARG_NUMBER) context->numbers[i] = script_number(context->token);
  }
  return row;
}

bool run_script(ScriptContext* context, const KeywordEntry* table, const StatementObserver& observer) {
  if (next_token(context) == 0) return false;
  for (;;) {
    const char* at = context->current;
    const KeywordEntry* row = recognise_statement(context, table);
    if (row != nullptr && row->handler != nullptr) {
      if (observer) observer(context, row, at);
      // Only END stops; current then stays on its keyword.
      if (row->handler(context, row->code) == 0) return true;
    }
    if (next_token(context) == 0) return false;
  }
}
