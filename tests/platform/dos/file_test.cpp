#include "platform/dos/file.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "drive_fixture.h"

namespace fs = std::filesystem;

namespace {

using DosFile = DosDrive;
using dos::Error;
using dos::Stream;

// Where two byte strings first differ (the shorter one's length when one is a
// prefix of the other), or -1 when they are equal.
long first_difference(const std::string& a, const std::string& b) {
  if (a == b) return -1;
  auto m = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return static_cast<long>(m.first - a.begin());
}

std::string read_all(Stream& s, size_t chunk) {
  std::string out;
  std::vector<char> buf(chunk);
  for (size_t n; (n = s.read(buf.data(), chunk)) > 0;) out.append(buf.data(), n);
  return out;
}

TEST_F(DosFile, ReadOnlyRefusedForWritingEvenAsRoot) {
  c.write("RO.TXT", "keep");
  fs::permissions(c / "RO.TXT", fs::perms::owner_write, fs::perm_options::remove);
  for (const char* mode : {"rb+", "r+b", "wb", "wb+", "ab", "wt", "a+"}) {
    Error e = Error::none;
    EXPECT_EQ(Stream::open("ro.txt", mode, &e), nullptr) << mode;
    EXPECT_EQ(e, Error::access_denied) << mode;
  }
  EXPECT_EQ(c.read("RO.TXT"), "keep");
  auto s = Stream::open("RO.TXT", "rb");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(read_all(*s, 16), "keep");

  uint8_t attributes = 0;
  ASSERT_EQ(dos::get_attributes("RO.TXT", attributes), Error::none);
  EXPECT_TRUE(attributes & dos::attr_read_only);
  ASSERT_EQ(dos::set_read_only("RO.TXT", false), Error::none);
  EXPECT_NE(Stream::open("RO.TXT", "rb+"), nullptr);
}

TEST_F(DosFile, OpenErrors) {
  fs::create_directory(c / "DIR");
  struct Row {
    const char* path;
    const char* mode;
    Error error;
  };
  const Row rows[] = {
      {"NONE.TXT", "rb", Error::file_not_found}, {"NODIR\\X.TXT", "wb", Error::path_not_found},
      {"DIR", "rb", Error::access_denied},       {"Q:\\X.TXT", "wb", Error::invalid_drive},
      {"X.TXT", "xb", Error::invalid_access},
  };
  for (const Row& r : rows) {
    Error e = Error::none;
    EXPECT_EQ(Stream::open(r.path, r.mode, &e), nullptr) << r.path << " " << r.mode;
    EXPECT_EQ(e, r.error) << r.path << " " << r.mode;
  }
}

// A read opens the entry the lookup picks, whether it goes straight to the
// spelling as written or has to walk: other spellings, links inside the
// drive (also a drive whose own directory is reached through one), and
// links out of it, which stay unseen.
TEST_F(DosFile, ReadsOpenWhatTheLookupFinds) {
  TempDir outside;
  outside.write("secret.txt", "outside");
  c.write("Games/demo/ReadMe.Txt", "mixed");
  c.write("twice.txt", "lower");
  c.write("TWICE.TXT", "upper");
  c.write("longfile.tex", "cut");
  c.write("inner/f.txt", "inner");
  fs::create_directory_symlink(c / "inner", c / "IN");
  fs::create_symlink(c / "twice.txt", c / "LINK.TXT");
  fs::create_directory_symlink(outside.path(), c / "OUT");
  fs::create_symlink(outside / "secret.txt", c / "ESC.TXT");
  fs::create_directory(c / "DIR");
  TempDir links;
  fs::create_directory_symlink(c.path(), links / "drive");
  dos::configure_drives({{'C', c.str()}, {'D', (links / "drive").string()}}, 'C');

  struct Row {
    const char* path;
    const char* read;  // or the error
    Error error;
  };
  const Row rows[] = {
      {"GAMES\\DEMO\\README.TXT", "mixed", Error::none},
      {"Games\\demo\\ReadMe.Txt", "mixed", Error::none},
      {"twice.txt", "lower", Error::none},
      {"TWICE.TXT", "upper", Error::none},
      {"Twice.Txt", "upper", Error::none},
      {"LongFileName.Text", "cut", Error::none},
      {"IN\\F.TXT", "inner", Error::none},
      {"in\\f.txt", "inner", Error::none},
      {"LINK.TXT", "lower", Error::none},
      {"D:\\GAMES\\DEMO\\README.TXT", "mixed", Error::none},
      {"D:twice.txt", "lower", Error::none},
      {"ESC.TXT", "", Error::file_not_found},
      {"OUT\\SECRET.TXT", "", Error::path_not_found},
      {"D:\\OUT\\SECRET.TXT", "", Error::path_not_found},
      {"DIR", "", Error::access_denied},
      {"dir", "", Error::access_denied},
      {"TWICE.TXT\\X", "", Error::path_not_found},
  };
  for (const Row& row : rows) {
    for (const char* mode : {"rb", "r"}) {
      Error e = Error::none;
      auto s = Stream::open(row.path, mode, &e);
      EXPECT_EQ(e, row.error) << row.path << " " << mode;
      if (row.error != Error::none) {
        EXPECT_EQ(s, nullptr) << row.path << " " << mode;
      } else if (s) {
        EXPECT_EQ(read_all(*s, 16), row.read) << row.path << " " << mode;
      }
    }
  }
}

// A write makes a new name in capitals where the lookup would make it, or
// opens the entry the lookup picks: another spelling, the capital one, one
// reached through a link inside the drive; never one through a link out of
// it, a directory or a read-only file.
TEST_F(DosFile, WritesMakeOrOpenWhatTheLookupFinds) {
  TempDir outside;
  c.write("SUB/old.txt", "old");
  c.write("SUB/HERE.TXT", "here");
  c.write("SUB/RO.TXT", "keep");
  fs::permissions(c / "SUB/RO.TXT", fs::perms::owner_write, fs::perm_options::remove);
  fs::create_directory(c / "SUB/DIR");
  fs::create_directory_symlink(c / "SUB", c / "LSUB");
  fs::create_directory_symlink(outside.path(), c / "OUT");
  fs::create_symlink(outside / "far.txt", c / "SUB/FAR.TXT");

  struct Row {
    const char* path;
    const char* mode;
    Error error;
    const char* host;  // the file that holds the bytes written, below C:
  };
  const Row rows[] = {
      {"SUB\\NEW.TXT", "wb", Error::none, "SUB/NEW.TXT"},
      {"sub\\new2.txt", "wb+", Error::none, "SUB/NEW2.TXT"},
      {"SUB\\NEW3.TXT", "ab", Error::none, "SUB/NEW3.TXT"},
      {"SUB\\OLD.TXT", "wb", Error::none, "SUB/old.txt"},
      {"SUB\\HERE.TXT", "wb", Error::none, "SUB/HERE.TXT"},
      {"LSUB\\NEW4.TXT", "wb", Error::none, "SUB/NEW4.TXT"},
      {"SUB\\RO.TXT", "wb", Error::access_denied, nullptr},
      {"SUB\\DIR", "wb", Error::access_denied, nullptr},
      {"SUB\\FAR.TXT", "wb", Error::access_denied, nullptr},
      {"OUT\\NEW.TXT", "wb", Error::path_not_found, nullptr},
      {"SUB\\HERE.TXT\\X.TXT", "wb", Error::path_not_found, nullptr},
  };
  for (const Row& row : rows) {
    Error e = Error::none;
    auto s = Stream::open(row.path, row.mode, &e);
    EXPECT_EQ(e, row.error) << row.path << " " << row.mode;
    if (!row.host) {
      EXPECT_EQ(s, nullptr) << row.path;
      continue;
    }
    ASSERT_NE(s, nullptr) << row.path;
    EXPECT_EQ(s->write("new", 3), 3u);
    EXPECT_TRUE(s->close());
    EXPECT_EQ(c.read(row.host), "new") << row.path;
  }
  EXPECT_FALSE(fs::exists(c / "SUB/OLD.TXT")) << "the other spelling was written, not a second file";
  EXPECT_EQ(c.read("SUB/RO.TXT"), "keep");
  EXPECT_TRUE(fs::is_empty(outside.path()));
}

int open_descriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// Under a hold, what this layer remembers of a directory it makes files in
// still follows every change, and a directory that its path no longer names
// is not the one used; no descriptor outlives the last hold.
TEST_F(DosFile, HeldDirectoriesFollowChangesAndCloseAtTheEnd) {
  fs::create_directory(c / "SUB");
  const int before = open_descriptors();
  auto write = [](const char* path) {
    auto s = Stream::open(path, "wb");
    return s && s->write("new", 3) == 3 && s->close();
  };
  {
    dos::DirectoryHold hold;
    dos::DirectoryHold inner;  // holds nest
    ASSERT_TRUE(write("SUB\\A.TXT"));
    // A change in the same clock tick as the last look may leave the
    // directory's times as they were on hosts without fine-grained ones.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    c.write("SUB/later.txt", "");
    ASSERT_TRUE(write("SUB\\LATER.TXT"));
    EXPECT_EQ(c.read("SUB/later.txt"), "new");
    EXPECT_FALSE(fs::exists(c / "SUB/LATER.TXT"));

    fs::rename(c / "SUB", c / "OLD");
    fs::create_directory(c / "SUB");
    c.write("SUB/b.txt", "");
    ASSERT_TRUE(write("SUB\\B.TXT"));
    ASSERT_TRUE(write("SUB\\C.TXT"));
    EXPECT_EQ(c.read("SUB/b.txt"), "new");
    EXPECT_EQ(c.read("SUB/C.TXT"), "new");
    EXPECT_FALSE(fs::exists(c / "OLD/C.TXT"));
  }
  EXPECT_EQ(open_descriptors(), before);
}

TEST_F(DosFile, TextModeWritesCarriageReturns) {
  auto w = Stream::open("T.TXT", "wt");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->write("A\nB\n", 4), 4u);
  EXPECT_TRUE(w->put('\n'));
  ASSERT_TRUE(w->close());
  EXPECT_EQ(c.read("T.TXT"), "A\r\nB\r\n\r\n");

