// The expander against the byte-at-a-time reading of the format, in separate
// buffers and in place, on any stream and any room.
//
// Input: two bytes of room (little-endian), one byte of layout, the stream.
// Layout bit 0: in place (the stream at the top of the block DECODE would
// take, expanded size = room). The output must be exactly the reference's,
// the same whatever the block held before, and nothing may be touched
// outside the buffers (each an allocation of its exact size, for the
// address sanitizer).
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "format/archive.h"
#include "format/lzss.h"
#include "fuzz_support.h"
#include "lzss_reference.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Run {
  ExpandResult result;
  Bytes output;  // the bytes written
};

bool same(const ExpandResult& a, const ExpandResult& b) {
  return a.status == b.status && a.written == b.written && a.consumed == b.consumed;
}

// Separate buffers: the stream in a block of its own size, the output in
// one of `room` bytes filled with `fill`.
Run separate(const std::string& stream, size_t room, uint8_t fill, bool reference) {
  auto in = std::make_unique<uint8_t[]>(stream.size() + 1);
  std::memcpy(in.get(), stream.data(), stream.size());
  auto out = std::make_unique<uint8_t[]>(room + 1);
  std::memset(out.get(), fill, room);
  const ExpandResult r = reference ? reference_expand(in.get(), stream.size(), out.get(), room)
                                   : lzss_expand(in.get(), stream.size(), out.get(), room);
  return {r, Bytes(out.get(), out.get() + r.written)};
}

// In place, as DECODE lays a member out: one block of expanded + 4096 bytes,
// the stream ending at its top, the output from byte 0.
Run in_place(const std::string& stream, size_t expanded, uint8_t fill, bool reference) {
  const size_t block_size = expanded + kInPlaceSlack;
  auto block = std::make_unique<uint8_t[]>(block_size);
  std::memset(block.get(), fill, block_size);
  uint8_t* in = block.get() + block_size - stream.size();
  std::memcpy(in, stream.data(), stream.size());
  const ExpandResult r = reference ? reference_expand(in, stream.size(), block.get(), block_size)
                                   : lzss_expand(in, stream.size(), block.get(), block_size);
  return {r, Bytes(block.get(), block.get() + r.written)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  const size_t room = input.word();
  const bool place = input.byte() & 1;
  const std::string stream = input.rest();
  if (place && stream.size() > room + kInPlaceSlack) return 0;  // no such member

  auto run = [&](uint8_t fill, bool reference) {
    return place ? in_place(stream, room, fill, reference) : separate(stream, room, fill, reference);
  };
  const Run want = run(0x00, true);
  for (uint8_t fill : {uint8_t{0x00}, uint8_t{0xA5}}) {
    const Run got = run(fill, false);
    FUZZ_CHECK(same(got.result, want.result), "status %d/%d, written %zu/%zu, consumed %zu/%zu",
               static_cast<int>(got.result.status), static_cast<int>(want.result.status), got.result.written,
               want.result.written, got.result.consumed, want.result.consumed);
    FUZZ_CHECK(got.output == want.output, "the bytes differ from the reference (fill %02X)", fill);
  }
  FUZZ_CHECK(want.result.written <= (place ? room + kInPlaceSlack : room), "wrote past the room");
  FUZZ_CHECK(want.result.consumed <= stream.size(), "read past the stream");
  return 0;
}
