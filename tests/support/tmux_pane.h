// A tmux pane read back cell by cell with its colours, from the escapes of
// `capture-pane -e`. tmux writes an escape only where the colours change, not
// again at the start of a row, so the colours of a row's end carry over to
// the next. Colours come as PC colour numbers (0-15), whatever numbering the
// terminal used; -1 is the terminal's default, and 16-255 a colour of the
// 256-colour palette past the first 16.
//
//   Pane pane = Pane::capture(session);
//   EXPECT_EQ(pane.picture(26, 7, 27, 3), R"(...)") << pane.picture();
//   EXPECT_EQ(pane.cell(28, 2).fg, 15);
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "picture.h"
#include "tmux_session.h"

struct PaneCell {
  char32_t ch = U' ';
  int fg = -1, bg = -1;
  bool bold = false, reverse = false;
};

class Pane {
 public:
  explicit Pane(const std::string& escapes) { read(escapes); }
  static Pane capture(TmuxSession& s) { return Pane(s.capture_escapes()); }

  int rows() const { return static_cast<int>(rows_.size()); }
  // 0-based; a blank cell in the default colours outside what tmux gave.
  PaneCell cell(int x, int y) const {
    if (y < 0 || y >= rows() || x < 0 || x >= static_cast<int>(rows_[static_cast<size_t>(y)].size())) return {};
    return rows_[static_cast<size_t>(y)][static_cast<size_t>(x)];
  }
  std::string picture(int x, int y, int width, int height) const {
    return picture::draw(x, y, width, height, [this](int column, int row) { return cell(column, row).ch; });
  }
  // The whole pane, for a failure message.
  std::string picture() const { return picture(0, 0, width(), rows()); }

  // Where a text first stands (UTF-8, within one row).
  std::optional<std::pair<int, int>> find(std::string_view text) const {
    for (int y = 0; y < rows(); ++y) {
      std::string line;
      std::vector<int> column_at;  // the column of each byte of `line`
      for (size_t x = 0; x < rows_[static_cast<size_t>(y)].size(); ++x) {
        size_t before = line.size();
        picture::append_utf8(line, rows_[static_cast<size_t>(y)][x].ch);
        column_at.insert(column_at.end(), line.size() - before, static_cast<int>(x));
      }
      size_t at = line.find(text);
      if (at != std::string::npos) return std::make_pair(column_at[at], y);
    }
    return std::nullopt;
  }
  // The cell where a text first stands. A text that is nowhere fails the
  // test, and gives a cell no colour check expects.
  PaneCell cell_of(std::string_view text) const {
    if (auto at = find(text)) return cell(at->first, at->second);
    ADD_FAILURE() << "\"" << text << "\" is not on the pane:" << picture();
    return PaneCell{U'?', -3, -3, false, false};
  }

 private:
  int width() const {
    size_t most = 0;
    for (const auto& r : rows_) most = std::max(most, r.size());
    return static_cast<int>(most);
  }

  // The terminal's colour numbers (black, red, green, yellow, blue, magenta,
  // cyan, white) in PC order, and back: the map is its own inverse.
  static int pc_colour(int terminal) {
    static constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return terminal < 16 ? kPc[terminal & 7] + (terminal & 8) : terminal;
  }

  void apply(const std::vector<int>& params, PaneCell& pen) {
    for (size_t i = 0; i < params.size(); ++i) {
      int p = params[i];
      if (p == 0) pen = PaneCell{};
      else if (p == 1) pen.bold = true;
      else if (p == 22) pen.bold = false;
      else if (p == 7) pen.reverse = true;
      else if (p == 27) pen.reverse = false;
      else if (p >= 30 && p <= 37) pen.fg = pc_colour(p - 30);
      else if (p >= 90 && p <= 97) pen.fg = pc_colour(p - 90 + 8);
      else if (p == 39) pen.fg = -1;
      else if (p >= 40 && p <= 47) pen.bg = pc_colour(p - 40);
      else if (p >= 100 && p <= 107) pen.bg = pc_colour(p - 100 + 8);
      else if (p == 49) pen.bg = -1;
      else if ((p == 38 || p == 48) && i + 2 < params.size() && params[i + 1] == 5) {
        (p == 38 ? pen.fg : pen.bg) = pc_colour(params[i + 2]);
        i += 2;
      }
    }
  }

  void read(const std::string& text) {
    rows_.emplace_back();
    PaneCell pen;
    for (size_t i = 0; i < text.size();) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      if (c == '\n') {
        rows_.emplace_back();
        ++i;
      } else if (c == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
        // A control sequence: parameters, then a final byte; only SGR counts.
        size_t end = i + 2;
        while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7E)) ++end;
        if (end == text.size()) break;
        if (text[end] == 'm') {
          std::vector<int> params;
          std::string digits;
          for (size_t k = i + 2; k <= end; ++k) {
            if (text[k] == ';' || k == end) {
              params.push_back(digits.empty() ? 0 : std::stoi(digits));
              digits.clear();
            } else {
              digits += text[k];
            }
          }
          apply(params, pen);
        }
        i = end + 1;
      } else {
        int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t code = length == 1 ? c : c & (0x7F >> length);
        for (int k = 1; k < length && i + static_cast<size_t>(k) < text.size(); ++k)
          code = (code << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3F);
        PaneCell cell = pen;
        cell.ch = code;
        rows_.back().push_back(cell);
        i += static_cast<size_t>(length);
      }
    }
    if (rows_.back().empty()) rows_.pop_back();  // after the last line feed
  }

  std::vector<std::vector<PaneCell>> rows_;
};
