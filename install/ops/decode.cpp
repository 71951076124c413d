// DECODE: unpacks an archive from the source root into the destination tree,
// expanding its compressed members. The unpacking itself is format/unpack,
// which the kit tool shares; here are the statement's state and its polls.
#include <string>

#include "format/unpack.h"
#include "install/ops/paths.h"
#include "install/ops/statements.h"
#include "install/ops/transfer.h"
#include "install/state.h"
#include "install/ui/copy_progress.h"
#include "platform/dos/file.h"

namespace {

// The progress window between chunks: a dispatch pass and the stop test
// before each, the file being written named in its file line.
class DecodePolls final : public UnpackPolls {
 public:
  bool stop() override { return should_stop(); }
  void writing(const std::string& path) override { progress_show_file(path.c_str()); }
};

bool fail() {
  installer.error_flag = 1;
  return false;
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
      return fail();
    case UnpackStatus::no_memory:
    case UnpackStatus::body_cut:
    case UnpackStatus::write_failed:
      installer.error_flag = 1;
      break;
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
    installer.error_flag = 1;
    return 1;
  }
  auto archive = dos::Stream::open(path, "rb");
  if (!archive) {
    installer.error_flag = 1;
    return 1;
  }
  while (!should_stop() && decode_member(*archive)) {
  }
  archive->close();
  return 1;
}