  // Past the buffer: every line feed still gets its carriage return.
  w = Stream::open("LONG.TXT", "wt");
  ASSERT_NE(w, nullptr);
  std::string feeds(70001, '\n');
  EXPECT_EQ(w->write(feeds.data(), feeds.size()), feeds.size());
  ASSERT_TRUE(w->close());
  std::string expect;
  for (size_t i = 0; i < feeds.size(); ++i) expect += "\r\n";
  EXPECT_EQ(first_difference(c.read("LONG.TXT"), expect), -1);

  c.write("R.TXT", "x\r\ny\rz\r");
  auto r = Stream::open("R.TXT", "rt");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(read_all(*r, 3), "x\ny\rz\r");

  auto b = Stream::open("B.TXT", "wb");
  ASSERT_NE(b, nullptr);
  b->write("A\n", 2);
  b->close();
  EXPECT_EQ(c.read("B.TXT"), "A\n");
}

TEST_F(DosFile, ModesTruncateAppendAndUpdate) {
  c.write("F.BIN", "0123456789");
  {
    auto s = Stream::open("F.BIN", "r+b");
    ASSERT_NE(s, nullptr);
    char buf[4] = {};
    EXPECT_EQ(s->read(buf, 4), 4u);
    EXPECT_EQ(s->size(), 10);
    EXPECT_EQ(s->tell(), 4) << "asking the size keeps the position";
    EXPECT_FALSE(s->seek(-5, Stream::Origin::current));
    EXPECT_EQ(s->tell(), 4) << "a failed seek keeps the position";
    EXPECT_EQ(s->write("ab", 2), 2u);  // at the stream's position, not past its read-ahead
    EXPECT_EQ(s->tell(), 6);
    ASSERT_TRUE(s->seek(0, Stream::Origin::end));
    EXPECT_EQ(s->tell(), 10);
    ASSERT_TRUE(s->seek(-1, Stream::Origin::current));
    EXPECT_EQ(s->get(), '9');
    EXPECT_EQ(s->get(), -1);
    EXPECT_TRUE(s->eof());
    ASSERT_TRUE(s->close());
  }
  EXPECT_EQ(c.read("F.BIN"), "0123ab6789");

  // Read as the lookup finds it first, and by a spelling it must look for.
  for (const char* name : {"F.BIN", "f.bin"}) {
    auto r = Stream::open(name, "rb");
    ASSERT_NE(r, nullptr) << name;
    EXPECT_EQ(r->size(), 10) << name;
    EXPECT_EQ(r->tell(), 0) << name;
  }

  auto a = Stream::open("F.BIN", "ab");
  ASSERT_NE(a, nullptr);
  a->write("Z", 1);
  EXPECT_EQ(a->size(), 11) << "what it wrote counts, buffered or not";
  ASSERT_TRUE(a->close());
  EXPECT_EQ(c.read("F.BIN"), "0123ab6789Z");

  auto w = Stream::open("f.bin", "wb+");
  ASSERT_NE(w, nullptr);
  w->write("new", 3);
  ASSERT_TRUE(w->seek(0));
  EXPECT_EQ(read_all(*w, 8), "new");
  ASSERT_TRUE(w->close());
  EXPECT_EQ(c.read("F.BIN"), "new");
}

