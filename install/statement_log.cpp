/*
 * Turns a statement that is about to be logged into its script line number and its text. The
 * observer takes the number from a running newline count and the keywords from a search of the
 * table tree for the row. The arguments come from the context, in the order of the row's arg_spec.
 */
#include "install/statement_log.h"

#include <algorithm>
#include <memory>

#include "install/log.h"
#include "install/script/codes.h"

namespace {

// The keywords that lead to `row`, from the top of the tree.
bool keywords_of(const KeywordEntry* table, const KeywordEntry* row, std::string& out) {
  for (const KeywordEntry* entry = table; entry->name != nullptr; ++entry) {
    std::string below;
    // Rows match by address, so equal names in different subtables stay apart. A direct hit leaves
    // `below` empty; otherwise the parent's name goes in front, as in "PROMPT" + " " + "LIST".
    if (entry == row || (entry->subtable != nullptr && keywords_of(entry->subtable, row, below))) {
      out = below.empty() ? entry->name : std::string(entry->name) + " " + below;
      return true;
    }
  }
  return false;
}

// Line numbers, counted on from the last statement while the script reads
// forward, and from the top after a jump back.
struct LineCounter {
  const char* text = nullptr;
  const char* counted_to = nullptr;
  int line = 1;

  int at(const ScriptContext* context, const char* position) {
    if (text != context->text_start || counted_to == nullptr || position < counted_to) {
      text = context->text_start;
      counted_to = text;
      line = 1;
    }
    line += static_cast<int>(std::count(counted_to, position, '\n'));
    counted_to = position;
    return line;
  }
};

}  // namespace

std::string statement_text(const ScriptContext* context, const KeywordEntry* table, const KeywordEntry* row) {
  std::string text;
  if (!keywords_of(table, row, text)) text = row->name;
  for (int i = 0; i < kArgSlots; ++i) {
    const ArgKind kind = arg_kind(row->arg_spec, i);
    if (kind == ARG_END) break;
    text += kind == ARG_NUMBER ? " " + std::to_string(context->numbers[i])
                               : std::string(" \"") + context->args[i] + "\"";
  }
  return text;
}

StatementObserver statement_logger(std::string script, const KeywordEntry* table) {
  // Copies of the observer share this one counter.
  auto lines = std::make_shared<LineCounter>();
  return [script = std::move(script), table, lines](const ScriptContext* context, const KeywordEntry* row,
                                                     const char* at) {
    // Statements skipped here don't upset the numbering, since the next count covers their text
    // too.
    if (!install_log_open()) return;
    log_statement(script.c_str(), lines->at(context, at), statement_text(context, table, row));
  };
}
