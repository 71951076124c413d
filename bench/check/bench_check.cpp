// kit check on the largest script the installer takes (65,535 bytes), beside
// the installer's own reading of it: the statement loop over every statement
// once, in order, with no handler run. The check follows every jump, both
// sides of every IF and every routine, and with the demo kit also looks up
// every COPY, DECODE (each member expanded), SPAWN and BRAND on disk.
#include <benchmark/benchmark.h>

#include <string>

#include "install/script/keyword_tree.h"
#include "install/script/statement_loop.h"
#include "script.h"
#include "tools/kit/check_kit.h"
#include "tools/kit/check_script.h"

namespace {

const std::string& script() {
  static const std::string s = largest_script();
  return s;
}

void report_size(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(script().size()));
  state.counters["bytes"] = static_cast<double>(script().size());
}

void BM_InstallerReadsEveryStatementOnce(benchmark::State& state) {
  for (auto _ : state) {
    ScriptContext context{};
    context.text_start = script().data();
    context.text_length = static_cast<int32_t>(script().size());
    context.current = context.text_start;
    context.remaining = context.text_length;
    run_script(&context, keyword_rows());
    benchmark::DoNotOptimize(context.current);
  }
  report_size(state);
}
BENCHMARK(BM_InstallerReadsEveryStatementOnce)->Unit(benchmark::kMillisecond);

void BM_Check(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<Diagnostic> found = check_script(script(), nullptr);
    if (!found.empty()) state.SkipWithError(("a finding: " + found[0].message).c_str());
    benchmark::DoNotOptimize(found.data());
  }
  report_size(state);
}
BENCHMARK(BM_Check)->Unit(benchmark::kMillisecond);

// The kit read afresh each time, as one run of kit check reads it.
void BM_CheckWithTheDemoKit(benchmark::State& state) {
  for (auto _ : state) {
    KitDisk kit(DEMO_KIT_DIR);
    std::vector<Diagnostic> found = check_script(script(), &kit);
    if (!found.empty()) state.SkipWithError(("a finding: " + found[0].message).c_str());
    benchmark::DoNotOptimize(found.data());
  }
  report_size(state);
}
BENCHMARK(BM_CheckWithTheDemoKit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
