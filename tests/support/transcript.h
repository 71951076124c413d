// Reading a transcript (platform/screen/session.h) back as screens, and
// telling two transcripts apart screen by screen, the way an author reads a
// change: the first screen that differs, its heading, and its rows side by
// side.
#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

struct TranscriptScreen {
  std::string heading;            // "--- wait 3: install, key Enter"
  std::vector<std::string> rows;  // 25 rows of 80 characters, UTF-8
};

inline std::vector<TranscriptScreen> read_transcript(const std::string& text) {
  std::vector<TranscriptScreen> screens;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("--- wait ", 0) == 0) {
      screens.push_back({line, {}});
    } else if (!screens.empty()) {
      screens.back().rows.push_back(line);
    }
  }
  return screens;
}

// A screen of a transcript as a picture (picture.h): rows without their
// trailing blanks, the first preceded by a line feed.
inline std::string transcript_picture(const TranscriptScreen& screen) {
  std::string out = "\n";
  for (std::string row : screen.rows) {
    while (!row.empty() && row.back() == ' ') row.pop_back();
    out += row + "\n";
  }
  return out;
}

// The characters of a UTF-8 line.
inline size_t utf8_length(const std::string& s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Empty when the two are the same; else where they part, for a test's
// failure message.
inline std::string transcript_difference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return {};
  const std::vector<TranscriptScreen> a = read_transcript(expected), b = read_transcript(actual);
  std::ostringstream out;
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    if (i >= a.size() || i >= b.size()) {
      out << "the transcripts part at screen " << i + 1 << ": expected " << a.size() << " screens, got "
          << b.size() << "\n"
          << (i < b.size() ? "first extra: " + b[i].heading : "first missing: " + a[i].heading) << "\n";
      return out.str();
    }
    if (a[i].heading == b[i].heading && a[i].rows == b[i].rows) continue;
    out << "screen " << i + 1 << " differs\n  expected " << a[i].heading << "\n  actual   " << b[i].heading << "\n";
    for (size_t r = 0; r < std::max(a[i].rows.size(), b[i].rows.size()); ++r) {
      const std::string x = r < a[i].rows.size() ? a[i].rows[r] : "", y = r < b[i].rows.size() ? b[i].rows[r] : "";
      if (x == y) continue;
      out << "  row " << r << "\n    - " << x << "\n    + " << y << "\n";
    }
    return out.str();
  }
  return "the transcripts differ outside their screens\n";
}
