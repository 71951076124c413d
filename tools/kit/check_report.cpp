/*
 * Prints findings in the manner of a compiler: place, severity, message, the source line with a
 * caret under it, the fix and any notes. print_diagnostics sorts the findings by offset, counts
 * errors and warnings, and writes through a Painter that adds colour codes when asked. A LineMap
 * built once per text turns byte offsets into lines and columns, and print_source uses it to cut
 * out and mark the line. A negative offset stands for the whole file and must not reach the
 * LineMap, so each use tests for it first.
 */
#include "tools/kit/check_report.h"

#include <algorithm>
#include <tuple>

namespace {

// The colours of a compiler's diagnostics.
constexpr const char* kBold = "\033[1m";
constexpr const char* kRed = "\033[1;31m";
constexpr const char* kMagenta = "\033[1;35m";
constexpr const char* kCyan = "\033[1;36m";
constexpr const char* kGreen = "\033[1;32m";
constexpr const char* kReset = "\033[0m";

// A source line wider than this shows the part around the caret.
constexpr size_t kShownColumns = 100;
constexpr int kTab = 8;

const char* severity_text(Severity s) {
  switch (s) {
    case Severity::error: return "error";
    case Severity::warning: return "warning";
    case Severity::note: return "note";
  }
  return "error";
}

const char* severity_colour(Severity s) {
  switch (s) {
    case Severity::error: return kRed;
    case Severity::warning: return kMagenta;
    case Severity::note: return kCyan;
  }
  return kRed;
}

// Works on single bytes in the ASCII range. Control codes in a script thus never reach the
// terminal, and a UTF-8 letter of two bytes shows as two question marks.
bool printable(unsigned char c) { return c >= 0x20 && c < 0x7F; }

// Writes text with or without colour. Each call returns the painter, so that a line can be written
// as one chain, and each coloured piece is reset at its own end.
class Painter {
 public:
  Painter(std::ostream& out, bool colour) : out_(out), colour_(colour) {}
  Painter& paint(const char* colour, std::string_view text) {
    if (colour_) out_ << colour;
    out_ << text;
    if (colour_) out_ << kReset;
    return *this;
  }
  Painter& plain(std::string_view text) {
    out_ << text;
    return *this;
  }

 private:
  std::ostream& out_;
  bool colour_;
};

// The line holding [offset, offset + length) as it shows, tabs expanded, and
// the caret line under it; a long line shows the part around the place.
void print_source(Painter& p, const LineMap& lines, int32_t offset, int32_t length) {
  const std::string_view line = lines.line_text(offset);
  const auto at = static_cast<size_t>(offset - lines.line_start(offset));
  // A length of zero or less still marks one character, and a range that runs past the line is cut
  // at its end.
  const size_t end = std::min(line.size(), at + static_cast<size_t>(std::max(length, 1)));

  std::string shown_line, caret;
  size_t caret_from = 0, caret_to = 0;
  // Goes one step past the last character, so that a place at the very end of the line also gets
  // its caret column. Columns are taken from the shown line, where a tab is wider than one.
  for (size_t i = 0; i <= line.size(); ++i) {
    if (i == at) caret_from = shown_line.size();
    if (i == std::max(end, at + 1)) caret_to = shown_line.size();
    if (i == line.size()) break;
    const auto c = static_cast<unsigned char>(line[i]);
    if (c == '\t') {
      // At least one blank, then on to the next multiple of eight: a tab after "ab" adds six.
      do shown_line += ' ';
      while (shown_line.size() % kTab != 0);
    } else {
      shown_line += printable(c) ? static_cast<char>(c) : '?';
    }
  }
  // For a place at the end of the line the loop stops before it can set `caret_to`; one caret is
  // marked then.
  if (caret_to <= caret_from) caret_to = caret_from + 1;

  size_t from = 0;
  std::string lead, tail;
  // A caret far to the right is put in the middle. In a line of 300 columns with the caret at 120,
  // `from` is 70, columns 70 to 169 are shown between dots, and the caret lands at 50 plus 3 for
  // the leading dots.
  if (shown_line.size() > kShownColumns) {
    if (caret_from > kShownColumns / 2) {
      from = caret_from - kShownColumns / 2;
      lead = "...";
    }
    if (shown_line.size() - from > kShownColumns) tail = "...";
  }
  const std::string part = shown_line.substr(from, kShownColumns);
  caret_from = caret_from - from + lead.size();
  // The marks may go one column past the shown part, which leaves room for a caret at the end of
  // the line.
  caret_to = std::min(caret_to - from, part.size() + 1) + lead.size();
  if (caret_to <= caret_from) caret_to = caret_from + 1;

  const std::string number = std::to_string(lines.line(offset));
  // As wide as the blank and the number before the bar, so that the bars stand under each other.
  const std::string gutter(number.size() + 1, ' ');
  p.plain(" ").plain(number).plain(" | ").plain(lead).plain(part).plain(tail).plain("\n");
  caret.assign(caret_from, ' ');
  std::string marks = "^" + std::string(caret_to - caret_from - 1, '~');
  p.plain(gutter).plain(" | ").plain(caret).paint(kGreen, marks).plain("\n");
}

void print_place(Painter& p, const std::string& file, const LineMap& lines, int32_t offset) {
  std::string place = file + ":";
  if (offset >= 0) place += std::to_string(lines.line(offset)) + ":" + std::to_string(lines.column(offset)) + ":";
  p.paint(kBold, place);
}

}  // namespace

