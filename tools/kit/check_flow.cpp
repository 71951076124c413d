/*
 * Builds a graph of the statements a script can reach, then works out from which of them the
 * return point or the routine may still be read. The constructor reads statements from a work list
 * of offsets, giving each a number in `at_` and its ways on in a Node. It then turns those ways
 * round, and `spread` follows them backwards to set the bits in `live_`. The graph must be
 * complete before it is turned round.
 */
#include "tools/kit/check_flow.h"

#include "install/script/blocks.h"
#include "install/script/statement_loop.h"
#include "install/script/tokenizer.h"
#include "tools/kit/check_text.h"

Flow::Flow(std::string_view text, const KeywordEntry* rows, const std::function<int32_t(const char*)>& target) {
  // One entry more than the text has bytes, since reading can go on at the very end.
  at_.assign(text.size() + 1, kNoStatement);
  ScriptContext c = context_at(text, 0);
  std::vector<int32_t> todo{0};
  while (!todo.empty()) {
    const int32_t at = todo.back();
    todo.pop_back();
    // An offset can be queued several times before it is read; the first reading gives it its
    // number, which also ends loops in the script.
    if (at_[static_cast<size_t>(at)] != kNoStatement) continue;
    at_[static_cast<size_t>(at)] = static_cast<int32_t>(nodes_.size());
    Node node;
    // The one context is set back to this offset for each statement, because the queue does not
    // follow the order of the text.
    c.current = c.text_start + at;
    c.remaining = c.text_length - at;
    c.advance = 0;
    if (next_token(&c) == 1) {
      const KeywordEntry* row = recognise_statement(&c, rows);
      const int32_t end = resume_offset(c);
      const int32_t here = static_cast<int32_t>(c.current - c.text_start);
      if (row == nullptr) {
        node.add(end);
      } else {
        node.statement = row->statement;
        node.code = row->code;
        if (row->statement == STATEMENT_JUMP) {
          // An unknown label adds no way. The text after the jump is queued but not linked: the
          // jump does not lead there, a later RETURN may.
          if (const int32_t to = target(c.args[0]); to >= 0) node.add(to);
          todo.push_back(end);
        } else if (row->statement == STATEMENT_IF) {
          // A side without a brace adds no way, so an IF has zero to two.
          if (block_brace(&c, true) >= 0) node.add(here + block_advance(&c, true));
          if (block_brace(&c, false) >= 0) node.add(here + block_advance(&c, false));
        } else if (row->statement != STATEMENT_END) {
          // RETURN before any jump has written the return point reads on.
          node.add(end);
        }
      }
    }
    for (int32_t n : node.next)
      if (n != kNoStatement) todo.push_back(n);
    nodes_.push_back(node);
  }

  // The ways into each statement, as one array cut by statement.
  std::vector<int32_t> first(nodes_.size() + 1, 0);
  // Counts go one place up, so the running sum makes them starts: with 2, 0 and 1 ways in, `first`
  // becomes 0, 2, 2, 3, and statement 2 has its one entry at index 2.
  for (const Node& node : nodes_)
    for (int32_t n : node.next)
      if (n != kNoStatement) ++first[static_cast<size_t>(at_[static_cast<size_t>(n)]) + 1];
  for (size_t i = 0; i < nodes_.size(); ++i) first[i + 1] += first[i];
  std::vector<int32_t> from(static_cast<size_t>(first.back()));
  // The next free place of each statement, a copy because `first` must keep the starts.
  std::vector<int32_t> fill(first.begin(), first.end() - 1);
  for (size_t i = 0; i < nodes_.size(); ++i)
    for (int32_t n : nodes_[i].next)
      if (n != kNoStatement)
        from[static_cast<size_t>(fill[static_cast<size_t>(at_[static_cast<size_t>(n)])]++)] = static_cast<int32_t>(i);
  live_.assign(nodes_.size(), 0);
  spread(kReturnRead, false, first, from);
  spread(kRoutineRead, true, first, from);
}

// Backwards from the statements that read it. A jump writes the return
// point, so it is read before a jump only when `through_jumps`.
void Flow::spread(uint8_t bit, bool through_jumps, const std::vector<int32_t>& first,
                  const std::vector<int32_t>& from) {
  std::vector<size_t> todo;
  for (size_t i = 0; i < nodes_.size(); ++i) {
    if (nodes_[i].statement == STATEMENT_RETURN || (through_jumps && nodes_[i].code == CODE_CALL)) {
      live_[i] |= bit;
      todo.push_back(i);
    }
  }
  while (!todo.empty()) {
    const size_t i = todo.back();
    todo.pop_back();
    for (int32_t k = first[i]; k < first[i + 1]; ++k) {
      const auto p = static_cast<size_t>(from[static_cast<size_t>(k)]);
      // A statement that has the bit is not queued again, which ends the walk on loops.
      if ((!through_jumps && nodes_[p].statement == STATEMENT_JUMP) || (live_[p] & bit)) continue;
      live_[p] |= bit;
      todo.push_back(p);
    }
  }
}