TEST_F(DosFile, MixedSizesRoundTrip) {
  std::string data(300000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 7919) >> 3);
  const size_t sizes[] = {1, 64000, 17, 100000, 5, 32768, 40000};
  auto w = Stream::open("BIG.DAT", "wb");
  ASSERT_NE(w, nullptr);
  for (size_t pos = 0, i = 0; pos < data.size(); ++i) {
    size_t n = std::min(sizes[i % 7], data.size() - pos);
    ASSERT_EQ(w->write(data.data() + pos, n), n);
    pos += n;
  }
  ASSERT_TRUE(w->close());
  ASSERT_EQ(first_difference(c.read("BIG.DAT"), data), -1);

  auto r = Stream::open("BIG.DAT", "rb");
  ASSERT_NE(r, nullptr);
  std::string back;
  std::vector<char> buf(100000);
  for (size_t i = 0;; ++i) {
    size_t n = r->read(buf.data(), sizes[(i + 3) % 7]);
    back.append(buf.data(), n);
    if (n < sizes[(i + 3) % 7]) break;
  }
  EXPECT_TRUE(r->eof());
  EXPECT_EQ(r->error(), Error::none);
  EXPECT_EQ(first_difference(back, data), -1);
}

TEST_F(DosFile, CopyDataMovesWhatReadAndWriteWould) {
  std::string data(200000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 31) ^ (i >> 9));
  c.write("SRC.BIN", data);
  auto in = Stream::open("SRC.BIN", "rb");
  auto out = Stream::open("DST.BIN", "wb+");
  ASSERT_TRUE(in && out);
  char head[10];
  ASSERT_EQ(in->read(head, 10), 10u);  // leaves read-ahead in the source
  ASSERT_EQ(out->write(head, 10), 10u);  // and buffered bytes in the destination
  const size_t chunks[] = {3, 64000, 4096, 50000, 1, 70000, 20000};
  size_t pos = 10;
  for (size_t chunk : chunks) {
    size_t expect = std::min(chunk, data.size() - pos);
    ASSERT_EQ(dos::copy_data(*in, *out, chunk), expect) << "chunk " << chunk << " at " << pos;
    pos += expect;
    ASSERT_EQ(out->tell(), static_cast<int64_t>(pos));
  }
  EXPECT_EQ(pos, data.size());
  EXPECT_EQ(dos::copy_data(*in, *out, 100), 0u);
  EXPECT_TRUE(in->eof());
  ASSERT_TRUE(out->close());
  EXPECT_EQ(first_difference(c.read("DST.BIN"), data), -1);

  // Text streams translate on the way, as their write() does.
  c.write("LINES.TXT", "a\nb\n");
  auto text_in = Stream::open("LINES.TXT", "rb");
  auto text_out = Stream::open("CRLF.TXT", "wt");
  ASSERT_EQ(dos::copy_data(*text_in, *text_out, 100), 4u);
  ASSERT_TRUE(text_out->close());
  EXPECT_EQ(c.read("CRLF.TXT"), "a\r\nb\r\n");

  // A full device: a short count and the error on the destination.
  dos::configure_drives({{'C', c.str()}, {'D', "/dev"}}, 'C');
  auto src = Stream::open("SRC.BIN", "rb");
  auto full = Stream::open("D:\\FULL", "wb");
  ASSERT_TRUE(src && full);
  EXPECT_LT(dos::copy_data(*src, *full, 100000), 100000u);
  EXPECT_EQ(full->error(), Error::disk_full);
  EXPECT_FALSE(full->close());
}

