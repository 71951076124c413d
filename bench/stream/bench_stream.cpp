// Expansion speed on a mixed corpus packed by the kit's compressor, in MB/s
// of output, beside memcpy and beside LZ4 on the same files, and at the end
// each expander row's speed as a share of LZ4_decompress_safe's in the same
// run. The corpus is the directory BENCH_CORPUS (bench/stream/run makes it).
#include <benchmark/benchmark.h>
#include <lz4.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "format/lzss.h"
#include "tools/kit/compress.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One corpus file in three forms, all built before timing starts. The `lzss` stream carries no
// length of its own into the rows, so they take the expanded size from `data`.
struct File {
  Bytes data, lzss, lz4;
};

// `bytes` is the plain total, which every row reports as its output; the two packed totals serve
// only the ratios. `largest` sizes one output buffer that fits any file, so no row allocates
// inside its timed loop.
struct Corpus {
  std::vector<File> files;
  size_t bytes = 0, lzss_bytes = 0, lz4_bytes = 0, largest = 0;
};

// As a streaming expander uses the two: whole groups into a window of 1 MiB,
// flushed when full (`flush` gets the bytes new since the last flush),
// keeping the last 1 KiB as the history that matches may reach; the last few
// tokens by lzss_expand_at.
constexpr size_t kWindowSize = size_t{1} << 20;

// Returns the status that ended the stream, `ok` when it expanded whole. The window must be larger
// than `kLzssWindow`, or the slide at the end of a round would leave no room for new output.
template <class Flush>
ExpandStatus expand_through_window(const Bytes& stream, Bytes& window, Flush flush) {
  const uint8_t* in = stream.data();
  size_t left = stream.size(), at = 0, flushed = 0;
  for (;;) {
    ExpandResult r = lzss_expand_groups(in, left, window.data(), at, window.size());
    in += r.consumed, left -= r.consumed, at = r.written;
    // `input_short` from the group expander does not yet mean a cut stream: the rest may be too
    // short for a whole group. The second call goes on from the same positions, and its result
    // replaces `r`, so the tests below see the final status.
    if (r.status == ExpandStatus::input_short) {
      r = lzss_expand_at(in, left, window.data(), at, window.size());
      in += r.consumed, left -= r.consumed, at = r.written;
    }
    // The flush comes before the slide, which overwrites the front of the window. Starting at
    // `flushed` leaves out the history already delivered: the first round can give up to 1,048,576
    // bytes, each later one at most 1,048,576 - 1,024 = 1,047,552.
    flush(window.data() + flushed, at - flushed);
    if (r.status != ExpandStatus::output_full) return r.status;
    // Matches reach back from the write position, so the newest bytes must lie directly below it
    // when the next round starts.
    std::memmove(window.data(), window.data() + at - kLzssWindow, kLzssWindow);
    at = flushed = kLzssWindow;
  }
}

// Built on the first call and kept for the whole run. Each row calls it before its loop, so
// reading, packing and checking the files are not timed.
const Corpus& corpus() {
  static const Corpus c = [] {
    Corpus c;
    const char* dir = std::getenv("BENCH_CORPUS");
    if (!dir) {
      std::fprintf(stderr, "bench_stream: set BENCH_CORPUS to a directory of files (bench/stream/run does)\n");
      std::exit(2);
    }
    std::vector<std::filesystem::path> paths;
    for (auto& e : std::filesystem::directory_iterator(dir))
      if (e.is_regular_file()) paths.push_back(e.path());
    // A directory iterator gives no fixed order; sorting makes each run visit the files in the
    // same one.
    std::sort(paths.begin(), paths.end());
    for (auto& p : paths) {
      std::ifstream in(p, std::ios::binary);
      File f;
      f.data.assign(std::istreambuf_iterator<char>(in), {});
      f.lzss = lzss_compress(f.data.data(), f.data.size()).stream;
      // The bound is LZ4's worst case for this input size, so even a file that does not compress
      // has room. The buffer is cut to the real length afterwards, because the decompressor needs
      // the exact packed size.
      f.lz4.resize(static_cast<size_t>(LZ4_compressBound(static_cast<int>(f.data.size()))));
      int n = LZ4_compress_default(reinterpret_cast<const char*>(f.data.data()), reinterpret_cast<char*>(f.lz4.data()),
                                   static_cast<int>(f.data.size()), static_cast<int>(f.lz4.size()));
      f.lz4.resize(static_cast<size_t>(n));
      // Both ways of expanding are compared with the original here, so that the timed loops need
      // not compare bytes.
      Bytes back(f.data.size());
      ExpandResult r = lzss_expand(f.lzss.data(), f.lzss.size(), back.data(), back.size());
      if (r.status != ExpandStatus::ok || back != f.data) {
        std::fprintf(stderr, "bench_stream: %s does not expand back\n", p.c_str());
        std::exit(1);
      }
      Bytes through, window(kWindowSize);
      ExpandStatus status = expand_through_window(f.lzss, window, [&](const uint8_t* bytes, size_t n) {
        through.insert(through.end(), bytes, bytes + n);
      });
      if (status != ExpandStatus::ok || through != f.data) {
        std::fprintf(stderr, "bench_stream: %s does not expand back through the window\n", p.c_str());
        std::exit(1);
      }
      c.bytes += f.data.size();
      c.lzss_bytes += f.lzss.size();
      c.lz4_bytes += f.lz4.size();
      c.largest = std::max(c.largest, f.data.size());
      // The sums above come first because the move empties `f`.
      c.files.push_back(std::move(f));
    }
    return c;
  }();
  return c;
}

