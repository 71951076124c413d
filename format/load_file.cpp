/*
 * Loads a file of at most 65,535 bytes into a DOS memory block and, if it starts with an LZSS
 * header, replaces that block with the expanded text. Each failure goes through `fail`, after any
 * block held so far is released. On success the caller owns the one block returned, and `*size` is
 * set only then.
 */
#include "format/load_file.h"

#include <cstring>

#include "format/lzss.h"
#include "platform/dos/file.h"
#include "platform/dos/memory.h"

namespace {

// The engine addresses its text with 16-bit positions.
constexpr uint32_t kMaxLoad = 65535;

// Rounds up to whole paragraphs: with 16-byte ones, 17 bytes take 2. An empty file still asks for
// one, so that null can only mean no memory.
uint8_t* allocate_bytes(uint32_t bytes) {
  uint32_t paragraphs = (bytes + dos::kParagraph - 1) / dos::kParagraph;
  return static_cast<uint8_t*>(dos::allocate(paragraphs ? paragraphs : 1));
}

uint8_t* fail(LoadFailure* failure, LoadFault fault, dos::Error error = dos::Error::none, uint64_t size = 0) {
  if (failure != nullptr) *failure = LoadFailure{fault, error, size};
  return nullptr;
}

}  // namespace

uint8_t* load_file(const char* path, uint32_t* size, LoadFailure* failure) {
  if (failure != nullptr) *failure = LoadFailure{};
  // Read only: a file on a protected disk must load too.
  dos::Error error = dos::Error::none;
  auto file = dos::Stream::open(path, "rb", &error);
  if (!file) return fail(failure, LoadFault::cannot_open, error);
  if (!file->seek(0, dos::Stream::Origin::end)) return fail(failure, LoadFault::not_read_whole, file->error());
  int64_t length = file->tell();
  // A negative length from a failed `tell` passes this signed comparison and is caught on the next
  // line, which also rewinds for the read.
  if (length > kMaxLoad) return fail(failure, LoadFault::too_long, dos::Error::none, static_cast<uint64_t>(length));
  if (length < 0 || !file->seek(0)) return fail(failure, LoadFault::not_read_whole, file->error());

  uint32_t file_size = static_cast<uint32_t>(length);
  uint8_t* data = allocate_bytes(file_size);
  if (!data) return fail(failure, LoadFault::no_memory);
  bool whole = file->read(data, file_size) == file_size;
  // The error is kept before the close, since it is reported only afterwards.
  const dos::Error read_error = file->error();
  file->close();
  if (!whole) {
    dos::release(data);
    return fail(failure, LoadFault::not_read_whole, read_error);
  }

  uint32_t expanded = 0;
  // Without an LZSS header the file is plain, and the block just read goes to the caller as it is.
  if (!read_lzss_header(data, file_size, expanded)) {
    *size = file_size;
    return data;
  }

  LoadFault fault = LoadFault::none;
  uint8_t* text = nullptr;
  // Tested before allocating, so a header announcing a huge size reserves nothing.
  if (expanded > kMaxLoad) {
    fault = LoadFault::expands_too_long;
  } else if ((text = allocate_bytes(expanded)) == nullptr) {
    fault = LoadFault::no_memory;
  } else {
    ExpandResult r = lzss_expand(data + kLzssHeaderSize, file_size - kLzssHeaderSize, text, expanded);
    // A damaged stream, or one that does not give the size it announces, is
    // refused rather than run as a cut or padded text.
    if (r.status != ExpandStatus::ok || r.written != expanded) {
      dos::release(text);
      text = nullptr;
      fault = LoadFault::damaged;
    }
  }
  // The packed bytes are done with whether expansion worked or not; from here a null `text` marks
  // failure.
  dos::release(data);
  if (!text) return fail(failure, fault, dos::Error::none, fault == LoadFault::expands_too_long ? expanded : 0);
  *size = expanded;
  return text;
}
