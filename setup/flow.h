// The setup program's run: the title, then passes of the sound-effects menu,
// the music menu and the final menu (Save, Cancel, Revise) until one ends it.
#pragma once

namespace setup {

// Runs setup on the attached screen in the current directory. Leaves the
// screen cleared in yellow on blue with the cursor shown at the top left.
void run_setup();

}  // namespace setup
