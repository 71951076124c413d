#include "format/load_file.h"

#include <cstring>

#include "format/lzss.h"
#include "platform/dos/file.h"
#include "platform/dos/memory.h"

namespace {

// The engine addresses its text with 16-bit positions.
constexpr uint32_t kMaxLoad = 65535;

uint8_t* allocate_bytes(uint32_t bytes) {
  uint32_t paragraphs = (bytes + dos::kParagraph - 1) / dos::kParagraph;
  return static_cast<uint8_t*>(dos::allocate(paragraphs ? paragraphs : 1));
}

}  // namespace

uint8_t* load_file(const char* path, uint32_t* size) {
  // Read only: a file on a protected disk must load too.
  auto file = dos::Stream::open(path, "rb");
  if (!file) return nullptr;
  if (!file->seek(0, dos::Stream::Origin::end)) return nullptr;
  int64_t length = file->tell();
  if (length < 0 || length > kMaxLoad || !file->seek(0)) return nullptr;

  uint32_t file_size = static_cast<uint32_t>(length);
  uint8_t* data = allocate_bytes(file_size);
  if (!data) return nullptr;
  bool whole = file->read(data, file_size) == file_size;
  file->close();
  if (!whole) {
    dos::release(data);
    return nullptr;
  }

  uint32_t expanded = 0;
  if (!read_lzss_header(data, file_size, expanded)) {
    *size = file_size;
    return data;
  }

  uint8_t* text = expanded <= kMaxLoad ? allocate_bytes(expanded) : nullptr;
  if (text) {
    ExpandResult r = lzss_expand(data + kLzssHeaderSize, file_size - kLzssHeaderSize, text, expanded);
    // A damaged stream, or one that does not give the size it announces, is
    // refused rather than run as a cut or padded text.
    if (r.status != ExpandStatus::ok || r.written != expanded) {
      dos::release(text);
      text = nullptr;
    }
  }
  dos::release(data);
  if (text) *size = expanded;
  return text;
}
