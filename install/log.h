// The install log (install --log LOG): what a run did, a line for each
// statement run (the script's name as it was given, and the line) and under
// it a line for each thing it changed or failed to do, so that an author can
// read what happened and an uninstaller what to remove:
//
//   install.s:27: MD INSTALL
//     made directory C:\MIRALUNE
//   install.s:47: COPY "*.TXT"
//     wrote C:\MIRALUNE\README.TXT, 685 bytes
//   install.s:62: CD SOURCE "\DISK3"
//     error set: cannot change to A:\DISK3
//   install.s:92: RENAME "README.TXT" "README.DOC"
//     renamed C:\MIRALUNE\README.TXT to C:\MIRALUNE\README.DOC
//   install.s:96: SPAWN "SETUP"
//     ran SETUP, exit status 0
//
// Every function does nothing while no log is open. The log only watches:
// nothing a statement does depends on it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/error.h"

// Opens (creates or empties) the log at a host path; false with the reason.
bool open_install_log(const std::string& path, std::string& error);
void close_install_log();
bool install_log_open();

// A statement about to run: where it stands and how it reads.
void log_statement(const char* script, int line, const std::string& statement);

void log_directory_made(const char* path);
// A file made or written, with its size on the disk.
void log_file_written(const char* path);
void log_file_renamed(const char* from, const char* to);
void log_rename_failed(const char* from, const char* to, dos::Error error);
void log_file_stamped(const char* path, int64_t at);
void log_not_stamped(const char* path, const std::string& reason);
void log_program_run(const char* name, int exit_status);
void log_program_not_run(const char* name, dos::Error error);
void log_text_file_failed(const char* path, dos::Error error);
void log_text_file_cut_short(const char* path, dos::Error error);
// Any other line (the end of the run).
void log_note(const std::string& text);

// A DOS path as the log names it: whole, from its drive (only looked up
// while a log is open).
std::string logged_path(const char* path);

// Sets error_flag, with the reason in the log.
void set_error(const std::string& reason);
// "(File not found)": a DOS error for a reason.
std::string because(dos::Error error);
