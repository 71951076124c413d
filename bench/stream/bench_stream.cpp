// Expansion speed on a mixed corpus packed by the kit's compressor, in MB/s
// of output, beside memcpy and beside LZ4 on the same files. The corpus is
// the directory BENCH_CORPUS (bench/stream/run makes it).
#include <benchmark/benchmark.h>
#include <lz4.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "format/lzss.h"
#include "tools/kit/compress.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct File {
  Bytes data, lzss, lz4;
};

struct Corpus {
  std::vector<File> files;
  size_t bytes = 0, lzss_bytes = 0, lz4_bytes = 0, largest = 0;
};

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
    std::sort(paths.begin(), paths.end());
    for (auto& p : paths) {
      std::ifstream in(p, std::ios::binary);
      File f;
      f.data.assign(std::istreambuf_iterator<char>(in), {});
      f.lzss = lzss_compress(f.data.data(), f.data.size()).stream;
      f.lz4.resize(static_cast<size_t>(LZ4_compressBound(static_cast<int>(f.data.size()))));
      int n = LZ4_compress_default(reinterpret_cast<const char*>(f.data.data()), reinterpret_cast<char*>(f.lz4.data()),
                                   static_cast<int>(f.data.size()), static_cast<int>(f.lz4.size()));
      f.lz4.resize(static_cast<size_t>(n));
      Bytes back(f.data.size());
      ExpandResult r = lzss_expand(f.lzss.data(), f.lzss.size(), back.data(), back.size());
      if (r.status != ExpandStatus::ok || back != f.data) {
        std::fprintf(stderr, "bench_stream: %s does not expand back\n", p.c_str());
        std::exit(1);
      }
      c.bytes += f.data.size();
      c.lzss_bytes += f.lzss.size();
      c.lz4_bytes += f.lz4.size();
      c.largest = std::max(c.largest, f.data.size());
      c.files.push_back(std::move(f));
    }
    return c;
  }();
  return c;
}

void report(benchmark::State& state, size_t packed) {
  const Corpus& c = corpus();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.bytes));
  state.counters["corpus_MB"] = static_cast<double>(c.bytes) / 1e6;
  if (packed) state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(c.bytes);
}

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

BENCHMARK(BM_memcpy);
BENCHMARK(BM_lzss_expand);
BENCHMARK(BM_lz4_decompress_safe);

}  // namespace

BENCHMARK_MAIN();