// However the output stands when a copy starts (bytes held, a full buffer, a
// position off every boundary, appending), the bytes land where write()
// would put them, in transfers of any size.
TEST_F(DosFile, CopyDataFromAnyStartingPoint) {
  std::string data(3 * 1024 * 1024 + 12345, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 131) ^ (i >> 11));
  c.write("SRC.BIN", data);
  struct Row {
    const char* name;
    const char* mode;
    std::string before;  // written to the output first
    int64_t seek;        // then the output's position, -1 to stay
    size_t chunk;
  };
  const Row rows[] = {
      {"empty output", "wb", "", -1, 64000},
      {"a full buffer held", "wb", std::string(65536, 'h'), -1, 64000},
      {"bytes held past a block", "wb", std::string(70000, 'h'), -1, 65000},
      {"a position off every boundary", "wb+", std::string(5000, 'h'), 4097, 1 << 20},
      {"appending", "ab", std::string(100, 'h'), -1, 64000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove(c / "DST.BIN");
    auto in = Stream::open("SRC.BIN", "rb");
    auto out = Stream::open("DST.BIN", row.mode);
    ASSERT_TRUE(in && out);
    ASSERT_EQ(out->write(row.before.data(), row.before.size()), row.before.size());
    if (row.seek >= 0) {
      ASSERT_TRUE(out->seek(row.seek));
    }
    size_t total = 0;
    for (size_t n; (n = dos::copy_data(*in, *out, row.chunk)) > 0;) total += n;
    EXPECT_EQ(total, data.size());
    EXPECT_TRUE(in->eof());
    ASSERT_TRUE(out->close());
    const std::string expect = row.before.substr(0, row.seek >= 0 ? row.seek : row.before.size()) + data;
    EXPECT_EQ(first_difference(c.read("DST.BIN"), expect), -1);
  }
}

