// The expander against the byte-at-a-time reading of the format, in separate
// buffers, in place, and through a window, on any stream and any room.
//
// Input: two bytes of room (little-endian), one byte of layout, the stream.
// Layout bit 0: in place (the stream at the top of the block DECODE would
// take, expanded size = room). Bit 1 (before bit 0): through a window, as a
// streaming expander goes, whole groups by lzss_expand_groups and the last
// tokens by lzss_expand_at, the window flushed with the last 1 KiB kept;
// bits 2-7 make the window larger than the least that works, in steps of 64
// bytes. The output must be exactly the reference's, the same whatever the
// block held before, and nothing may be touched outside the buffers (each an
// allocation of its exact size, for the address sanitizer).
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

// Through a window of `window` bytes, never using more of it than the rest of
// `room` allows: the bytes given are those of one expansion into `room`.
Run windowed(const std::string& stream, size_t room, size_t window, uint8_t fill) {
  auto in = std::make_unique<uint8_t[]>(stream.size() + 1);
  std::memcpy(in.get(), stream.data(), stream.size());
  auto block = std::make_unique<uint8_t[]>(window);
  std::memset(block.get(), fill, window);
  Bytes output;
  size_t consumed = 0, start = 0;  // start: where block[0] lies in the output
  for (;;) {
    // Past the room given, the window must stay as it was.
    const size_t limit = std::min(window, room - start);
    std::memset(block.get() + limit, fill, window - limit);
    auto untouched = [&] {
      return std::all_of(block.get() + limit, block.get() + window, [&](uint8_t b) { return b == fill; });
    };
    ExpandResult r =
        lzss_expand_groups(in.get() + consumed, stream.size() - consumed, block.get(), output.size() - start, limit);
    FUZZ_CHECK(r.written <= limit && r.consumed <= stream.size() - consumed && untouched(),
               "the groups went out of bounds");
    const bool paused = r.status == ExpandStatus::input_short || r.status == ExpandStatus::output_full;
    // A pause only at a group's start, with a group that might not fit.
    FUZZ_CHECK(!paused || stream.size() - consumed - r.consumed < kLzssGroupInput || limit - r.written < kLzssGroupOutput,
               "paused with a whole group of room and input");
    output.insert(output.end(), block.get() + (output.size() - start), block.get() + r.written);
    consumed += r.consumed;
    // Room the whole output may still take but the window has not: flush,
    // keeping the history. (The window is large enough that this frees a
    // group's room.)
    if (paused && limit - r.written < kLzssGroupOutput && limit < room - start) {
      const size_t keep = std::min<size_t>(r.written, kLzssWindow);
      std::memmove(block.get(), block.get() + r.written - keep, keep);
      start += r.written - keep;
      continue;
    }
    if (paused) {
      r = lzss_expand_at(in.get() + consumed, stream.size() - consumed, block.get(), output.size() - start, limit);
      FUZZ_CHECK(untouched(), "wrote past the room");
      output.insert(output.end(), block.get() + (output.size() - start), block.get() + r.written);
      consumed += r.consumed;
    }
    return {{r.status, output.size(), consumed}, output};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  const size_t room = input.word();
  const uint8_t layout = input.byte();
  const bool through_window = layout & 2, place = !through_window && (layout & 1);
  const size_t window = kLzssWindow + kLzssGroupOutput + 64 * (size_t{layout} >> 2);
  const std::string stream = input.rest();
  if (place && stream.size() > room + kInPlaceSlack) return 0;  // no such member

  auto run = [&](uint8_t fill, bool reference) {
    if (through_window && !reference) return windowed(stream, room, window, fill);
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
