// Output of a command through the pseudo-terminal and the teletype onto the graphics
// screen, against the same command writing its bytes to a file.
//
//   ratio: how many times longer 10 MB take on the screen than into a file.
//   max_rss_MB: the process's peak memory after the run (it must not grow with the output).
//   SystemEmptyCommand: what every command costs beyond its own work.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/bgi/bgi.h"
#include "platform/dos/drives.h"
#include "platform/backend/headless_backend.h"
#include "platform/bgi/screen.h"
#include "platform/backend/settings.h"
#include "platform/dos/system.h"

namespace {

constexpr long total_bytes = 10'000'000;
const std::string print_10mb =
    "yes 0123456789012345678901234567890123456789012345678901234567890123456789012345678"
    " | head -c " + std::to_string(total_bytes);

void graphics_in_a_temporary_directory() {
  static std::string dir;
  if (dir.empty()) {
    char pattern[] = "/tmp/zarvik_bench_XXXXXX";
    dir = ::mkdtemp(pattern);
  }
  ::setenv("COMSPEC", "/bin/sh", 1);
  platform::Settings s;
  s.video = platform::Video::headless;
  platform::set_settings(s);
  platform::reset_screen();
  platform::set_backend(std::make_unique<platform::HeadlessBackend>());
  std::int16_t driver = bgi::detect, mode = 0;
  bgi::initgraph(&driver, &mode, "");
  platform::reset_drives({{'C', dir}}, dir);
}

double max_rss_mb() {
  rusage u = {};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void BM_SystemToFile(benchmark::State& state) {
  graphics_in_a_temporary_directory();
  const std::string line = print_10mb + " >out";
  for (auto _ : state) benchmark::DoNotOptimize(dos::system(line.c_str()));
  state.SetBytesProcessed(state.iterations() * total_bytes);
  std::filesystem::remove("out");
}

void BM_SystemToTeletype(benchmark::State& state) {
  graphics_in_a_temporary_directory();
  for (auto _ : state) benchmark::DoNotOptimize(dos::system(print_10mb.c_str()));
  state.SetBytesProcessed(state.iterations() * total_bytes);
  state.counters["max_rss_MB"] = max_rss_mb();
}

// The cost of one command that prints nothing: starting it, and seeing that it has ended.
void BM_SystemEmptyCommand(benchmark::State& state) {
  graphics_in_a_temporary_directory();
  for (auto _ : state) benchmark::DoNotOptimize(dos::system("true"));
}

// Registered in this order so that the file's speed is known when the screen's is reported.
BENCHMARK(BM_SystemToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SystemToTeletype)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SystemEmptyCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

// Takes the file run's real time per iteration and reports the ratio on the screen's run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> copy = runs;
    for (Run& r : copy) {
      const double seconds = r.GetAdjustedRealTime() / 1000.0;
      if (r.benchmark_name().find("ToFile") != std::string::npos) file_seconds_ = seconds;
      else if (file_seconds_ > 0) r.counters["ratio"] = seconds / file_seconds_;
    }
    ConsoleReporter::ReportRuns(copy);
  }

 private:
  double file_seconds_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