// copy_data reads a source ahead, up to the output buffer's next boundary;
// whatever happens next to either stream, each holds exactly what a read and
// a write of the count asked for would have left: the source at the next
// byte, the output with what was copied and nothing more.
TEST_F(DosFile, CopyDataReadsAheadWithoutAnEffect) {
  std::string data(700000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 37) ^ (i >> 7));
  c.write("SRC.BIN", data);
  c.write("OTHER.BIN", std::string(300000, 'o'));
  struct Row {
    const char* name;
    // After a copy of 64,000 bytes: what else happens to the two streams.
    void (*then)(Stream& in, Stream& out, Stream& other, std::string& expect, size_t& at);
  };
  const Row rows[] = {
      {"the source is read", [](Stream& in, Stream&, Stream&, std::string&, size_t& at) {
         char b[100];
         ASSERT_EQ(in.read(b, 100), 100u);
         at += 100;  // skipped in the output
       }},
      {"the source seeks back", [](Stream& in, Stream&, Stream&, std::string&, size_t& at) {
         ASSERT_TRUE(in.seek(1000));
         at = 1000;
       }},
      {"the source tells", [](Stream& in, Stream&, Stream&, std::string&, size_t& at) {
         ASSERT_EQ(in.tell(), static_cast<int64_t>(at));
       }},
      {"the output is written", [](Stream&, Stream& out, Stream&, std::string& expect, size_t&) {
         ASSERT_EQ(out.write("XYZ", 3), 3u);
         expect += "XYZ";
       }},
      {"the output is flushed", [](Stream&, Stream& out, Stream&, std::string&, size_t&) { ASSERT_TRUE(out.flush()); }},
      {"another source copies in", [](Stream&, Stream& out, Stream& other, std::string& expect, size_t&) {
         ASSERT_EQ(dos::copy_data(other, out, 5000), 5000u);
         expect += std::string(5000, 'o');
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto in = Stream::open("SRC.BIN", "rb");
    auto out = Stream::open("DST.BIN", "wb");
    auto other = Stream::open("OTHER.BIN", "rb");
    ASSERT_TRUE(in && out && other);
    std::string expect;
    size_t at = 0;
    for (int round = 0; round < 6; ++round) {
      const size_t n = std::min<size_t>(64000, data.size() - at);
      ASSERT_EQ(dos::copy_data(*in, *out, n), n);
      expect += data.substr(at, n);
      at += n;
      row.then(*in, *out, *other, expect, at);
    }
    ASSERT_EQ(in->tell(), static_cast<int64_t>(at));
    // Closed as COPY closes after a Cancel: the source first.
    ASSERT_TRUE(in->close());
    ASSERT_TRUE(out->close());
    EXPECT_EQ(first_difference(c.read("DST.BIN"), expect), -1);
  }
}

// Writing over the very host file that another stream reads is refused
// before anything is truncated, whichever name or drive reaches it.
TEST_F(DosFile, WritingOverTheSourceIsRefused) {
  dos::configure_drives({{'C', c.str()}, {'D', c.str()}}, 'C');
  c.write("SRC.DAT", "source");
  c.write("OTHER.DAT", "other");
  fs::create_hard_link(c / "SRC.DAT", c / "LINK.DAT");
  auto source = Stream::open("SRC.DAT", "rb");
  ASSERT_NE(source, nullptr);
  struct Row {
    const char* path;
    const char* mode;
    bool opens;
  };
  const Row rows[] = {
      {"src.dat", "wb+", false}, {"D:\\SRC.DAT", "wb", false}, {"LINK.DAT", "wb", false},
      {"SRC.DAT", "rb+", false}, {"SRC.DAT", "ab", false},      {"SRC.DAT", "rb", true},
      {"OTHER.DAT", "wb+", true}, {"NEW.DAT", "wb+", true},
  };
  for (const Row& row : rows) {
    Error e = Error::none;
    auto s = Stream::open(row.path, row.mode, &e, source.get());
    EXPECT_EQ(s != nullptr, row.opens) << row.path << " " << row.mode;
    EXPECT_EQ(e, row.opens ? Error::none : Error::access_denied) << row.path << " " << row.mode;
  }
  EXPECT_EQ(c.read("SRC.DAT"), "source");
  EXPECT_EQ(read_all(*source, 16), "source");
}

// A stream refuses a transfer that its mode does not allow, and every one
// once it is closed; nothing reaches the file.
TEST_F(DosFile, TransfersOutsideTheModeRefused) {
  c.write("F.TXT", "data");
  struct Row {
    const char* mode;
    bool closed;
    const char* transfer;  // "read", "get" or "write"
    Error error;
  };
  const Row rows[] = {
      {"rb", false, "write", Error::access_denied}, {"wb", false, "read", Error::access_denied},
      {"wt", false, "get", Error::access_denied},   {"rb", true, "read", Error::invalid_handle},
      {"rt", true, "get", Error::invalid_handle},   {"rb+", true, "write", Error::invalid_handle},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.mode) + (row.closed ? " closed, " : ", ") + row.transfer);
    auto s = Stream::open(row.mode[0] == 'w' ? "NEW.TXT" : "F.TXT", row.mode);
    ASSERT_NE(s, nullptr);
    if (row.closed) {
      ASSERT_TRUE(s->close());
    }
    char buf[4];
    const std::string transfer = row.transfer;
    const long moved = transfer == "read" ? static_cast<long>(s->read(buf, sizeof buf))
                       : transfer == "get" ? (s->get() < 0 ? 0 : 1)
                                           : static_cast<long>(s->write("x", 1));
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(s->error(), row.error);
    EXPECT_FALSE(s->eof());
  }
  EXPECT_EQ(c.read("F.TXT"), "data");
}

