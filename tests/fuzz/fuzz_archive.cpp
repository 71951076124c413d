// An arbitrary archive through DECODE, `kit list` and `kit unpack`.
//
// Input: the archive's bytes. DECODE unpacks it from A:\GAME.ARC into C:\,
// `kit unpack` into a directory of its own; both destinations hold the same
// planted links, to a directory and to a file outside, and one inside, and
// a read-only file.
// Nothing may change outside the destinations, nor what was planted in
// them; no link may be made, no memory block or descriptor may stay, and
// DECODE may write no more than 33 bytes for each byte of the archive. The
// three must agree: what list refuses neither unpacks, and where both
// unpack, the trees are the same; DECODE may take only what kit refuses as
// a damaged stream.
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "install/ops/statements.h"
#include "install/state.h"
#include "platform/dos/drives.h"
#include "platform/dos/memory.h"
#include "tools/kit/commands.h"

namespace {

// Memory for the members' blocks: more than any member of a small archive
// needs, less than would let a bomb take the machine.
constexpr uint32_t kPool = 64 * 1024 * 1024 / 16;

// The links that each destination holds before it is unpacked into.
void plant(const fuzz::fs::path& dest) {
  namespace fs = fuzz::fs;
  fs::create_directory_symlink("../OUTSIDE", dest / "LNK");
  fs::create_symlink("../OUTSIDE/FILE.TXT", dest / "LNKF.TXT");
  fs::create_directory(dest / "REAL");
  fs::create_directory_symlink("REAL", dest / "ALIAS");
  fuzz::Sandbox::write(dest / "RO.TXT", "read-only");
  fs::permissions(dest / "RO.TXT", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

struct Kit {
  int code;
  std::string out, err;
};

Kit kit(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = kit_main(args, out, err);
  return {code, out.str(), err.str()};
}

// The sandbox: the source drive, the two destinations, and beside them the
// directory that the planted links lead to. The destinations start each
// input as planted: what an input added is removed after it, and they are
// made anew when that cannot be done. The rest must not change.
struct Box {
  fuzz::Sandbox box;
  fuzz::fs::path source = box.fresh("A"), outside = box.fresh("OUTSIDE");
  fuzz::fs::path decoded = box / "C", unpacked = box / "K";
  fuzz::Tree outside_before = (fuzz::Sandbox::write(outside / "FILE.TXT", "outside"), fuzz::snapshot(outside));
  fuzz::Tree planted = (plant_anew(), fuzz::snapshot(decoded));
  bool as_planted = true;

  // The walks must see what was planted, or the checks on the trees would
  // hold whatever happened.
  Box() {
    FUZZ_CHECK(planted.size() == 5 && fuzz::links_in(planted) == 3 && outside_before.size() == 1,
               "the sandbox shows %zu entries planted, %zu outside", planted.size(), outside_before.size());
  }

  void plant_anew() {
    plant(box.fresh("C"));
    plant(box.fresh("K"));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Box sandbox;
  const fuzz::Sandbox& box = sandbox.box;
  const fuzz::fs::path& source = sandbox.source;
  const fuzz::fs::path& outside = sandbox.outside;
  const fuzz::fs::path &decoded = sandbox.decoded, &unpacked = sandbox.unpacked;
  const std::string archive(reinterpret_cast<const char*>(data), size);
  if (!sandbox.as_planted) sandbox.plant_anew();
  sandbox.as_planted = false;
  fuzz::Sandbox::write(source / "GAME.ARC", archive);
  const fuzz::Tree& outside_before = sandbox.outside_before;
  const fuzz::Tree& planted = sandbox.planted;
  const fuzz::Tree source_before = fuzz::snapshot(source);
  const int fds = fuzz::open_fds();
  dos::set_pool_size(kPool);

  reset_installer_state();
  dos::configure_drives({{'A', source.string()}, {'C', decoded.string()}}, 'C');
  copy_field(installer.source_root, kPathSize, "A:");
  copy_field(installer.dest_root, kPathSize, "C:\\");
  ScriptContext context{};
  copy_field(context.args[0], kLineSize, "GAME.ARC");
  handle_decode(&context, 0);
  const bool decode_ok = installer.error_flag == 0;
  FUZZ_CHECK(installer.dialog_result == RESULT_NONE, "DECODE answered %d without a window", installer.dialog_result);
  reset_installer_state();

  const std::string path = (source / "GAME.ARC").string();
  const Kit list = kit({"list", path});
  const Kit unpack = kit({"unpack", path, unpacked.string()});
  // The drive table and the listings that the DOS layer keeps are given
  // back, so that an input ends with the memory it started with.
  dos::configure_drives({}, 'C');

  FUZZ_CHECK(dos::pool_in_use() == 0, "%u paragraphs still held", dos::pool_in_use());
  FUZZ_CHECK(fuzz::open_fds() == fds, "descriptors: %d at start, %d now", fds, fuzz::open_fds());
  FUZZ_CHECK(fuzz::snapshot(outside) == outside_before, "something changed outside the destinations");
  FUZZ_CHECK(fuzz::snapshot(source) == source_before, "the source drive changed");
  const size_t entries = fuzz::entries_in(box.root());
  FUZZ_CHECK(entries == 4, "%zu entries beside the destinations", entries);
  const fuzz::Tree a = fuzz::snapshot(decoded), b = fuzz::snapshot(unpacked);
  FUZZ_CHECK(fuzz::links_in(a) == fuzz::links_in(planted) && fuzz::links_in(b) == fuzz::links_in(planted),
             "a link was made");
  // Neither replaces a read-only file, nor anything else that was planted.
  for (const fuzz::Tree* tree : {&a, &b})
    for (const auto& [name, what] : planted) {
      const auto it = tree->find(name);
      FUZZ_CHECK(it != tree->end() && it->second == what, "planted %s changed", name.c_str());
    }
  const uint64_t written = fuzz::file_bytes(a) - fuzz::file_bytes(planted);
  FUZZ_CHECK(written <= 33 * uint64_t{size}, "DECODE wrote %llu bytes for %zu",
             static_cast<unsigned long long>(written), size);

  FUZZ_CHECK(list.code == 0 || list.code == 1, "list ended with %d", list.code);
  FUZZ_CHECK(unpack.code == 0 || unpack.code == 1, "unpack ended with %d", unpack.code);
  if (list.code != 0) FUZZ_CHECK(!decode_ok && unpack.code != 0, "list refuses what is unpacked: %s", list.err.c_str());
  if (decode_ok) FUZZ_CHECK(list.code == 0, "DECODE took what list refuses: %s", list.err.c_str());
  if (unpack.code == 0) {
    FUZZ_CHECK(decode_ok, "kit unpacked what DECODE refused");
    FUZZ_CHECK(a == b, "DECODE and kit unpack made different trees");
  } else if (decode_ok) {
    FUZZ_CHECK(unpack.err.find(": damaged: ") != std::string::npos, "kit refused what DECODE took: %s",
               unpack.err.c_str());
  }
  sandbox.as_planted = fuzz::restore(decoded, a, planted) && fuzz::restore(unpacked, b, planted);
  return 0;
}
