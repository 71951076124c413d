/*
 * Records what the tokenizer reads and passes over, and turns it into offsets in the script text.
 * A Recorder collects comments and labels as they are reported, and a read then takes those
 * gathered since the read before it. Layout runs the tokenizer over the text from its first byte,
 * empties the recorder after each token, and keeps ordered spans that can be searched by offset.
 * The remaining functions work on the plain text or on keyword names, to find swallowed lines,
 * count line feeds and suggest a spelling.
 */
#include "tools/kit/check_text.h"

#include <algorithm>
#include <cstring>

#include "install/script/chars.h"
#include "install/script/keyword_tree.h"
#include "install/script/statement_loop.h"
#include "platform/dos/names.h"

void Recorder::comment(const char* start, int32_t length, bool line_comment, bool closed) {
  skips_.push_back(
      {line_comment ? Skip::line_comment : Skip::block_comment, static_cast<int32_t>(start - start_), length, closed});
}

void Recorder::label(const char* start, int32_t length) {
  skips_.push_back({Skip::label, static_cast<int32_t>(start - start_), length, true});
}

void Recorder::read(const ScriptContext& context, int result) {
  // Entries beyond count_ are left over from before clear() and are overwritten here, so their
  // strings keep their storage. Every field must therefore be set again below.
  if (count_ == reads_.size()) reads_.emplace_back();
  Read& r = reads_[count_++];
  r.result = result;
  r.start = static_cast<int32_t>(context.current - start_);
  r.length = result == 1 ? context.advance : 0;
  // The result is tested first because at the end of the script there may be no byte at current to
  // look at.
  r.quoted = result == 1 && context.current[0] == '"';
  if (result == 1) {
    r.text.assign(context.token);
  } else {
    r.text.clear();
  }
  // With 2 skips already given out and 5 recorded, this read gets first_skip 2 and skip_count 3,
  // and the next one starts at 5.
  r.first_skip = pending_;
  r.skip_count = skips_.size() - pending_;
  pending_ = skips_.size();
}

void Recorder::clear() {
  count_ = 0;
  skips_.clear();
  pending_ = 0;
}

ScriptContext context_at(std::string_view text, int32_t offset) {
  ScriptContext context{};
  context.text_start = text.data();
  context.text_length = static_cast<int32_t>(text.size());
  context.current = text.data() + offset;
  context.remaining = context.text_length - offset;
  context.advance = 0;
  return context;
}

int32_t resume_offset(const ScriptContext& context) {
  return static_cast<int32_t>(context.current - context.text_start) + context.advance;
}

namespace {

// The name of a label token: its text up to a NUL, less trailing white space
// and the colon, in capitals.
std::string label_name(std::string_view token) {
  // Without a NUL, find gives npos and min falls back to the whole size.
  token = token.substr(0, std::min(token.size(), token.find('\0')));
  while (!token.empty() && script::is_space(token.back())) token.remove_suffix(1);
  // The last character goes without a look, so the token must end in its colon: "Start: " loses
  // the space, then the colon, and gives "START".
  if (!token.empty()) token.remove_suffix(1);
  return dos::upper(token);
}

}  // namespace

Layout::Layout(std::string_view text) {
  ScriptContext context = context_at(text, 0);
  Recorder recorder(text.data());
  for (;;) {
    const int result = next_token(&context, &recorder);
    // Skips are stored before the token they precede, which keeps each vector in text order, as
    // holding() needs.
    for (const Skip& s : recorder.skips()) {
      if (s.kind != Skip::label) {
        comments_.push_back({s.start, s.length});
        continue;
      }
      const bool quoted = text[static_cast<size_t>(s.start)] == '"';
      std::string_view token = text.substr(static_cast<size_t>(s.start), static_cast<size_t>(s.length));
      if (quoted) {
        token.remove_prefix(1);
        // An unclosed quote has no closing mark to remove.
        if (!token.empty() && token.back() == '"') token.remove_suffix(1);
      }
      labels_.push_back({s.start, s.length, label_name(token), quoted});
      (quoted ? quotes_ : words_).push_back({s.start, s.length});
    }
    // Tested only after the skips are stored, so that comments and labels just before the end are
    // kept.
    if (result == 0) break;
    const Read& r = recorder.reads().back();
    (r.quoted ? quotes_ : words_).push_back({r.start, r.length});
    recorder.clear();
  }
  read_to_ = resume_offset(context);
}

