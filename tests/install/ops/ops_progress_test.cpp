// COPY and DECODE with the copy-progress window open: its lines, the dispatch
// passes between blocks of work, and Cancel at each of them.
#include <filesystem>

#include "archive_maker.h"
#include "install/script/codes.h"
#include "install/ui/statements.h"
#include "ops_fixture.h"
#include "platform/screen/keys.h"
#include "platform/screen/memory_backend.h"
#include "platform/screen/screen.h"
#include "platform/textui/system.h"

namespace fs = std::filesystem;

namespace {

// The disk line and the file line of the window, 48 columns each.
constexpr int kLineColumn = 15;
constexpr int kDiskRow = 10;
constexpr int kFileRow = 12;

// Counts the dispatch passes: a pass asks for an event without waiting, once
// when none is queued. `on_pass` sees the number of the pass, from 1.
class CountingBackend : public screen::MemoryBackend {
 public:
  bool next_event(screen::Event& event, int timeout_ms) override {
    if (timeout_ms == 0) {
      ++passes;
      if (on_pass) on_pass(passes);
    }
    return MemoryBackend::next_event(event, timeout_ms);
  }
  int passes = 0;
  std::function<void(int)> on_pass;
};

class OpsProgress : public OpsDisks {
 protected:
  void SetUp() override {
    OpsDisks::SetUp();
    auto owned = std::make_unique<CountingBackend>();
    backend_ = owned.get();
    screen::attach(std::move(owned));
    backend_->set_empty_queue_handler([this] {
      ADD_FAILURE() << "the program waits for a key";
      backend_->push_key(screen::KEY_ESC);
    });
    ASSERT_TRUE(tui::start());
    copy_field(context_.args[0], kLineSize, "Install");
    handle_main(&context_, 0);
    copy_field(installer.disk_name, kLineSize, "Miralune Disk 1");
  }
  void TearDown() override {
    tui::stop();
    screen::detach();
    OpsDisks::TearDown();
  }

  void open_window() {
    handle_copyinfo(&context_, CODE_OPEN_COPYINFO);
    ASSERT_NE(installer.copy_info_window, nullptr);
  }
  // Counts the passes of one statement; Esc at pass `cancel_at` (0: never).
  int passes_of(StatementHandler handler, const char* arg, int cancel_at = 0) {
    backend_->passes = 0;
    backend_->on_pass = [this, cancel_at](int pass) {
      if (pass == cancel_at) backend_->push_key(screen::KEY_ESC);
    };
    run(handler, {arg});
    backend_->on_pass = nullptr;
    return backend_->passes;
  }
  void expect_cancelled() {
    EXPECT_EQ(installer.error_flag, 0);
    EXPECT_EQ(installer.dialog_result, RESULT_CANCEL);
    EXPECT_EQ(installer.copy_info_window, nullptr);
    run(handle_copyinfo, {}, CODE_CLOSE_COPYINFO);  // nothing left to close
    EXPECT_EQ(installer.dialog_result, RESULT_CANCEL);
  }
  static std::string line(int row) { return screen::text_at(kLineColumn, row, 48); }
  static std::string padded(const std::string& s) { return s + std::string(48 - s.size(), ' '); }

  CountingBackend* backend_ = nullptr;
};

TEST_F(OpsProgress, CopyShowsTheDiskAndEachFile) {
  source_file("A.DAT", "alpha");
  source_file("B.DAT", "bravo");
  source_file("C.DAT", "charlie");
  open_window();
  run(handle_copy, {"*.DAT"});
  EXPECT_EQ(installer.error_flag, 0);
  EXPECT_EQ(installer.dialog_result, RESULT_NONE);
  EXPECT_EQ(line(kDiskRow), padded("Miralune Disk 1"));
  EXPECT_EQ(line(kFileRow), padded("\x10 C:\\GAMES\\C.DAT"));  // the last one
  EXPECT_EQ(TempDir::read_file(dest("C.DAT")), "charlie");
}

TEST_F(OpsProgress, DecodeShowsTheDiskAndEachFile) {
  a.write("GAME.ARC", archive_of({{"", "A.TXT", "a"}, {"GFX\\HI", "TILES.DAT", "tiles", true}}));
  open_window();
  run(handle_decode, {"GAME.ARC"});
  EXPECT_EQ(installer.error_flag, 0);
  EXPECT_EQ(installer.dialog_result, RESULT_NONE);
  EXPECT_EQ(line(kDiskRow), padded("Miralune Disk 1"));
  EXPECT_EQ(line(kFileRow), padded("\x10 C:\\GAMES\\GFX\\HI\\TILES.DAT"));
}

// One pass before each file, before each read and each write, and after each
// file; the transfer buffer holds 64,000 bytes, so 150,000 bytes take three
// chunks: 64,000, 64,000 and 22,000.
TEST_F(OpsProgress, CopyPassesPerChunk) {
  struct Row {
    size_t size;
    int passes;
  };
  const Row rows[] = {{0, 2}, {1, 4}, {64000, 4}, {64001, 6}, {128000, 6}, {150000, 8}};
  open_window();
  for (const Row& row : rows) {
    fs::remove_all(a / "DISK1");
    source_file("ONE.DAT", sample_bytes(row.size));
    EXPECT_EQ(passes_of(handle_copy, "ONE.DAT"), row.passes) << row.size;
    EXPECT_EQ(fs::file_size(dest("ONE.DAT")), row.size);
  }
}

// A pass before each header and after each member; a stored member moves in
// chunks of 65,000, a compressed one is read and written in such chunks.
TEST_F(OpsProgress, DecodePassesPerChunk) {
  const std::string big = sample_bytes(150000, 2);
  const size_t body = compress(big).size();
  const int reads = static_cast<int>((body + 64999) / 65000);
  struct Row {
    Member member;
    int passes;
  };
  const Row rows[] = {
      {{"", "A.DAT", "", false}, 3},
      {{"", "A.DAT", big, false}, 3 + 3},
      {{"", "A.DAT", "", true}, 3 + 1},  // the stream's end word is read
      {{"", "A.DAT", big, true}, 3 + reads + 3},
  };
  open_window();
  for (const Row& row : rows) {
    a.write("GAME.ARC", packed(row.member));
    EXPECT_EQ(passes_of(handle_decode, "GAME.ARC"), row.passes) << row.member.data.size() << row.member.compressed;
    EXPECT_EQ(installer.error_flag, 0);
  }
  a.write("GAME.ARC", "");
  EXPECT_EQ(passes_of(handle_decode, "GAME.ARC"), 1);
}

// Cancel at each kind of pass of COPY: the copy stops there, both files are
// closed, a partly written destination stays, the later matches are skipped.
TEST_F(OpsProgress, CancelDuringCopy) {
  struct Row {
    const char* when;
    int pass;
    int64_t first_size;  // ONE.DAT at the destination afterwards, -1 absent
  };
  const Row rows[] = {
      {"before the first file", 1, -1},
      {"before the first read", 2, 0},
      {"before the first write", 3, 0},
      {"before the second read", 4, 64000},  // within one chunk
      {"before the last write", 7, 128000},
      {"after the first file", 8, 150000},
  };
  const std::string data = sample_bytes(150000);
  source_file("ONE.DAT", data);
  source_file("TWO.DAT", "two");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.when);
    fs::remove_all(c / "GAMES");
    fs::create_directories(c / "GAMES");
    open_window();
    passes_of(handle_copy, "*.DAT", row.pass);
    expect_cancelled();
    EXPECT_EQ(fs::exists(dest("ONE.DAT")) ? static_cast<int64_t>(fs::file_size(dest("ONE.DAT"))) : -1,
              row.first_size);
    EXPECT_FALSE(fs::exists(dest("TWO.DAT")));
  }
  expect_no_open_files();
}

