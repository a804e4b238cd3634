// Output of a command through the pseudo-terminal and its terminal (libvterm) onto the
// graphics screen, against the same command writing its bytes to a file: 10 MB of lines of
// words, Latin and UTF-8 Hindi, as `cat` prints a file, and `seq`.
//
//   Headless: the backend the headless run itself has (nothing looks before the end, no
//   scrollback); Kept: one that keeps the scrollback, as the window does, without a window.
//   ratio: how many times longer the output takes on the screen than into a file.
//   max_rss_MB: the process's peak memory after the run (it must not grow with the output).
//   SystemEmptyCommand: what every command costs beyond its own work.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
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

// A file of `total_bytes` of lines of about 60 characters of `words`, in the directory.
void write_words(const std::string& path, const std::vector<std::string>& words) {
  std::string text;
  unsigned seed = 1;
  while (text.size() < static_cast<std::size_t>(total_bytes)) {
    std::string line;
    while (line.size() < 60) {
      seed = seed * 1103515245u + 12345u;
      line += words[(seed >> 16) % words.size()] + " ";
    }
    text += line + "\n";
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

void graphics_in_a_temporary_directory(bool kept) {
  static std::string dir;
  if (dir.empty()) {
    char pattern[] = "/tmp/zarvik_bench_XXXXXX";
    dir = ::mkdtemp(pattern);
    write_words(dir + "/latin.txt", {"the", "quick", "brown", "fox", "jumps", "over", "a", "lazy", "dog"});
    write_words(dir + "/hindi.txt", {"हम", "खाना", "खा", "रहे", "हैं", "मेरा", "नाम", "राम", "है", "यह", "किताब"});
  }
  ::setenv("COMSPEC", "/bin/sh", 1);
  platform::Settings s;
  s.video = platform::Video::headless;
  platform::set_settings(s);
  platform::reset_screen();
  platform::set_backend(std::make_unique<platform::HeadlessBackend>(0, !kept));
  std::int16_t driver = bgi::detect, mode = 0;
  bgi::initgraph(&driver, &mode, "");
  platform::reset_drives({{'C', dir}}, dir);
}

// What each benchmark prints; seq's output is about 6.9 MB.
const char* const commands[] = {"cat latin.txt", "cat hindi.txt", "seq 1 1000000"};
long bytes_of(int which) { return which == 2 ? 6'888'896 : total_bytes; }

double max_rss_mb() {
  rusage u = {};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void BM_SystemToFile(benchmark::State& state) {
  graphics_in_a_temporary_directory(false);
  const std::string line = std::string(commands[state.range(0)]) + " >out";
  for (auto _ : state) benchmark::DoNotOptimize(dos::system(line.c_str()));
  state.SetBytesProcessed(state.iterations() * bytes_of(static_cast<int>(state.range(0))));
  std::filesystem::remove("out");
}

void system_to_screen(benchmark::State& state, bool kept) {
  graphics_in_a_temporary_directory(kept);
  const char* line = commands[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(dos::system(line));
  state.SetBytesProcessed(state.iterations() * bytes_of(static_cast<int>(state.range(0))));
  state.counters["max_rss_MB"] = max_rss_mb();
}
void BM_SystemToScreenHeadless(benchmark::State& state) { system_to_screen(state, false); }
void BM_SystemToScreenKept(benchmark::State& state) { system_to_screen(state, true); }

// The cost of one command that prints nothing: starting it, and seeing that it has ended.
void BM_SystemEmptyCommand(benchmark::State& state) {
  graphics_in_a_temporary_directory(false);
  for (auto _ : state) benchmark::DoNotOptimize(dos::system("true"));
}

// Registered in this order so that the file's speed is known when the screen's is reported:
// argument 0 is cat of Latin, 1 cat of Hindi, 2 seq.
BENCHMARK(BM_SystemToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Arg(0);
BENCHMARK(BM_SystemToScreenHeadless)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Arg(0);
BENCHMARK(BM_SystemToScreenKept)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Arg(0);
BENCHMARK(BM_SystemToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Arg(1);
BENCHMARK(BM_SystemToScreenHeadless)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Arg(1);
BENCHMARK(BM_SystemToScreenKept)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Arg(1);
BENCHMARK(BM_SystemToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Arg(2);
BENCHMARK(BM_SystemToScreenHeadless)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Arg(2);
BENCHMARK(BM_SystemToScreenKept)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Arg(2);
BENCHMARK(BM_SystemEmptyCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

// Takes the file run's real time per iteration and reports the ratio on the screen's run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> copy = runs;
    for (Run& r : copy) {
      const double seconds = r.GetAdjustedRealTime() / 1000.0;
      if (r.benchmark_name().find("ToFile") != std::string::npos) file_seconds_ = seconds;
      else if (file_seconds_ > 0 && r.benchmark_name().find("ToScreen") != std::string::npos)
        r.counters["ratio"] = seconds / file_seconds_;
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
