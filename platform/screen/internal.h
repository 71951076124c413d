// Links between the pieces of the screen library; not for its users.
#pragma once

#include <cstdint>

namespace screen::internal {

// A new screen starts conio afresh: light grey on black, no pending scan code.
void reset_conio();
// Moves every row up one and blanks the bottom row in the attribute.
void scroll_grid_up(uint8_t attr);

}  // namespace screen::internal
