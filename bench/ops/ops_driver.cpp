// Runs one COPY or DECODE the way the installer runs it, with the progress
// window open on the memory screen so that every dispatch pass is real, and
// makes and expands the archives that bench/ops/run compares against.
//
//   ops_driver gen FILE SIZE SEED       compressible bytes
//   ops_driver gen-many DIR COUNT       DIR/F0001.DAT ... of 100 to 16,099 bytes
//   ops_driver pack ARCHIVE MODE FILE...  MODE stored or compressed; members by base name
//   ops_driver copy PATTERN             COPY from A:\SRC into C:\OUT
//   ops_driver decode ARCHIVE           DECODE A:\ARCHIVE into C:\OUT
//   ops_driver expand ARCHIVE           lzss_expand alone over every compressed member
//
// The drives come from DOS_DRIVE_A and DOS_DRIVE_C.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive_maker.h"
#include "format/archive.h"
#include "format/lzss.h"
#include "install/ops/statements.h"
#include "install/script/codes.h"
#include "install/state.h"
#include "install/ui/statements.h"
#include "platform/dos/drives.h"
#include "platform/screen/memory_backend.h"
#include "platform/textui/system.h"

namespace {

std::string read_all(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int gen(const char* path, size_t size, unsigned seed) {
  std::ofstream out(path, std::ios::binary);
  out << sample_bytes(size, seed);
  return out ? 0 : 1;
}

// The small files of the benchmark, as `gen` makes them one by one.
int gen_many(const char* dir, int count) {
  for (int i = 1; i <= count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "/F%04d.DAT", i);
    if (gen((std::string(dir) + name).c_str(), static_cast<size_t>(i) * 7919 % 16000 + 100,
            static_cast<unsigned>(i)) != 0)
      return 1;
  }
  return 0;
}

int pack(const char* path, bool compressed, int count, char** files) {
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < count; ++i) {
    std::string name = files[i];
    name = name.substr(name.rfind('/') + 1);
    out << packed(Member{"", name, read_all(files[i]), compressed});
  }
  return out ? 0 : 1;
}

int expand(const char* path) {
  const std::string archive = read_all(path);
  double seconds = 0;
  uint64_t bytes = 0;
  for (size_t at = 0; at + kArchiveHeaderSize <= archive.size();) {
    const ArchiveEntryHeader h = parse_archive_header(reinterpret_cast<const uint8_t*>(archive.data() + at));
    at += kArchiveHeaderSize;
    if (h.compressed()) {
      std::vector<uint8_t> block(size_t{h.expanded_size} + kInPlaceSlack);
      std::memcpy(block.data() + in_place_body_offset(h), archive.data() + at, h.stored_size);
      const auto start = std::chrono::steady_clock::now();
      lzss_expand(block.data() + in_place_body_offset(h), h.stored_size, block.data(), block.size());
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      bytes += h.expanded_size;
    }
    at += h.stored_size;
  }
  std::printf("%.6f\n", seconds);
  return bytes > 0 ? 0 : 1;
}

// The statement as the installer runs it: MAIN, MD INSTALL into C:\OUT,
// CD SOURCE \SRC, OPEN COPYINFO, then COPY or DECODE.
int statement(const char* argv0, bool is_copy, const char* argument) {
  dos::init_drives(argv0);
  screen::attach_memory();
  if (!tui::start()) return 2;
  ScriptContext context{};
  copy_field(installer.source_root, kPathSize, "A:");
  copy_field(installer.install_dir, kPathSize, "C:\\OUT\\");
  copy_field(context.args[0], kLineSize, "Install");
  handle_main(&context, 0);
  handle_md(&context, CODE_MD_INSTALL);
  copy_field(context.args[0], kLineSize, "\\SRC");
  handle_cd(&context, CODE_CD_SOURCE);
  handle_copyinfo(&context, CODE_OPEN_COPYINFO);
  if (installer.error_flag != 0 || installer.copy_info_window == nullptr) return 3;
  copy_field(context.args[0], kLineSize, argument);
  is_copy ? handle_copy(&context, 0) : handle_decode(&context, 0);
  const int result = installer.error_flag;
  tui::stop();
  screen::detach();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "gen" && argc == 5) return gen(argv[2], std::strtoull(argv[3], nullptr, 10), std::atoi(argv[4]));
  if (mode == "gen-many" && argc == 4) return gen_many(argv[2], std::atoi(argv[3]));
  if (mode == "pack" && argc >= 5) return pack(argv[2], std::strcmp(argv[3], "compressed") == 0, argc - 4, argv + 4);
  if (mode == "expand" && argc == 3) return expand(argv[2]);
  if ((mode == "copy" || mode == "decode") && argc == 3) return statement(argv[0], mode == "copy", argv[2]);
  std::fprintf(stderr, "usage: ops_driver gen|pack|copy|decode|expand ...\n");
  return 64;
}