// Speed counts plain bytes, not packed ones, so the rows compare directly. A `packed` of 0 means
// the row has no ratio; 400 packed bytes for 1,000 plain ones would show as 0.4.
void report(benchmark::State& state, size_t packed) {
  const Corpus& c = corpus();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.bytes));
  state.counters["corpus_MB"] = static_cast<double>(c.bytes) / 1e6;
  if (packed) state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(c.bytes);
}

// Copies the plain bytes with no decoding, as a yardstick for the other rows. Each file is written
// from the start of the same buffer.
void BM_memcpy(benchmark::State& state) {
  const Corpus& c = corpus();
  Bytes out(c.largest);
  for (auto _ : state) {
    for (const File& f : c.files) std::memcpy(out.data(), f.data.data(), f.data.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  report(state, 0);
}

// The output limit is the file's own size, not the buffer's, as in the check made by `corpus()`.
void BM_lzss_expand(benchmark::State& state) {
  const Corpus& c = corpus();
  Bytes out(c.largest);
  for (auto _ : state) {
    for (const File& f : c.files) {
      ExpandResult r = lzss_expand(f.lzss.data(), f.lzss.size(), out.data(), f.data.size());
      benchmark::DoNotOptimize(r);
    }
    benchmark::ClobberMemory();
  }
  report(state, c.lzss_bytes);
}

void BM_lz4_decompress_safe(benchmark::State& state) {
  const Corpus& c = corpus();
  Bytes out(c.largest);
  for (auto _ : state) {
    for (const File& f : c.files) {
      int n = LZ4_decompress_safe(reinterpret_cast<const char*>(f.lz4.data()), reinterpret_cast<char*>(out.data()),
                                  static_cast<int>(f.lz4.size()), static_cast<int>(f.data.size()));
      benchmark::DoNotOptimize(n);
    }
    benchmark::ClobberMemory();
  }
  report(state, c.lz4_bytes);
}

// Each file starts again at position 0 of the one window. The flush only looks at the pointer, so
// the time covers expanding and sliding but no writing out.
void BM_lzss_expand_window(benchmark::State& state) {
  const Corpus& c = corpus();
  Bytes window(kWindowSize);
  for (auto _ : state) {
    for (const File& f : c.files) {
      ExpandStatus status = expand_through_window(f.lzss, window, [](const uint8_t* bytes, size_t) {
        benchmark::DoNotOptimize(bytes);
      });
      // A row marked this way is passed over by `SharesReporter`, so a failed run never yields a
      // share.
      if (status != ExpandStatus::ok) state.SkipWithError("a stream does not expand through the window");
    }
    benchmark::ClobberMemory();
  }
  report(state, c.lzss_bytes);
}

// These function names are the keys under which `main` looks up the times.
BENCHMARK(BM_memcpy);
BENCHMARK(BM_lzss_expand);
BENCHMARK(BM_lzss_expand_window);
BENCHMARK(BM_lz4_decompress_safe);

// Keeps each row's best time per iteration, for the shares printed at the
// end (the median where only aggregates are reported).
class SharesReporter : public benchmark::ConsoleReporter {
 public:
  // Times are in each row's unit; all rows keep the default one, so dividing two of them gives a
  // plain ratio.
  std::map<std::string, double> best;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      // Of the aggregates only the median counts; a mean or a deviation would spoil the minimum.
      // Where single iterations are reported too, the median cannot fall below the best of them:
      // 5.0, 4.8 and 5.1 leave 4.8.
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.error_occurred || (r.run_type != Run::RT_Iteration && !median)) continue;
      auto [it, fresh] = best.try_emplace(r.run_name.function_name, r.GetAdjustedRealTime());
      if (!fresh) it->second = std::min(it->second, r.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

// `Initialize` takes the library's own flags out of `argv`, so whatever remains is refused. The
// shares are only printed: one below the goal does not change the exit status.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SharesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto lz4 = reporter.best.find("BM_lz4_decompress_safe");
  // A filter may have left the LZ4 row out, and then there is nothing to compare with.
  if (lz4 == reporter.best.end()) return 0;
  for (const char* row : {"BM_lzss_expand", "BM_lzss_expand_window"}) {
    // All rows expand the same bytes, so the speed ratio is the inverse of the time ratio: LZ4 at
    // 2.0 ms and ours at 2.5 ms give 0.80.
    const auto ours = reporter.best.find(row);
    if (ours != reporter.best.end())
      std::printf("%s: %.2f of LZ4_decompress_safe's speed (goal: at least 0.60)\n", row + 3, lz4->second / ours->second);
  }
  return 0;
}
