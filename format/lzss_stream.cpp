// The window: [0, base) is history already handed on (the last 1024 bytes
// at most, for matches to copy from), [base, op) output waiting for the
// sink, and past op room for `pieces` pieces and one whole group. Whole
// pieces go on when `pieces` of them wait; then the history and the rest
// move to the front. Output positions of `base` are always on the piece
// grid, so the sink sees whole pieces but for the last.
//
// Most of the stream goes through lzss_expand_groups, which pauses at a
// group's start when the input or the room runs low; near the end of the
// input, of the room, or of the in-place margin, one group at a time goes
// through lzss_expand_at, which checks every byte. Both are given the room
// the whole stream has left, so they stop where lzss_expand over the whole
// stream would stop.
#include "format/lzss_stream.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "format/bytes.h"

namespace {

constexpr size_t kHistory = kLzssWindow;
// What lzss_expand_groups wants beyond a group to take its fastest path.
constexpr size_t kOvercopy = 16;
constexpr size_t kGroupRoom = kLzssGroupOutput + kOvercopy;
constexpr size_t kInputLeft = kLzssGroupInput + kOvercopy;

size_t pieces_used(const LzssStreamShape& shape) {
  const uint64_t needed = (std::max<uint64_t>({shape.room, shape.size, 1}) + shape.piece - 1) / shape.piece;
  return static_cast<size_t>(std::min<uint64_t>(needed, std::max<size_t>(shape.pieces, 1)));
}

// An output smaller than the pieces needs a window no larger than itself.
size_t window_size(const LzssStreamShape& shape) {
  const uint64_t whole = kHistory + pieces_used(shape) * shape.piece + kGroupRoom;
  return static_cast<size_t>(std::min<uint64_t>(whole, std::max(shape.room, shape.size) + kGroupRoom));
}

size_t input_size(const LzssStreamShape& shape) { return shape.input + kInputLeft; }

// The input a whole group takes after its flag word `flags`: a byte per
// literal, two per match.
size_t group_input(uint16_t flags) { return kLzssGroupInput - static_cast<size_t>(std::popcount(flags)); }

class StreamExpander {
 public:
  StreamExpander(LzssSource& source, LzssSink& sink, uint8_t* memory, const LzssStreamShape& shape)
      : source_(source),
        sink_(sink),
        shape_(shape),
        win_(memory),
        win_size_(window_size(shape)),
        span_(pieces_used(shape) * shape.piece),
        in_(memory + win_size_),
        in_size_(input_size(shape)) {}

  LzssStreamResult run() {
    for (;;) {
      if (op_ - base_ >= span_ && !flush()) return interrupted();
      if (!fill()) return interrupted();
      if (overtaken()) return finish(ExpandStatus::overtakes_input);
      const size_t room = static_cast<size_t>(std::min<uint64_t>(win_size_ - op_, shape_.room - written()));
      size_t bulk = room;
      if (shape_.margin != kLzssNoMargin)
        bulk = static_cast<size_t>(std::min<uint64_t>(bulk, consumed() + shape_.margin - written()));
      if (avail() >= kLzssGroupInput && bulk >= kLzssGroupOutput) {
        // Every group start in here keeps the margin: the output grows by
        // at most `bulk`, the input read only grows.
        const ExpandResult r = lzss_expand_groups(in_ + ip_, avail(), win_, op_, op_ + bulk);
        advance(r);
        if (r.status == ExpandStatus::ok || r.status == ExpandStatus::bad_distance) return finish(r.status);
        continue;
      }
      size_t give = avail(), group = 0;
      if (give >= 2) give = std::min(give, group = group_input(load_le16(in_ + ip_)));
      const ExpandResult r = lzss_expand_at(in_ + ip_, give, win_, op_, op_ + room);
      advance(r);
      // Short of the next group's flag word only because it was not given.
      if (r.status == ExpandStatus::input_short && group > 0 && give == group && r.consumed == give) continue;
      if (r.status == ExpandStatus::ok && shape_.margin != kLzssNoMargin &&
          written() > consumed() - 2 + shape_.margin) {
        ip_ -= 2;
        return finish(ExpandStatus::overtakes_input);
      }
      return finish(r.status);
    }
  }