// A tool's input by its host path: off every drive, under a name DOS cannot
// see, and read-only; only for reading.
TEST_F(DosFile, HostFileOpensForReadingOnly) {
  TempDir elsewhere;
  elsewhere.write("my game data.arc", "archive bytes");
  fs::permissions(elsewhere / "my game data.arc", fs::perms::owner_write, fs::perm_options::remove);
  fs::create_directory(elsewhere / "dir");
  Error e = Error::none;
  auto s = Stream::open_host_file((elsewhere / "my game data.arc").string(), &e);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(e, Error::none);
  EXPECT_EQ(read_all(*s, 5), "archive bytes");
  EXPECT_TRUE(s->eof());
  EXPECT_EQ(s->write("x", 1), 0u);
  EXPECT_EQ(s->error(), Error::access_denied);
  EXPECT_EQ(elsewhere.read("my game data.arc"), "archive bytes");
  EXPECT_EQ(Stream::open_host_file((elsewhere / "missing").string(), &e), nullptr);
  EXPECT_EQ(e, Error::file_not_found);
  EXPECT_EQ(Stream::open_host_file((elsewhere / "dir").string(), &e), nullptr);
  EXPECT_EQ(e, Error::access_denied);
}

TEST_F(DosFile, ProgramsGetTheExecuteBit) {
  for (const char* name : {"A.COM", "b.exe", "C.BAT", "D.TXT"}) {
    auto s = Stream::open(name, "wb");
    ASSERT_NE(s, nullptr) << name;
  }
  auto exec = [&](const char* host) { return (fs::status(c / host).permissions() & fs::perms::owner_exec) != fs::perms::none; };
  EXPECT_TRUE(exec("A.COM"));
  EXPECT_TRUE(exec("B.EXE"));
  EXPECT_TRUE(exec("C.BAT"));
  EXPECT_FALSE(exec("D.TXT"));
}

