// Where the ways through a script go, read without the return point: every
// statement the text can reach, and where the return point and the routine a
// way is in can still be read.
//
// Every GOTO and CALL writes the return point, so a statement that many
// jumps reach is reached in as many states. Only RETURN reads the return
// point, and only CALL and RETURN the routine a way is in: where neither can
// come before the next jump overwrites them, a walker may forget them, and
// its ways join.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "install/script/codes.h"
#include "install/script/context.h"

class Flow {
 public:
  // `target` gives where reading goes on after a jump to a label, or -1.
  // Reads from the start, through every jump and both sides of every IF, and
  // from the end of every GOTO and CALL, where a RETURN may go back to.
  Flow(std::string_view text, const KeywordEntry* rows, const std::function<int32_t(const char*)>& target);

  static constexpr int32_t kNoStatement = -1;
  // The statement read from `offset` (where reading goes on), or
  // kNoStatement when none is read from there.
  int32_t statement_at(int32_t offset) const { return at_[static_cast<size_t>(offset)]; }
  size_t statements() const { return nodes_.size(); }
  // Whether a RETURN can read the return point from statement `i` on before
  // a jump writes it; whether a CALL or RETURN can read the routine.
  bool return_point_read(int32_t i) const { return (live_[static_cast<size_t>(i)] & kReturnRead) != 0; }
  bool routine_read(int32_t i) const { return (live_[static_cast<size_t>(i)] & kRoutineRead) != 0; }

 private:
  struct Node {
    Statement statement = STATEMENT_NONE;
    uint16_t code = 0;
    int32_t next[2] = {kNoStatement, kNoStatement};  // where reading may go on: an IF has two ways
    void add(int32_t at) { next[next[0] == kNoStatement ? 0 : 1] = at; }
  };
  static constexpr uint8_t kReturnRead = 1, kRoutineRead = 2;

  void spread(uint8_t bit, bool through_jumps, const std::vector<int32_t>& first, const std::vector<int32_t>& from);

  std::vector<Node> nodes_;
  std::vector<int32_t> at_;    // by offset: the statement read from there
  std::vector<uint8_t> live_;  // by statement: kReturnRead, kRoutineRead
};
