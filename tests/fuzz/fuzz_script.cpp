// An arbitrary installation script, loaded and run by the engine on the
// in-memory screen, with scripted keys, on temporary drives.
//
// Input: one byte K, K bytes of keys (each picks one of kKeys; 48 at most),
// then the script as INSTALL.S, plain or an LZSS file. Drive A: is a kit
// with a few files and an archive, C: a target with a read-only file; both
// hold links out to a directory beside them. When the keys run out, each
// wait gets Esc. The run is cut after kStatements statements, fewer when
// they open windows (a script may loop for ever), or after kEscapes waits;
// COPY and DECODE stop it once the drives hold kEntriesAtMost entries.
// SPAWN runs nothing: it would run whatever program a script names.
//
// Afterwards nothing outside the two drives has changed, no link was made,
// every memory block is given back and every descriptor closed.
#include <algorithm>
#include <array>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

#include "archive_bytes.h"
#include "fuzz_support.h"
#include "install/ops/statements.h"
#include "install/script/load_script.h"
#include "install/script/statement_loop.h"
#include "install/startup.h"
#include "install/state.h"
#include "install/ui/statements.h"
#include "platform/dos/console.h"
#include "platform/dos/drives.h"
#include "platform/dos/memory.h"
#include "platform/screen/keys.h"
#include "platform/screen/memory_backend.h"
#include "platform/textui/system.h"
#include "platform/textui/window.h"

namespace {

using namespace screen;

constexpr int kStatements = 200;
// A statement that opens or closes a window (MAIN, PROMPT, COPYRIGHT, OPEN
// and CLOSE COPYINFO) costs this many of them: each repaints the screen,
// which under the sanitizers costs more than a hundred other statements.
constexpr int kWindowCost = 8;
// The keys an input may script, and the waits answered with Esc after them:
// past those the script is stopped, so that an input opens a few dozen
// dialogs at most.
constexpr size_t kKeysAtMost = 48;
constexpr int kEscapes = 16;
// Waits in a row with no statement between them: a dialog that Esc does not
// close would wait for ever.
constexpr int kWaitsInARow = 64;
constexpr uint32_t kPool = 64 * 1024 * 1024 / 16;

const std::array<int, 32> kKeys = {
    KEY_ENTER, KEY_ESC,  KEY_TAB,       KEY_SHIFT_TAB,    KEY_UP,           KEY_DOWN,         KEY_LEFT,
    KEY_RIGHT, KEY_HOME, KEY_END,       KEY_PGUP,         KEY_PGDN,         KEY_BACKSPACE,    KEY_DEL,
    KEY_INS,   KEY_SPACE, KEY_F1,       KEY_F10,          alt_key('o'),     alt_key('c'),     alt_key('b'),
    alt_key('y'), alt_key('n'), alt_key('x'), char_key('A'), char_key('c'), char_key(':'), char_key('\\'),
    char_key('1'), char_key('.'), char_key('*'), char_key('Z'),
};

// COPY and DECODE run only while the drives hold at most this many
// entries: a COPY into the directory it copies from doubles what it holds,
// and a loop of them made inputs that ran for many seconds.
constexpr size_t kEntriesAtMost = 64;

// The statement budget: every handler of the table runs through one of these.
constexpr size_t kMaxRows = 64;
StatementHandler handlers[kMaxRows];
int costs[kMaxRows];
bool makes_files[kMaxRows];
const fuzz::fs::path* drives[2] = {};
int budget = 0;
int waits_in_a_row = 0;

template <size_t I>
uint16_t counted(ScriptContext* context, uint16_t code) {
  waits_in_a_row = 0;
  if ((budget -= costs[I]) < 0) return 0;
  if (makes_files[I] && fuzz::entries_below(*drives[0]) + fuzz::entries_below(*drives[1]) > kEntriesAtMost) {
    budget = 0;
    return 0;
  }
  return handlers[I](context, code);
}

template <size_t... I>
constexpr std::array<StatementHandler, sizeof...(I)> make_counted(std::index_sequence<I...>) {
  return {&counted<I>...};
}
constexpr auto kCounted = make_counted(std::make_index_sequence<kMaxRows>());

uint16_t spawn_nothing(ScriptContext*, uint16_t) { return 1; }

// The installer's keyword tree, each handler behind the budget.
class BudgetedTable {
 public:
  BudgetedTable() : top_(copy(keyword_table())) {}
  const KeywordEntry* top() const { return top_; }

 private:
  const KeywordEntry* copy(const KeywordEntry* table) {
    std::vector<KeywordEntry> rows;
    for (; table->name != nullptr; ++table) {
      KeywordEntry row = *table;
      if (row.subtable) row.subtable = copy(row.subtable);
      if (row.handler) {
        FUZZ_CHECK(next_ < kMaxRows, "more than %zu handlers", kMaxRows);
        handlers[next_] = row.handler == handle_spawn ? spawn_nothing : row.handler;
        const bool window = row.handler == handle_main || row.handler == handle_prompt ||
                            row.handler == handle_copyright || row.handler == handle_copyinfo;
        costs[next_] = window ? kWindowCost : 1;
        makes_files[next_] = row.handler == handle_copy || row.handler == handle_decode;
        row.handler = kCounted[next_++];
      }
      rows.push_back(row);
    }
    rows.push_back({});
    tables_.push_back(std::move(rows));
    return tables_.back().data();
  }

