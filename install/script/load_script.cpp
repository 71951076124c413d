/*
 * Puts a script's text and its context into two separate DOS blocks. The context's block is taken
 * first, so a failed read or an overlong text must give it back.
 */
#include "install/script/load_script.h"

#include <cstring>
#include <new>

#include "format/load_file.h"
#include "platform/dos/memory.h"

ScriptContext* load_script(const char* name, LoadFailure* failure) {
  LoadFailure ignored;
  if (failure == nullptr) failure = &ignored;
  *failure = LoadFailure{};
  // Rounds up to whole paragraphs: at 16 bytes each, 100 bytes would take (100 + 15) / 16 = 7.
  constexpr uint32_t paragraphs = (sizeof(ScriptContext) + dos::kParagraph - 1) / dos::kParagraph;
  void* block = dos::allocate(paragraphs);
  if (block == nullptr) {
    failure->fault = LoadFault::no_memory;
    return nullptr;
  }
  // Zero-filled: no return point yet, and every selection starts at 0.
  std::memset(block, 0, paragraphs * dos::kParagraph);

  uint32_t size = 0;
  uint8_t* text = load_file(name, &size, failure);
  // A text of exactly 65535 bytes still passes, as a 16-bit advance can reach its end.
  if (text != nullptr && size > static_cast<uint32_t>(kMaxScriptLength)) {
    dos::release(text);
    text = nullptr;
    *failure = LoadFailure{LoadFault::too_long, dos::Error::none, size};
  }
  if (text == nullptr) {
    dos::release(block);
    return nullptr;
  }
  auto* context = new (block) ScriptContext{};
  context->text_start = reinterpret_cast<const char*>(text);
  context->text_length = static_cast<int32_t>(size);
  context->current = context->text_start;
  context->remaining = context->text_length;
  return context;
}

void release_script(ScriptContext* context) {
  if (context == nullptr) return;
  // This frees the block through text_start, so reading must move only current.
  dos::release(const_cast<char*>(context->text_start));
  dos::release(context);
}