 private:
  uint64_t written() const { return win_at_ + op_; }
  uint64_t consumed() const { return in_at_ + ip_; }
  size_t avail() const { return in_len_ - ip_; }

  // In the in-place layout the output would have passed the next byte to read.
  bool overtaken() const { return shape_.margin != kLzssNoMargin && written() > consumed() + shape_.margin; }

  void advance(const ExpandResult& r) {
    ip_ += r.consumed;
    op_ = r.written;
  }

  // Reads until a whole group with room to spare waits, or the stream's
  // bytes are all there.
  bool fill() {
    while (!ended_ && avail() < kInputLeft) {
      if (ip_ > 0) {
        std::memmove(in_, in_ + ip_, avail());
        in_at_ += ip_;
        in_len_ -= ip_;
        ip_ = 0;
      }
      size_t got = 0;
      if (!source_.read(in_ + in_len_, in_size_ - in_len_, got)) return false;
      ended_ = got == 0;
      in_len_ += std::min(got, in_size_ - in_len_);
    }
    return true;
  }

  // Hands [base, to) on in pieces, as far as the output's size reaches.
  bool hand(size_t to) {
    while (base_ < to) {
      const size_t n = std::min(to - base_, shape_.piece);
      const uint64_t at = win_at_ + base_;
      if (at < shape_.size && !sink_.write(win_ + base_, static_cast<size_t>(std::min<uint64_t>(n, shape_.size - at))))
        return false;
      base_ += n;
    }
    return true;
  }

  // The pieces that wait go on; the history and the output after them move
  // to the front.
  bool flush() {
    if (!hand(base_ + span_)) return false;
    const size_t from = base_ - kHistory;
    std::memmove(win_, win_ + from, op_ - from);
    win_at_ += from;
    base_ -= from;
    op_ -= from;
    return true;
  }

  // The rest of the output, then zeros up to its size.
  LzssStreamResult finish(ExpandStatus status) {
    const LzssStreamResult done{{status, static_cast<size_t>(written()), static_cast<size_t>(consumed())}, false};
    if (op_ - base_ >= span_ && !flush()) return interrupted();
    size_t end = op_;
    if (written() < shape_.size) {
      // The last piece of the stream is whole with its zeros.
      const size_t piece_end = base_ + (op_ - base_ + shape_.piece - 1) / shape_.piece * shape_.piece;
      end = static_cast<size_t>(std::min<uint64_t>(piece_end, shape_.size - win_at_));
      std::memset(win_ + op_, 0, end - op_);
    }
    if (!hand(end)) return interrupted();
    uint64_t at = win_at_ + base_;
    // A window smaller than a piece is one for an output smaller than it.
    if (at < shape_.size) std::memset(win_, 0, static_cast<size_t>(std::min<uint64_t>(shape_.piece, shape_.size - at)));
    for (; at < shape_.size; at += shape_.piece)
      if (!sink_.write(win_, static_cast<size_t>(std::min<uint64_t>(shape_.piece, shape_.size - at))))
        return interrupted();
    return done;
  }

  LzssStreamResult interrupted() const {
    return {{ExpandStatus::ok, static_cast<size_t>(written()), static_cast<size_t>(consumed())}, true};
  }

  LzssSource& source_;
  LzssSink& sink_;
  const LzssStreamShape& shape_;
  uint8_t* win_;
  size_t win_size_, span_;
  size_t base_ = 0, op_ = 0;  // window indices
  uint64_t win_at_ = 0;       // the output position of window index 0
  uint8_t* in_;
  size_t in_size_, ip_ = 0, in_len_ = 0;
  uint64_t in_at_ = 0;  // the stream position of in_[0]
  bool ended_ = false;
};

}  // namespace

size_t lzss_window_bytes(const LzssStreamShape& shape) { return window_size(shape) + input_size(shape); }

LzssStreamResult lzss_expand_stream(LzssSource& source, LzssSink& sink, uint8_t* memory,
                                    const LzssStreamShape& shape) {
  return StreamExpander(source, sink, memory, shape).run();
}
