#include "tools/kit/commands.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <tuple>

#include "format/archive.h"
#include "format/lzss.h"
#include "platform/dos/names.h"
#include "tools/kit/check.h"
#include "tools/kit/compress.h"
#include "tools/kit/files.h"
#include "tools/kit/pack.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: kit COMMAND ARGUMENTS | kit --help | kit --version\n"
    "  kit compress IN OUT      write OUT as an LZSS file of IN\n"
    "  kit expand IN OUT        expand an LZSS file (a plain file comes out unchanged)\n"
    "  kit pack ARCHIVE DIR     an archive of every file below DIR, directories relative to DIR\n"
    "  kit list ARCHIVE         one line per member: directory, name, stored or compressed, sizes, ratio\n"
    "  kit unpack ARCHIVE DIR   unpack as the installer's DECODE does; hostile member paths are refused\n"
    "  kit check [--kit DIR] [--werror] SCRIPT...\n"
    "                           what the installer will do with a script, as a compiler tells it;\n"
    "                           with --kit, what the script finds on the kit (DIR is its drive A:)\n"
    "A file named - is standard input or output: IN and OUT of compress and expand,\n"
    "the ARCHIVE that pack writes and the one that list and unpack read.\n";

// The installer reads a script of at most this many bytes, expanded or not.
constexpr size_t kLargestScript = 65535;

// The contents of a file as the installer's loader sees them: expanded when
// it is an LZSS file, else unchanged. An empty answer is success.
std::string open_lzss_file(const Bytes& file, Bytes& data) {
  uint32_t expanded = 0;
  if (!read_lzss_header(file.data(), file.size(), expanded)) {
    data = file;
    return "";
  }
  // No memory is taken for a size that no stream of this length reaches.
  if (!lzss_can_expand_to(file.size() - kLzssHeaderSize, expanded)) return "damaged stream";
  data.assign(expanded, 0);
  ExpandResult r = lzss_expand(file.data() + kLzssHeaderSize, file.size() - kLzssHeaderSize, data.data(), data.size());
  if (r.status != ExpandStatus::ok || r.written != data.size()) return "damaged stream";
  return "";
}

