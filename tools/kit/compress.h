// The compressor: the smallest stream the format allows for a given input,
// in memory or streamed, in bounded memory at any size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Compressed {
  std::vector<uint8_t> stream;  // flag groups and tokens, the end token last
  // The most that expanded output ever runs ahead of the stream read so far
  // (bytes written minus bytes consumed, after each token); expansion in
  // place needs lead <= expanded - stored + 4096.
  uint64_t lead = 0;
};

// Where the compressor reads: any stretch of the input, perhaps twice.
class CompressInput {
 public:
  virtual ~CompressInput() = default;
  virtual uint64_t size() const = 0;
  // The `n` bytes at `offset` into `into`; false (with a reason in `error`)
  // when they cannot be had.
  virtual bool read(uint64_t offset, uint8_t* into, size_t n, std::string& error) = 0;
};

// Where the stream goes.
class CompressOutput {
 public:
  virtual ~CompressOutput() = default;
  // Before any stream byte: the size the stream will have. False stops the
  // compressor (with a reason in `error`, or none when the output chose to
  // take no stream after all).
  virtual bool begin(uint64_t stream_size, std::string& error) {
    (void)stream_size, (void)error;
    return true;
  }
  // Input bytes, in order, each before any stream byte that encodes it, so
  // that the stream can be checked against them as it comes.
  virtual void input(const uint8_t* bytes, size_t n) = 0;
  // Stream bytes, in order; false stops the compressor (with a reason in
  // `error`).
  virtual bool stream(const uint8_t* bytes, size_t n, std::string& error) = 0;
};

struct CompressResult {
  uint64_t stream_size = 0;
  uint64_t lead = 0;         // as in Compressed
  uint64_t found_again = 0;  // input bytes whose tokens the forward pass found again
};

struct CompressOptions {
  // The input is parsed in stretches of this many bytes (the last one up to
  // twice as long); each is read twice when there is more than one.
  uint64_t stretch = uint64_t{1} << 20;
  // The memory the first pass may keep tokens in for the second. Past it,
  // they go to a file in the directory `spill`, which no one else sees and
  // which goes when the compressor is done (some 2 bytes for every 8 of
  // input); without one, the second pass finds the rest again. Tests make
  // these small.
  size_t tokens = size_t{24} << 20;
  std::string spill{};
};

// Matches use distances 2 to 1024 and lengths 3 to 66. The stream is the
// same whatever the stretch: the parse of the whole input.
Compressed lzss_compress(const uint8_t* data, size_t size);
bool lzss_compress(CompressInput& in, CompressOutput& out, CompressResult& result, std::string& error,
                   const CompressOptions& options = {});

// The check of a stream as it is written: it expands the stream bytes as
// they come and compares them with the input they were made from, which
// comes first. The verdict is empty when the stream ended with its end
// token, nothing followed it, and it gave exactly the input, byte for byte.
class StreamCheck {
 public:
  void input(const uint8_t* bytes, size_t n);
  void stream(const uint8_t* bytes, size_t n);
  std::string verdict() const;
  // The lead of the stream checked so far, found from its bytes (as in
  // Compressed).
  uint64_t lead() const { return lead_; }

 private:
  void fail(const char* why);
  void token(uint16_t word, bool literal, uint8_t byte);
  bool expect(uint64_t n);  // the next n expanded bytes have been given

  std::vector<uint8_t> given_;  // input from `base_` on: the window behind `at_`, and what is ahead
  uint64_t base_ = 0;           // the position of given_[0]
  uint64_t at_ = 0;             // bytes expanded and found right
  uint64_t consumed_ = 0;       // stream bytes taken
  uint64_t lead_ = 0;
  uint8_t held_[2] = {};        // a flag word or match word cut by a chunk
  int held_count_ = 0;
  uint16_t flags_ = 0;
  int flags_left_ = 0;  // tokens left in the group
  bool ended_ = false;
  std::string fault_;
};