const Span* Layout::holding(const std::vector<Span>& spans, int32_t offset) {
  // Finds the first span starting after the offset; only the one before it can hold the offset. A
  // span at 5 of length 3 holds 7 but not 8.
  auto it = std::upper_bound(spans.begin(), spans.end(), offset, [](int32_t o, const Span& s) { return o < s.start; });
  if (it == spans.begin()) return nullptr;
  --it;
  return offset < it->end() ? &*it : nullptr;
}

std::optional<KeywordLine> keyword_line_within(std::string_view text, int32_t from, int32_t to) {
  const auto end = static_cast<size_t>(std::min<int32_t>(to, static_cast<int32_t>(text.size())));
  size_t at = text.find('\n', static_cast<size_t>(from));
  while (at != std::string_view::npos && at + 1 < end) {
    size_t word = at + 1;
    while (word < end && (text[word] == ' ' || text[word] == '\t')) ++word;
    // Runs to the end of the text, not to `end`, so a keyword that starts inside the range is
    // matched whole even when the range cuts it.
    size_t stop = word;
    while (stop < text.size() && !script::is_space(text[stop])) ++stop;
    if (stop > word && word < end) {
      const std::string candidate(text.substr(word, stop - word));
      if (find_row(keyword_rows(), candidate.c_str()) != nullptr)
        return KeywordLine{static_cast<int32_t>(word), dos::upper(candidate)};
    }
    at = text.find('\n', at + 1);
  }
  return std::nullopt;
}

int line_feeds(std::string_view text, int32_t from, int32_t to) {
  from = std::max<int32_t>(from, 0);
  to = std::min<int32_t>(to, static_cast<int32_t>(text.size()));
  if (to <= from) return 0;
  return static_cast<int>(std::count(text.begin() + from, text.begin() + to, '\n'));
}

namespace {

// Edits between two words, a swap of neighbours counting as one.
size_t distance(const std::string& a, const std::string& b) {
  const size_t n = a.size(), m = b.size();
  std::vector<std::vector<size_t>> d(n + 1, std::vector<size_t>(m + 1));
  for (size_t i = 0; i <= n; ++i) d[i][0] = i;
  for (size_t j = 0; j <= m; ++j) d[0][j] = j;
  for (size_t i = 1; i <= n; ++i) {
    for (size_t j = 1; j <= m; ++j) {
      const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Swapped neighbours cost one edit, not two: CPOY is 1 away from COPY.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[n][m];
}

}  // namespace

std::string nearest(const std::string& word, const std::vector<std::string>& candidates) {
  const std::string upper = dos::upper(word);
  // The length limit keeps the table in distance() small for very long words.
  if (upper.empty() || upper.size() > 2 * kLineSize) return "";
  const size_t allowed = upper.size() <= 3 ? 1 : 2;
  std::string best;
  size_t best_distance = allowed + 1;
  for (const std::string& c : candidates) {
    const size_t d = distance(upper, dos::upper(c));
    // Strictly less keeps the earliest candidate on a tie. The second test drops candidates with
    // no more letters than edits, such as a one-letter name for a different letter.
    if (d < best_distance && d < c.size()) {
      best = c;
      best_distance = d;
    }
  }
  return best;
}

std::vector<std::string> keyword_names(const KeywordEntry* table) {
  std::vector<std::string> names;
  // The table ends at the entry whose name is null.
  for (; table->name != nullptr; ++table) names.emplace_back(table->name);
  return names;
}