// A full disk must come back as a short count and an error, never as success.
TEST_F(DosFile, FullDeviceReportsTheFailure) {
  dos::configure_drives({{'C', c.str()}, {'D', "/dev"}}, 'C');
  auto s = Stream::open("D:\\FULL", "wb");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->write("small", 5), 5u);  // buffered: the failure shows at the flush
  EXPECT_FALSE(s->close());
  EXPECT_EQ(s->error(), Error::disk_full);

  s = Stream::open("D:\\FULL", "wb");
  ASSERT_NE(s, nullptr);
  std::vector<char> chunk(100000, 'x');  // more than the buffer holds
  EXPECT_EQ(s->write(chunk.data(), chunk.size()), 0u);
  EXPECT_EQ(s->error(), Error::disk_full);
  EXPECT_FALSE(s->close());
}

TEST_F(DosFile, FileSizeLimitGivesAShortCount) {
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto old = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 100000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

  auto s = Stream::open("LIMIT.DAT", "wb");
  std::vector<char> chunk(70000, 'x');  // more than the buffer holds
  size_t first = s ? s->write(chunk.data(), chunk.size()) : 0;
  size_t second = s ? s->write(chunk.data(), chunk.size()) : 0;
  Error error = s ? s->error() : Error::invalid_handle;
  bool closed = s && s->close();

  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old);
  EXPECT_EQ(first, 70000u);
  EXPECT_EQ(second, 30000u);
  EXPECT_EQ(error, Error::disk_full);
  EXPECT_FALSE(closed);
  EXPECT_EQ(fs::file_size(c / "LIMIT.DAT"), 100000u);
}

}  // namespace
