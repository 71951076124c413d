// Labels and the single return point: the jump that GOTO, CALL and PROMPT
// LIST share, and RETURN's way back.
#pragma once

#include <cstdint>
#include <vector>

#include "install/script/context.h"

// Offset of the first place where `label` and a colon stand in the text,
// case of A to Z aside, or -1. Every position counts: inside a longer word, a
// quoted text or a comment. The label is cut as an argument slot cuts it.
int32_t find_label(const char* text, int32_t length, const char* label);

// Where reading goes on after a jump to `label`: just after the colon of its
// first place (find_label), or -1 when the text has none.
int32_t jump_target(const char* text, int32_t length, const char* label);

// The colons of a text, for a reader that looks up many labels in it: the
// answers of find_label and jump_target, found among the colons alone.
class LabelIndex {
 public:
  LabelIndex(const char* text, int32_t length);
  int32_t find(const char* label) const;
  int32_t target(const char* label) const;

 private:
  const char* text_;
  std::vector<int32_t> colons_;
};

// Saves the return point and jumps to just after the first "label:" in the
// text. When there is none, the script ends at the next read; false then.
bool jump_to_label(ScriptContext* context, const char* label);
// Goes back to the saved return point; nothing before one was saved.
void return_to_saved(ScriptContext* context);