LineMap::LineMap(std::string_view text) : text_(text) {
  starts_.push_back(0);
  // A text that ends in a line feed gets one more, empty line, so the offset at its end has a line
  // too.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') starts_.push_back(static_cast<int32_t>(i + 1));
  }
}

size_t LineMap::index(int32_t offset) const {
  auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
  return static_cast<size_t>(it - starts_.begin()) - 1;
}

int LineMap::line(int32_t offset) const { return static_cast<int>(index(offset)) + 1; }

// Counted in bytes from 1, so a tab is one column here although the source line shows it wider.
int LineMap::column(int32_t offset) const { return static_cast<int>(offset - starts_[index(offset)]) + 1; }

int32_t LineMap::line_start(int32_t offset) const { return starts_[index(offset)]; }

std::string_view LineMap::line_text(int32_t offset) const {
  const size_t i = index(offset);
  const auto start = static_cast<size_t>(starts_[i]);
  size_t end = text_.size();
  if (i + 1 < starts_.size()) {
    end = static_cast<size_t>(starts_[i + 1]) - 1;  // the line feed
    // Drops the carriage return of a DOS line end, which would otherwise show as a question mark.
    if (end > start && text_[end - 1] == '\r') --end;
  }
  return text_.substr(start, end - start);
}

std::string shown(std::string_view text, size_t limit) {
  std::string out;
  for (size_t i = 0; i < text.size() && i < limit; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    out += printable(c) ? static_cast<char>(c) : '?';
  }
  // The dots come on top of the limit, so the result can be three characters longer.
  if (text.size() > limit) out += "...";
  return out;
}

Tally print_diagnostics(std::ostream& out, const std::string& file, std::string_view text,
                        std::vector<Diagnostic> diagnostics, bool colour) {
  // Findings on the whole file, with offset -1, come first. The sort is stable: findings of equal
  // place and severity stay in the order they were made.
  std::stable_sort(diagnostics.begin(), diagnostics.end(), [](const Diagnostic& a, const Diagnostic& b) {
    return std::tie(a.offset, a.severity) < std::tie(b.offset, b.severity);
  });
  const LineMap lines(text);
  Painter p(out, colour);
  Tally tally;
  for (const Diagnostic& d : diagnostics) {
    // A finding of severity note is printed but counts as neither, so it cannot fail the check.
    if (d.severity == Severity::error) ++tally.errors;
    if (d.severity == Severity::warning) ++tally.warnings;
    print_place(p, file, lines, d.offset);
    p.plain(" ").paint(severity_colour(d.severity), std::string(severity_text(d.severity)) + ":");
    p.plain(" ").plain(d.message);
    if (!d.name.empty()) p.plain(" [").paint(severity_colour(d.severity), d.name).plain("]");
    p.plain("\n");
    // Without an offset there is no line number to align with, and the gutter is as wide as for a
    // number of one digit.
    const std::string gutter(std::to_string(d.offset >= 0 ? lines.line(d.offset) : 1).size() + 1, ' ');
    if (d.offset >= 0) print_source(p, lines, d.offset, d.length);
    if (!d.fix.empty()) p.plain(gutter).plain(" = ").paint(kGreen, "fix:").plain(" ").plain(d.fix).plain("\n");
    for (const Note& n : d.notes) {
      print_place(p, file, lines, n.offset);
      p.plain(" ").paint(kCyan, "note:").plain(" ").plain(n.message).plain("\n");
      if (n.offset >= 0) print_source(p, lines, n.offset, n.length);
    }
  }
  return tally;
}

void print_summary(std::ostream& out, const std::string& file, const Tally& tally, bool colour) {
  // One takes the singular and zero the plural: "1 error, 0 warnings".
  auto count = [](int n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); };
  Painter p(out, colour);
  p.paint(kBold, file + ":").plain(" " + count(tally.errors, "error") + ", " + count(tally.warnings, "warning") + "\n");
}