  std::deque<std::vector<KeywordEntry>> tables_;
  size_t next_ = 0;
  const KeywordEntry* top_;
};

std::string small_archive() {
  std::string out;
  auto add = [&](const char* dir, const char* name, const std::string& body) { out += stored_member(dir, name, body); };
  add("", "GAME.DAT", "game data");
  add("GFX", "TILES.DAT", std::string(300, 't'));
  return out;
}

void make_drives(const fuzz::fs::path& kit, const fuzz::fs::path& target, const std::string& script) {
  namespace fs = fuzz::fs;
  using fuzz::Sandbox;
  Sandbox::write(kit / "INSTALL.S", script);
  fs::create_directory(kit / "DISK1");
  Sandbox::write(kit / "DISK1/README.TXT", "read me\r\n");
  Sandbox::write(kit / "DISK1/LOCKED.TXT", "locked\r\n");
  Sandbox::write(kit / "DISK1/DRIVER.COM", "driver");
  Sandbox::write(kit / "GAME.ARC", small_archive());
  Sandbox::write(target / "OLD.TXT", "old\r\n");
  Sandbox::write(target / "RO.TXT", "read-only\r\n");
  for (const fs::path& p : {kit / "DISK1/LOCKED.TXT", target / "RO.TXT"})
    fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  fs::create_directory_symlink("../OUTSIDE", kit / "LNK");
  fs::create_directory_symlink("../OUTSIDE", target / "LNK");
  fs::create_symlink("../OUTSIDE/FILE.TXT", target / "LNKF.TXT");
}

// The sandbox: the two drives, made anew for each input, and beside them
// the directory that their links lead to, which must not change.
struct Box {
  fuzz::Sandbox box;
  fuzz::fs::path outside = box.fresh("OUTSIDE");
  fuzz::Tree outside_before = (fuzz::Sandbox::write(outside / "FILE.TXT", "outside"), fuzz::snapshot(outside));
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Box sandbox;
  static const BudgetedTable table;
  const fuzz::Sandbox& box = sandbox.box;
  fuzz::Input input(data, size);
  const std::string keys = input.take(std::min<size_t>(input.byte(), kKeysAtMost));
  const std::string script = input.rest();

  const auto kit = box.fresh("A"), target = box.fresh("C");
  drives[0] = &kit;
  drives[1] = &target;
  const fuzz::fs::path& outside = sandbox.outside;
  make_drives(kit, target, script);
  const fuzz::Tree& outside_before = sandbox.outside_before;
  const size_t links_before = fuzz::links_below(kit) + fuzz::links_below(target);
  // The walks must see what make_drives planted, or the checks would hold
  // whatever happened.
  FUZZ_CHECK(links_before == 3 && outside_before.size() == 1, "the sandbox shows %zu links, %zu entries outside",
             links_before, outside_before.size());
  const int fds = fuzz::open_fds();
  dos::set_pool_size(kPool);

  // The start-up of the installer, on memory and these drives.
  reset_installer_state();
  MemoryBackend& memory = attach_memory();
  for (unsigned char k : keys) memory.push_key(kKeys[k % kKeys.size()]);
  int escapes = 0;
  memory.set_empty_queue_handler([&memory, &escapes] {
    FUZZ_CHECK(++waits_in_a_row <= kWaitsInARow, "a dialog that Esc does not close");
    if (++escapes >= kEscapes) budget = 0;
    memory.push_key(KEY_ESC);
  });
  waits_in_a_row = 0;
  FUZZ_CHECK(tui::start(), "the window system did not start");
  dos::set_console_sink([](std::string_view) {});
  dos::configure_drives({{'A', kit.string()}, {'C', target.string()}}, 'A', "A:\\INSTALL");
  copy_field(installer.source_root, kPathSize, "A:");
  installer.source_drive = 'A';

  budget = kStatements;
  ScriptContext* context = load_script("INSTALL.S");
  if (context) run_script(context, table.top());
  if (installer.app_window != nullptr && tui::is_window(installer.app_window)) {
    tui::post_message(installer.app_window, tui::MSG_COMMAND, tui::ID_CLOSE_APPLICATION, 0);
    tui::dispatch_pass();
  }
  tui::stop();
  dos::set_console_sink({});
  screen::detach();
  if (context) release_script(context);
  reset_installer_state();
  // The drive table and the listings that the DOS layer keeps are given
  // back, so that an input ends with the memory it started with.
  dos::configure_drives({}, 'C');

  FUZZ_CHECK(dos::pool_in_use() == 0, "%u paragraphs still held", dos::pool_in_use());
  FUZZ_CHECK(fuzz::open_fds() == fds, "descriptors: %d at start, %d now", fds, fuzz::open_fds());
  FUZZ_CHECK(fuzz::snapshot(outside) == outside_before, "something changed outside the drives");
  const size_t entries = fuzz::entries_in(box.root());
  FUZZ_CHECK(entries == 3, "%zu entries beside the drives", entries);
  const size_t links_after = fuzz::links_below(kit) + fuzz::links_below(target);
  FUZZ_CHECK(links_after == links_before, "links: %zu planted, %zu now", links_before, links_after);
  return 0;
}
