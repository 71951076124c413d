#include "install/ui/textmsg.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/textui/dialog.h"

namespace {

constexpr tui::ColourPair kBlackOnGrey = {0, 7};
constexpr tui::ColourPair kGreyOnBlack = {7, 0};
// Standard, selected, frame, highlight; the control paints with the second.
constexpr tui::ColourRow kColours = {{kBlackOnGrey, kGreyOnBlack, kBlackOnGrey, kBlackOnGrey}};
constexpr int kPaintPair = 1;

int pass_on(tui::Window window, int message, tui::Param p1, tui::Param p2) {
  return tui::class_proc(tui::TEXTBOX, window, message, p1, p2);
}

// The whole width is written each time, so a shorter text leaves nothing of
// a longer one and a longer text is cut at the right edge.
int paint(tui::Window window) {
  const size_t width = static_cast<size_t>(std::max(tui::width_of(window), 0));
  char* line = static_cast<char*>(tui::allocate(width + 1));
  std::memset(line, ' ', width);
  line[width] = '\0';
  // Putting text into a control stores it with a line feed; it goes from the
  // stored text itself, so later reads do not see it either.
  std::string& text = tui::text_of(window);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  std::memcpy(line, text.data(), std::min(std::strlen(text.c_str()), width));
  tui::write_line(window, line, 0, 0, tui::colour_of(window, kPaintPair));
  tui::release(line);
  return true;
}

}  // namespace

int textmsg_proc(tui::Window window, int message, tui::Param p1, tui::Param p2) {
  // Only a control made from a dialog template paints itself.
  if (tui::control_template(window) == nullptr) return pass_on(window, message, p1, p2);
  switch (message) {
    case tui::MSG_PAINT:
      if (!tui::is_visible(window)) return pass_on(window, message, p1, p2);
      return paint(window);
    case tui::MSG_BORDER:
      return true;
    default:
      return pass_on(window, message, p1, p2);
  }
}

void register_textmsg() {
  tui::ClassDef def;
  def.name = "TEXTMSG";
  def.base = tui::TEXTBOX;
  def.attributes = 0;
  def.proc = textmsg_proc;
  for (tui::ColourRow& row : def.colours) row = kColours;
  tui::register_class(TEXTMSG, def);  // false once the row is taken: registered already
}
