// The dispatch pass, measured on a screen backend that counts the cells it
// would have to redraw: an idle pass should cost a few microseconds and show
// nothing; a pass after one control's text changed should redraw that
// control's cells and no others.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/screen/screen.h"
#include "platform/textui/dialog.h"
#include "platform/textui/system.h"
#include "platform/textui/window.h"

namespace {

using namespace tui;

// Keeps the grid it was last shown and counts the cells that differ.
class CountingBackend : public screen::Backend {
 public:
  void present(const screen::Grid& grid, int, int, bool) override {
    ++presents;
    for (int y = 0; y < screen::kRows; ++y)
      for (int x = 0; x < screen::kColumns; ++x)
        if (!(grid[y][x] == shown_[y][x])) ++cells;
    std::memcpy(shown_, grid, sizeof shown_);
  }
  bool next_event(screen::Event&, int) override { return false; }
  void beep() override {}
  void suspend() override {}
  void resume() override {}
  bool is_terminal() const override { return false; }
  bool has_colour() const override { return true; }

  long presents = 0;
  long cells = 0;

 private:
  screen::Grid shown_{};
};

constexpr int ID_FILE = 7;
constexpr int kFileWidth = 48;
const ControlTemplate kControls[] = {
    {BUTTON, " ~Cancel ", 38, 5, 1, 8, ID_CANCEL},
    {TEXT, "Disk 1", 2, 1, 1, 48, 11},
    {TEXT, nullptr, 2, 3, 1, kFileWidth, ID_FILE},
};
const DialogTemplate kProgress = {"progress", "Copying Files....", -1, -1, 9, 55, kControls};
const MenuItem kItems[] = {{" ", 0}};
const Menu kMenus[] = {{" ", kItems, 1}};
const MenuBar kMenuBar = {kMenus, 1};

// The installer's screen while it copies: the application window and the
// progress dialog.
struct Scene {
  CountingBackend* backend = nullptr;
  Window dialog = nullptr;

  Scene() {
    auto owned = std::make_unique<CountingBackend>();
    backend = owned.get();
    screen::attach(std::move(owned));
    start();
    Window app = create_window(APPLICATION, "Install", 0, 0, -1, -1, const_cast<MenuBar*>(&kMenuBar), nullptr,
                               nullptr, HASBORDER | HASSTATUSBAR);
    dialog_box(app, kProgress, false, nullptr, &dialog);
    dispatch_pass();
  }
  ~Scene() {
    stop();
    screen::detach();
  }
};

void BM_IdlePass(benchmark::State& state) {
  Scene scene;
  const long presents = scene.backend->presents;
  for (auto _ : state) benchmark::DoNotOptimize(dispatch_pass());
  // Only the status-line clock, once a second, has anything to show.
  state.counters["presents_per_pass"] =
      benchmark::Counter(static_cast<double>(scene.backend->presents - presents), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IdlePass);

void BM_PassAfterTextChange(benchmark::State& state) {
  Scene scene;
  // Two texts that differ in every column of the 48-column line.
  const std::string texts[2] = {std::string(kFileWidth, 'A'), std::string(kFileWidth, 'B')};
  const long cells = scene.backend->cells;
  int which = 0;
  for (auto _ : state) {
    put_item_text(scene.dialog, ID_FILE, texts[which].c_str());
    which ^= 1;
    benchmark::DoNotOptimize(dispatch_pass());
  }
  state.counters["cells_redrawn"] =
      benchmark::Counter(static_cast<double>(scene.backend->cells - cells), benchmark::Counter::kAvgIterations);
  state.counters["control_cells"] = kFileWidth;
}
BENCHMARK(BM_PassAfterTextChange);

}  // namespace

BENCHMARK_MAIN();
