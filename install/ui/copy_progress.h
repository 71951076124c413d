// What the copy-progress window offers COPY and DECODE. Each call does
// nothing while no progress window is open.
#pragma once

// Puts disk_name into the disk line.
void progress_show_disk();
// Puts the progress label (0x10, a blank, the path) into the file line.
void progress_show_file(const char* path);
// One dispatch pass; true when dialog_result is no longer none (cancelled).
bool progress_poll();