// Cancel in each phase of a compressed member whose output fits the window
// (a megabyte): while its body is read the output stays created and empty;
// while it is written it keeps what was written. Likewise within a stored
// member. (A larger member takes turns reading and writing: unpack_test.)
TEST_F(OpsProgress, CancelDuringDecode) {
  const std::string big = sample_bytes(300000, 6);
  const size_t body = compress(big).size();
  ASSERT_GT(body, 65000u) << "the body must take two reads";
  const int reads = static_cast<int>((body + 64999) / 65000);
  struct Row {
    const char* when;
    bool compressed;
    int pass;
    int64_t size;  // BIG.DAT afterwards, -1 absent
  };
  const Row rows[] = {
      {"before the first header", true, 1, -1},
      {"reading, before the second chunk", true, 3, 0},
      {"writing, before the first chunk", true, 2 + reads, 0},
      {"writing, before the second chunk", true, 3 + reads, 65000},
      {"stored, before the second chunk", false, 3, 65000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.when);
    fs::remove_all(c / "GAMES");
    fs::create_directories(c / "GAMES");
    a.write("GAME.ARC", archive_of({{"", "BIG.DAT", big, row.compressed}, {"", "NEXT.TXT", "next"}}));
    open_window();
    passes_of(handle_decode, "GAME.ARC", row.pass);
    expect_cancelled();
    EXPECT_EQ(fs::exists(dest("BIG.DAT")) ? static_cast<int64_t>(fs::file_size(dest("BIG.DAT"))) : -1, row.size);
    EXPECT_FALSE(fs::exists(dest("NEXT.TXT")));
    EXPECT_EQ(dos::pool_in_use(), 0u);
  }
  expect_no_open_files();
}

TEST_F(OpsProgress, SourceVanishingDuringCopy) {
  source_file("A.DAT", "alpha");
  source_file("B.DAT", "bravo");
  source_file("C.DAT", "charlie");
  open_window();
  backend_->on_pass = [this](int pass) {
    if (pass == 2) fs::remove(a / "DISK1/B.DAT");  // found, then gone before its turn
  };
  run(handle_copy, {"*.DAT"});
  EXPECT_EQ(installer.error_flag, 1);
  EXPECT_EQ(installer.dialog_result, RESULT_NONE);
  EXPECT_EQ(TempDir::read_file(dest("A.DAT")), "alpha");
  EXPECT_FALSE(fs::exists(dest("B.DAT")));
  EXPECT_FALSE(fs::exists(dest("C.DAT")));
  expect_no_open_files();
}

// Without the window nothing reads the keys: COPY runs to its end.
TEST_F(OpsProgress, WithoutWindowNothingShowsAndNothingCancels) {
  source_file("A.DAT", "alpha");
  a.write("GAME.ARC", archive_of({{"", "B.TXT", "bravo"}}));
  backend_->push_key(screen::KEY_ESC);
  EXPECT_EQ(passes_of(handle_copy, "A.DAT"), 0);
  EXPECT_EQ(passes_of(handle_decode, "GAME.ARC"), 0);
  EXPECT_EQ(backend_->pending(), 1u);
  EXPECT_EQ(installer.dialog_result, RESULT_NONE);
  EXPECT_EQ(TempDir::read_file(dest("A.DAT")), "alpha");
  EXPECT_EQ(TempDir::read_file(dest("B.TXT")), "bravo");
  for (int row = 0; row < screen::kRows; ++row) EXPECT_EQ(screen::row_text(row).find("GAMES"), std::string::npos);
}

}  // namespace