// A name from an archive as it may be shown: bytes that a terminal would
// take as control codes become '?'.
std::string shown(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

struct Member {
  ArchiveEntryHeader header;
  size_t body;  // offset of the body in the archive
};

// Splits an archive by the installer's rules: a member cut short, in its
// header or its body, or a refused member is an error.
std::string split_archive(const Bytes& archive, std::vector<Member>& members) {
  members.clear();
  for (size_t at = 0; at < archive.size();) {
    std::string which = "member " + std::to_string(members.size() + 1) + " at offset " + std::to_string(at);
    if (archive.size() - at < kArchiveHeaderSize) return which + ": header cut short";
    Member m{parse_archive_header(archive.data() + at), at + kArchiveHeaderSize};
    if (MemberFault fault = check_member(m.header); fault != MemberFault::none)
      return which + " refused: " + member_fault_text(fault);
    if (archive.size() - m.body < m.header.stored_size) return which + " (" + shown(member_path(m.header)) + ") cut short";
    members.push_back(m);
    at = m.body + m.header.stored_size;
  }
  return "";
}

// A member's file, expanded as the installer does it: in one block of
// expanded size + 4096 bytes, the body read to its top.
std::string open_member(const Bytes& archive, const Member& m, Bytes& data) {
  const uint8_t* body = archive.data() + m.body;
  if (!m.header.compressed()) {
    data.assign(body, body + m.header.stored_size);
    return "";
  }
  if (!lzss_can_expand_to(m.header.stored_size, m.header.expanded_size)) return shown(member_path(m.header)) + ": damaged stream";
  Bytes block(size_t{m.header.expanded_size} + kInPlaceSlack);
  size_t start = static_cast<size_t>(in_place_body_offset(m.header));
  std::memcpy(block.data() + start, body, m.header.stored_size);
  ExpandResult r = lzss_expand(block.data() + start, m.header.stored_size, block.data(), block.size());
  if (r.status != ExpandStatus::ok || r.written != m.header.expanded_size)
    return shown(member_path(m.header)) + ": damaged stream";
  block.resize(m.header.expanded_size);
  data = std::move(block);
  return "";
}

// Every regular file below `root`, with its DOS directory and name, sorted.
bool collect(const fs::path& root, const fs::path& skip, std::vector<PackSource>& files, std::string& error) {
  std::error_code ec;
  fs::recursive_directory_iterator it(root, ec), end;
  if (ec) {
    error = root.string() + ": " + ec.message();
    return false;
  }
  for (; it != end; it.increment(ec)) {
    if (ec) {
      error = root.string() + ": " + ec.message();
      return false;
    }
    if (!it->is_regular_file(ec)) continue;
    if (fs::exists(skip) && fs::equivalent(it->path(), skip, ec)) continue;
    fs::path rel = fs::relative(it->path(), root, ec);
    PackSource s{it->path(), "", dos::upper(rel.filename().string())};
    for (const fs::path& part : rel.parent_path()) {
      std::string dir = dos::upper(part.string());
      if (!dos::is_dos_name(dir)) {
        error = it->path().string() + ": directory \"" + part.string() + "\" is not a DOS name";
        return false;
      }
      s.directory += (s.directory.empty() ? "" : "\\") + dir;
    }
    if (!dos::is_dos_name(s.name)) {
      error = it->path().string() + ": \"" + rel.filename().string() + "\" is not a DOS 8.3 name";
      return false;
    }
    if (s.directory.size() >= kArchiveDirectorySize) {
      error = it->path().string() + ": directory longer than " + std::to_string(kArchiveDirectorySize - 1) +
              " characters";
      return false;
    }
    files.push_back(std::move(s));
  }
  std::sort(files.begin(), files.end(), [](const PackSource& a, const PackSource& b) {
    return std::tie(a.directory, a.name) < std::tie(b.directory, b.name);
  });
  for (size_t i = 1; i < files.size(); ++i) {
    if (files[i].directory == files[i - 1].directory && files[i].name == files[i - 1].name) {
      error = files[i].path.string() + ": same DOS name as " + files[i - 1].path.string();
      return false;
    }
  }
  return true;
}

// The check of an LZSS file as it is written: its header as the loader
// reads it, then its stream expanded and compared with the input.
class LzssFileCheck : public OutputCheck {
 public:
  explicit LzssFileCheck(uint64_t size) : size_(size) {}
  StreamCheck& stream() { return stream_; }
  void bytes(const uint8_t* data, size_t n) override {
    const size_t take = std::min(n, kLzssHeaderSize - header_used_);
    std::memcpy(header_ + header_used_, data, take);
    header_used_ += take;
    stream_.stream(data + take, n - take);
  }
  std::string verdict() override {
    uint32_t expanded = 0;
    if (!read_lzss_header(header_, header_used_, expanded) || expanded != size_) return "its header is wrong";
    return stream_.verdict();
  }

 private:
  uint64_t size_;
  uint8_t header_[kLzssHeaderSize] = {};
  size_t header_used_ = 0;
  StreamCheck stream_;
};

int compress(const std::string& in, const std::string& out, std::ostream& err) {
  InputFile file;
  std::string error;
  if (!file.open(in, error)) return err << "kit: " << error << "\n", 1;
  if (file.size() > UINT32_MAX) return err << "kit: " << in << ": larger than 4 GiB\n", 1;
  LzssFileCheck check(file.size());
  CheckedFile written;
  if (!written.open(out, check, error)) return err << "kit: " << error << "\n", 1;
  uint8_t header[kLzssHeaderSize];
  write_lzss_header(header, static_cast<uint32_t>(file.size()));
  if (!written.write(header, sizeof header, error)) return err << "kit: " << error << "\n", 1;

  struct Input : CompressInput {
    InputFile& f;
    explicit Input(InputFile& file) : f(file) {}
    uint64_t size() const override { return f.size(); }
    bool read(uint64_t offset, uint8_t* into, size_t n, std::string& e) override { return f.read(offset, into, n, e); }
  } input(file);
  struct Output : CompressOutput {
    CheckedFile& file;
    StreamCheck& check;
    Output(CheckedFile& f, StreamCheck& c) : file(f), check(c) {}
    void input(const uint8_t* bytes, size_t n) override { check.input(bytes, n); }
    bool stream(const uint8_t* bytes, size_t n, std::string& e) override { return file.write(bytes, n, e); }
  } output(written, check.stream());
  CompressResult result;
  // Tokens that do not fit in memory wait beside the output.
  const std::string beside = fs::path(out).parent_path().empty() ? "." : fs::path(out).parent_path().string();
  if (!lzss_compress(input, output, result, error, {.spill = beside}) || !file.unchanged(error) ||
      !written.commit(error))
    return err << "kit: " << error << "\n", 1;
  if (file.size() > kLargestScript)
    err << "kit: " << in << ": note: larger than the " << kLargestScript << " bytes the installer loads as a script\n";
  return 0;
}

int expand(const std::string& in, const std::string& out, std::ostream& err) {
  Bytes file, data;
  std::string error;
  if (!read_file(in, file, error)) return err << "kit: " << error << "\n", 1;
  if (std::string reason = open_lzss_file(file, data); !reason.empty())
    return err << "kit: " << in << ": " << reason << "\n", 1;
  if (!write_checked(out, data, [](const Bytes&) { return std::string(); }, error))
    return err << "kit: " << error << "\n", 1;
  return 0;
}

int pack(const std::string& archive_path, const std::string& dir, std::ostream& err) {
  std::vector<PackSource> files;
  std::string error;
  if (!fs::is_directory(dir)) return err << "kit: " << dir << ": not a directory\n", 1;
  if (!collect(dir, archive_path, files, error)) return err << "kit: " << error << "\n", 1;
  // KIT_THREADS limits the threads (on a shared machine, say); the archive
  // is the same on any number.
  const char* threads = std::getenv("KIT_THREADS");
  const unsigned count = threads ? static_cast<unsigned>(std::strtoul(threads, nullptr, 10)) : 0;
  if (!write_archive(archive_path, files, count, error)) return err << "kit: " << error << "\n", 1;
  return 0;
}

int list(const std::string& archive_path, std::ostream& out, std::ostream& err) {
  Bytes archive;
  std::vector<Member> members;
  std::string error;
  if (!read_file(archive_path, archive, error)) return err << "kit: " << error << "\n", 1;
  error = split_archive(archive, members);
  for (const Member& m : members) {
    const ArchiveEntryHeader& h = m.header;
    uint32_t expanded = h.compressed() ? h.expanded_size : h.stored_size;
    char ratio[16] = "-";
    if (expanded) std::snprintf(ratio, sizeof ratio, "%.1f%%", 100.0 * h.stored_size / expanded);
    char line[160];
    std::string dir = shown(h.directory), name = shown(h.file_name);
    std::snprintf(line, sizeof line, "%-31s %-12s %-10s %10" PRIu32 " %10" PRIu32 " %7s\n",
                  dir.empty() ? "." : dir.c_str(), name.c_str(), h.compressed() ? "compressed" : "stored",
                  h.stored_size, expanded, ratio);
    out << line;
  }
  if (!error.empty()) return err << "kit: " << archive_path << ": " << error << "\n", 1;
  return 0;
}

int unpack(const std::string& archive_path, const std::string& dir, std::ostream& err) {
  Bytes archive;
  std::vector<Member> members;
  std::string error;
  if (!read_file(archive_path, archive, error)) return err << "kit: " << error << "\n", 1;
  // As the installer does, members before a bad one are unpacked.
  std::string fault = split_archive(archive, members);
  for (const Member& m : members) {
    Bytes data;
    if (std::string reason = open_member(archive, m, data); !reason.empty())
      return err << "kit: " << archive_path << ": " << reason << "\n", 1;
    fs::path target = dir;
    std::string rel = member_path(m.header);
    size_t from = 0;
    for (size_t at; (at = rel.find_first_of("\\/", from)) != rel.npos; from = at + 1) {
      if (at > from) target /= rel.substr(from, at - from);
    }
    std::error_code ec;
    fs::create_directories(target, ec);
    if (ec) return err << "kit: " << target.string() << ": " << ec.message() << "\n", 1;
    target /= rel.substr(from);
    if (!write_checked(target, data, [](const Bytes&) { return std::string(); }, error))
      return err << "kit: " << error << "\n", 1;
  }
  if (!fault.empty()) return err << "kit: " << archive_path << ": " << fault << "\n", 1;
  return 0;
}

}  // namespace

int kit_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) return out << kUsage, 0;
  if (args.size() == 1 && args[0] == "--version") return out << "kit " KIT_VERSION "\n", 0;
  const std::string command = args.empty() ? "" : args[0];
  if (command == "check") return check_command({args.begin() + 1, args.end()}, out, err);
  // No other command takes an option: a name that looks like one is a
  // mistake (write ./--name for such a file).
  for (const std::string& arg : args) {
    if (arg.rfind("--", 0) == 0 && arg != "--help" && arg != "--version") {
      err << "kit: unknown option '" << arg << "'\n" << kUsage;
      return 2;
    }
  }
  if (command == "compress" && args.size() == 3) return compress(args[1], args[2], err);
  if (command == "expand" && args.size() == 3) return expand(args[1], args[2], err);
  if (command == "pack" && args.size() == 3) return pack(args[1], args[2], err);
  if (command == "list" && args.size() == 2) return list(args[1], out, err);
  if (command == "unpack" && args.size() == 3) return unpack(args[1], args[2], err);
  err << kUsage;
  return 2;
}
