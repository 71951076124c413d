// DECODE: unpacks an archive from the source root into the destination tree,
// expanding its compressed members. The unpacking itself is format/unpack,
// which the kit tool shares; here are the statement's state, its polls and
// its log.
#include <string>

#include "format/unpack.h"
#include "install/log.h"
#include "install/ops/paths.h"
#include "install/ops/statements.h"
#include "install/ops/transfer.h"
#include "install/state.h"
#include "install/ui/copy_progress.h"
#include "platform/dos/file.h"
#include "platform/dos/resolve.h"

namespace {

// The progress window between chunks: a dispatch pass and the stop test
// before each, the file being written named in its file line; and the log.
class DecodePolls final : public UnpackPolls {
 public:
  bool stop() override { return should_stop(); }
  void writing(const std::string& path) override { progress_show_file(path.c_str()); }
  void made_directory(const std::string& path) override { log_directory_made(path.c_str()); }
  // A body that failed sets the error before the log tells what is on the
  // disk.
  void closed(const UnpackedMember& m) override;
};

bool fail(const std::string& reason) {
  set_error(reason);
  return false;
}

// Why a member could not be unpacked, for the log.
std::string failure(const UnpackedMember& m) {
  const std::string name = member_path(m.header);
  switch (m.status) {
    case UnpackStatus::header_cut:
      return m.error == dos::Error::none ? "the archive ends inside a member's header"
                                         : "cannot read the archive " + because(m.error);
    case UnpackStatus::refused: return std::string("a member is refused: ") + member_fault_text(m.fault);
    case UnpackStatus::path_too_long:
      return dos::path_too_long(std::string(installer.dest_root) + m.header.directory)
                 ? "the directory of " + name + " is too long"
                 : "the path of " + name + " is too long";
    case UnpackStatus::no_directory: return "cannot make directory " + m.refused_level + " " + because(m.error);
    case UnpackStatus::no_output: return "cannot create " + m.path + " " + because(m.error);
    case UnpackStatus::no_memory:
      return m.header.compressed() ? "no memory to expand a member in" : "no memory to unpack through";
    case UnpackStatus::body_cut:
      return m.error == dos::Error::none ? "the archive ends inside a member"
                                         : "cannot read the archive " + because(m.error);
    case UnpackStatus::write_failed: return "cannot write a member " + because(m.error);
    case UnpackStatus::close_failed: return "cannot finish " + m.path + " " + because(m.error);
    case UnpackStatus::finished:
    case UnpackStatus::written:
    case UnpackStatus::stopped: break;
  }
  return "";
}

void DecodePolls::closed(const UnpackedMember& m) {
  if (m.status != UnpackStatus::written && m.status != UnpackStatus::stopped) set_error(failure(m));
  log_file_written(m.path.c_str());
}

// Unpacks the next member; false at the end of the archive or when the
// statement must stop.
bool decode_member(dos::Stream& archive) {
  DecodePolls polls;
  const UnpackedMember m = unpack_member(archive, installer.dest_root, polls);
  switch (m.status) {
    case UnpackStatus::finished:
      return false;
    case UnpackStatus::header_cut:
    case UnpackStatus::refused:
    case UnpackStatus::path_too_long:
    case UnpackStatus::no_directory:
    case UnpackStatus::no_output:
    case UnpackStatus::close_failed:
      return fail(failure(m));
    case UnpackStatus::no_memory:
    case UnpackStatus::body_cut:
    case UnpackStatus::write_failed:  // the error was set as the output closed
    case UnpackStatus::written:
    case UnpackStatus::stopped:
      // The stream is not checked: a damaged one gives its bytes, padded or
      // cut to the member's size.
      break;
  }
  // The member's output was closed: one more dispatch, whatever ended it.
  return !should_stop();
}

}  // namespace

// DECODE archive_name
uint16_t handle_decode(ScriptContext* context, uint16_t) {
  progress_show_disk();
  installer.dialog_result = RESULT_NONE;
  installer.error_flag = 0;
  // The archive lies in the source root, whatever CD SOURCE has chosen.
  char path[kPathSize];
  if (!join_path(path, installer.source_root, "\\") || !append_field(path, kPathSize, context->args[0])) {
    set_error(std::string("the path of ") + context->args[0] + " is too long");
    return 1;
  }
  dos::Error open_error = dos::Error::none;
  auto archive = dos::Stream::open(path, "rb", &open_error);
  if (!archive) {
    set_error(std::string("cannot read ") + path + " " + because(open_error));
    return 1;
  }
  // Members go to a few directories, one after another: each is opened once.
  dos::DirectoryHold hold;
  while (!should_stop() && decode_member(*archive)) {
  }
  archive->close();
  return 1;
}
