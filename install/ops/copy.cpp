// COPY: copies the matching files of the source directory into the
// destination directory, byte for byte, under the same names.
#include <algorithm>
#include <cstdint>
#include <string>

#include "install/log.h"
#include "install/ops/paths.h"
#include "install/ops/statements.h"
#include "install/ops/transfer.h"
#include "install/state.h"
#include "install/ui/copy_progress.h"
#include "platform/dos/file.h"
#include "platform/dos/find.h"
#include "platform/dos/memory.h"

namespace {

// The transfer buffer: the largest free block, at most 64,000 bytes, taken
// once for the whole statement. Its size is the size of a chunk; the bytes
// themselves move from file to file inside the host (dos::copy_data).
constexpr uint32_t kMaxTransferParagraphs = 4000;

// Copies one found file; false when the statement must stop (an error, or an
// answer from the progress window).
bool copy_file(const char* name, size_t transfer) {
  char source_path[kPathSize];
  char dest_path[kPathSize];
  const bool source_fits = join_path(source_path, installer.source_dir, name);
  // "rb": a read-only source, as on a CD-ROM, is copied as any other.
  dos::Error open_error = dos::Error::none;
  auto source = source_fits ? dos::Stream::open(source_path, "rb", &open_error) : nullptr;
  const bool dest_fits = join_path(dest_path, installer.dest_dir, name);
  if (dest_fits) progress_show_file(dest_path);
  if (!source) {
    // The destination is not touched.
    set_error(source_fits ? std::string("cannot read ") + source_path + " " + because(open_error)
                          : std::string("the path of ") + name + " in " + installer.source_dir + " is too long");
    return false;
  }
  // A destination that is the source itself cannot be made: it would be
  // truncated before it is read.
  auto dest = dest_fits ? dos::Stream::open(dest_path, "wb+", &open_error, source.get()) : nullptr;
  if (!dest) {
    source->close();
    set_error(dest_fits ? std::string("cannot create ") + dest_path + " " + because(open_error)
                        : std::string("the path of ") + name + " in " + installer.dest_dir + " is too long");
    return false;
  }

  const int64_t size = source->size();
  if (size < 0) set_error(std::string("cannot read the size of ") + source_path);
  uint64_t remaining = size > 0 ? static_cast<uint64_t>(size) : 0;
  // A chunk is read and written in one transfer, so its two passes (before
  // the read, before the write) both come first; a short transfer fails it.
  while (remaining > 0) {
    if (should_stop() || should_stop()) break;
    const size_t chunk = static_cast<size_t>(std::min<uint64_t>(transfer, remaining));
    if (dos::copy_data(*source, *dest, chunk) != chunk) {
      const dos::Error fault = dest->error() != dos::Error::none ? dest->error() : source->error();
      set_error(std::string("cannot copy all of ") + source_path + " to " + dest_path + " " +
                because(fault != dos::Error::none ? fault : dos::Error::read_fault));
      break;
    }
    remaining -= chunk;
  }
  should_stop();
  source->close();
  // The stream's last bytes reach the disk only now; a full disk shows here.
  const bool closed = dest->close();
  log_file_written(dest_path);
  if (!closed) set_error(std::string("cannot finish ") + dest_path + " " + because(dest->error()));
  return installer.error_flag == 0 && installer.dialog_result == RESULT_NONE;
}

}  // namespace

// COPY pattern
uint16_t handle_copy(ScriptContext* context, uint16_t) {
  progress_show_disk();
  installer.dialog_result = RESULT_NONE;
  installer.error_flag = 0;
  // Ordinary files of the current directory, read-only ones included; no
  // match is no error, and then no memory is taken.
  dos::FindData found;
  if (dos::find_first(context->args[0], 0, found) != dos::Error::none) return 1;

  const uint32_t paragraphs = std::min(dos::largest_free_block(), kMaxTransferParagraphs);
  // No block at all would leave nothing to move the bytes through.
  void* block = paragraphs > 0 ? dos::allocate(paragraphs) : nullptr;
  if (block == nullptr) {
    set_error("no memory to copy through");
    return 1;
  }
  const size_t transfer = size_t{paragraphs} * dos::kParagraph;
  // The files are made in one directory, which is then opened once.
  dos::DirectoryHold hold;
  do {
    if (should_stop()) break;
    if (!copy_file(found.name.c_str(), transfer)) break;
  } while (dos::find_next(found) == dos::Error::none);
  dos::release(block);
  return 1;
}
