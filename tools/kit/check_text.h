// The script text as the checker sees it: what the installer's tokenizer
// reads and skips, the text read once from its first byte (where comments,
// quoted texts, words and labels stand), and a few words about places.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "install/script/context.h"
#include "install/script/tokenizer.h"

struct Skip {
  enum Kind : uint8_t { block_comment, line_comment, label };
  Kind kind;
  int32_t start;   // its first byte (the opening quote of a quoted one)
  int32_t length;  // to the end of the text when it is not closed
  bool closed;
};

// One call of next_token: the token, and what it passed on the way.
struct Read {
  int result = 0;      // 1 a token, 0 the end of the script
  int32_t start = 0;   // the token's first byte, its opening quote included
  int32_t length = 0;  // in the text, quotes included
  bool quoted = false;
  std::string text;                       // as the tokenizer stored it
  size_t first_skip = 0, skip_count = 0;  // into Recorder::skips
};

// Keeps what the tokenizer does between two clear() calls. Its storage is
// kept from one statement to the next.
class Recorder : public TokenObserver {
 public:
  explicit Recorder(const char* text_start) : start_(text_start) {}
  void comment(const char* start, int32_t length, bool line_comment, bool closed) override;
  void label(const char* start, int32_t length) override;
  void read(const ScriptContext& context, int result) override;
  void clear();

  std::span<const Read> reads() const { return {reads_.data(), count_}; }
  std::span<const Skip> skips() const { return {skips_.data(), skips_.size()}; }
  // The skips that came before read `r`.
  std::span<const Skip> skips_of(const Read& r) const { return skips().subspan(r.first_skip, r.skip_count); }

 private:
  const char* start_;
  std::vector<Read> reads_;
  size_t count_ = 0;
  std::vector<Skip> skips_;
  size_t pending_ = 0;  // skips not yet given to a read
};

struct Span {
  int32_t start;
  int32_t length;
  int32_t end() const { return start + length; }
};

struct LabelDefinition {
  int32_t start;  // the token's first byte
  int32_t length;
  std::string name;  // the text before its last colon, in capitals
  bool quoted;
};

// The text read from its first byte to where the tokenizer stops, as the
// installer reads it when nothing jumps.
class Layout {
 public:
  explicit Layout(std::string_view text);
  const Span* comment_at(int32_t offset) const { return holding(comments_, offset); }
  const Span* quote_at(int32_t offset) const { return holding(quotes_, offset); }
  const Span* word_at(int32_t offset) const { return holding(words_, offset); }
  const std::vector<LabelDefinition>& labels() const { return labels_; }
  // Where the tokenizer stopped reading from the first byte.
  int32_t read_to() const { return read_to_; }

 private:
  static const Span* holding(const std::vector<Span>& spans, int32_t offset);
  std::vector<Span> comments_, quotes_, words_;  // in order, apart
  std::vector<LabelDefinition> labels_;
  int32_t read_to_ = 0;
};

// A context that reads `text` from `offset`.
ScriptContext context_at(std::string_view text, int32_t offset);
// Where reading goes on: current + advance, from the start of the text.
int32_t resume_offset(const ScriptContext& context);

// The first line after the one that holds `from`, up to `to`, whose first
// word is a keyword of the top level: its offset and the keyword.
struct KeywordLine {
  int32_t offset;
  std::string keyword;
};
std::optional<KeywordLine> keyword_line_within(std::string_view text, int32_t from, int32_t to);

// Line feeds in [from, to).
int line_feeds(std::string_view text, int32_t from, int32_t to);

// The candidate nearest to `word` (letter case aside), when it is near
// enough to be a slip of the pen; empty otherwise.
std::string nearest(const std::string& word, const std::vector<std::string>& candidates);

// The names of a keyword table, in order.
std::vector<std::string> keyword_names(const KeywordEntry* table);
