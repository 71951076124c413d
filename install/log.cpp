/*
 * Writes the log through one shared file handle, which is null while no log is open. Statements
 * and notes go out flush left through line(), effects indented through effect(), so a statement
 * has to be logged before what it did. set_error() is the exception to a log that only watches: it
 * changes the installer's state, log or no log.
 */
#include "install/log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "install/state.h"
#include "platform/dos/host.h"
#include "platform/dos/resolve.h"

namespace {

std::FILE* g_log = nullptr;

// Each line reaches the file when it is written, so that a run that ends
// early leaves its log whole.
void line(const std::string& text) {
  if (g_log == nullptr) return;
  std::fputs(text.c_str(), g_log);
  std::fputc('\n', g_log);
}

// What a statement did, under its line.
void effect(const std::string& text) { line("  " + text); }

}  // namespace

bool open_install_log(const std::string& path, std::string& error) {
  // Closing first keeps a second open from leaking the earlier handle, and leaves no log open if
  // this one fails.
  close_install_log();
  // "e": the programs the installer runs do not inherit it.
  g_log = std::fopen(path.c_str(), "we");
  if (g_log == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  // Line buffering makes the newline written by line() push the text out; setvbuf has to come
  // before anything is written to the stream.
  std::setvbuf(g_log, nullptr, _IOLBF, 0);
  return true;
}

void close_install_log() {
  if (g_log != nullptr) std::fclose(g_log);
  // Cleared so that a second close does nothing and later log calls find no log.
  g_log = nullptr;
}

bool install_log_open() { return g_log != nullptr; }

void log_statement(const char* script, int line_number, const std::string& statement) {
  line(std::string(script) + ":" + std::to_string(line_number) + ": " + statement);
}

void log_directory_made(const char* path) { effect(std::string("made directory ") + path); }

void log_file_written(const char* path) {
  // Spares the disk lookup below, which line() would come too late to prevent.
  if (g_log == nullptr) return;
  // What the file holds on the disk, whatever went wrong on the way.
  dos::Resolved where;
  // Stays empty when the path does not resolve or its status cannot be had; the line then leaves
  // the size out.
  std::optional<dos::host::Status> status;
  if (dos::resolve(path, where) == dos::Error::none) status = dos::host::status(where.host);
  std::string text = std::string("wrote ") + (where.dos.empty() ? path : where.dos.c_str());
  if (status) text += ", " + std::to_string(status->size) + (status->size == 1 ? " byte" : " bytes");
  effect(text);
}

void log_file_renamed(const char* from, const char* to) { effect(std::string("renamed ") + from + " to " + to); }

void log_rename_failed(const char* from, const char* to, dos::Error error) {
  effect(std::string("did not rename ") + from + " to " + to + " " + because(error));
}

// The offset counts from 0: a marker of 4 bytes whose last byte is at 9 is stamped at 6.
void log_file_stamped(const char* path, int64_t at) {
  effect(std::string("stamped ") + path + " at byte " + std::to_string(at));
}

// The reason brings its own parentheses, from because() or as a literal such as "(no marker)".
void log_not_stamped(const char* path, const std::string& reason) {
  effect(std::string("did not stamp ") + path + " " + reason);
}

void log_program_run(const char* name, int exit_status) {
  effect(std::string("ran ") + name + ", exit status " + std::to_string(exit_status));
}

void log_program_not_run(const char* name, dos::Error error) {
  effect(std::string("did not run ") + name + " " + because(error));
}

void log_text_file_failed(const char* path, dos::Error error) {
  effect(std::string("did not create text file ") + path + " " + because(error));
}

void log_text_file_cut_short(const char* path, dos::Error error) {
  effect(std::string("text file ") + path + " cut short " + because(error));
}

void log_note(const std::string& text) { line(text); }

// Gives the path back as it came when no log is open or it does not resolve, so the result is fit
// for log text, not as a sure full path.
std::string logged_path(const char* path) {
  dos::Resolved where;
  if (g_log != nullptr && dos::resolve(path, where, true) == dos::Error::none) return where.dos;
  return path;
}

void set_error(const std::string& reason) {
  // Set before and apart from the logging, so that the flag does not depend on an open log.
  installer.error_flag = 1;
  effect("error set: " + reason);
}

std::string because(dos::Error error) { return std::string("(") + dos::error_text(error) + ")"; }
