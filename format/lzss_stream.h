// Expanding a stream that arrives in pieces and leaves in pieces, through a
// window of bounded size: the output is what lzss_expand gives for the whole
// stream in one block of the same room, whatever the stream's length and
// however the source cuts its bytes. The window keeps the 1024 bytes of
// history that matches reach back into, beside a few pieces of output that
// wait for the sink; the source fills a buffer of its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/lzss.h"

class LzssSource {
 public:
  // Puts at most `room` next bytes of the stream at `into` (room is never 0)
  // and sets `got`; got = 0 says every byte of the stream was read. False
  // stops the expansion at once.
  virtual bool read(uint8_t* into, size_t room, size_t& got) = 0;

 protected:
  ~LzssSource() = default;
};

class LzssSink {
 public:
  // The next `n` bytes of output, at most a piece. False stops the
  // expansion at once.
  virtual bool write(const uint8_t* data, size_t n) = 0;

 protected:
  ~LzssSink() = default;
};

constexpr uint64_t kLzssNoMargin = UINT64_MAX;

struct LzssStreamShape {
  uint64_t room = 0;  // the most the stream may give, as lzss_expand's room
  // The sink gets exactly this many bytes: the output, cut to it or padded
  // with zeros up to it, in pieces of `piece` bytes (the last one shorter).
  // The stream is expanded to its end all the same, for its status.
  uint64_t size = 0;
  size_t piece = 64 * 1024;  // at least 2 * kLzssGroupOutput
  size_t pieces = 16;        // pieces the window holds before it hands them on
  size_t input = 64 * 1024;  // the least room the source is offered
  // The in-place layout of an archive member: its body ends at the top of
  // the expansion block, at `margin` + stored size, and the output starts
  // at byte 0. Output that has passed the place of input not yet read would
  // overwrite it there: at a group's start, or at the end token, that stops
  // the expansion with overtakes_input (the token not consumed). Valid
  // streams keep written - consumed <= margin at every point.
  uint64_t margin = kLzssNoMargin;
};

// The memory an expansion of this shape needs: window and input buffer.
size_t lzss_window_bytes(const LzssStreamShape& shape);

struct LzssStreamResult {
  // How the stream ended, with its bytes written and consumed over the
  // whole stream; when interrupted, as far as it got.
  ExpandResult stream{ExpandStatus::ok, 0, 0};
  bool interrupted = false;  // the source or the sink said stop
};

// Expands the stream from `source` through `memory` (lzss_window_bytes of
// `shape`, no alignment needed, its bytes not cleared) to `sink`.
LzssStreamResult lzss_expand_stream(LzssSource& source, LzssSink& sink, uint8_t* memory,
                                    const LzssStreamShape& shape);
