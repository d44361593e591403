// Start-up time: from the start of a process to its window being shown,
// for the program (its real main routine: settings read, window built and
// filled, the sixteen key-tone files rendered) and, as the yardstick, for a
// bare Qt window in the same kind of process.
//
// Each iteration starts this program anew as a child in one of two roles.
// The child notes the time at the first turn of its event loop, which comes
// after the window has been shown, and reports how long that was after the
// moment its parent started it. Both roles run the same executable, so the
// loading of libraries weighs the same on both sides.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/App.h"
#include "support/AlsaCapture.h"
#include "support/Scratch.h"

extern char** environ;

namespace {

constexpr const char* kSpawnedAt = "MIROVOX_BENCH_SPAWNED_AT_NS";
constexpr const char* kRoleBare = "--startup-child-bare";
constexpr const char* kRoleProgram = "--startup-child-program";

int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// In the child: prints the nanoseconds since the parent started it and
// ends the process at once, without any shutdown.
[[noreturn]] void ReportAndExit() {
  const char* spawned = std::getenv(kSpawnedAt);
  const int64_t elapsed = MonotonicNs() - (spawned ? std::atoll(spawned) : 0);
  std::printf("%lld\n", static_cast<long long>(elapsed));
  std::fflush(stdout);
  std::_Exit(0);
}

void ReportAtFirstTurn() { QTimer::singleShot(0, [] { ReportAndExit(); }); }

int RunBareWindow(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Mirovox");
  window.setFixedSize(434, 385);
  window.show();
  ReportAtFirstTurn();
  return QApplication::exec();
}

int RunProgram(int argc, char** argv) {
  // Made when the program's QApplication is made; fires after its Open event.
  qAddPreRoutine(ReportAtFirstTurn);
  return mirovox::_Main(argc, argv);
}

// In the parent: starts a child in `role` and returns its start-up time in
// seconds, or a negative value when the child failed.
double TimeChild(const char* role) {
  std::string self(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (n <= 0) return -1.0;
  self.resize(static_cast<std::size_t>(n));

  int out[2];
  if (pipe(out) != 0) return -1.0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, kSpawnedAt, std::strlen(kSpawnedAt)) != 0) env.emplace_back(*e);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  std::string stamp = std::string(kSpawnedAt) + "=" + std::to_string(MonotonicNs());
  envp.push_back(stamp.data());
  envp.push_back(nullptr);
  std::string roleArg = role;
  char* argv[] = {self.data(), roleArg.data(), nullptr};

  pid_t pid = 0;
  int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return -1.0;
  }
  std::string text;
  char buffer[64];
  ssize_t got;
  while ((got = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) return -1.0;
  return std::atoll(text.c_str()) / 1e9;
}

double g_bareMean = 0.0;

void Measure(benchmark::State& state, const char* role, double* meanOut) {
  double total = 0.0;
  int64_t count = 0;
  for (auto _ : state) {
    const double seconds = TimeChild(role);
    if (seconds < 0) {
      state.SkipWithError("the child did not start up");
      break;
    }
    state.SetIterationTime(seconds);
    total += seconds;
    ++count;
  }
  if (count == 0) return;
  const double mean = total / static_cast<double>(count);
  if (meanOut) *meanOut = mean;
  if (!meanOut && g_bareMean > 0) state.counters["vs_bare_window"] = mean / g_bareMean;
}

void BM_StartupBareQtWindow(benchmark::State& state) { Measure(state, kRoleBare, &g_bareMean); }
void BM_StartupMirovox(benchmark::State& state) { Measure(state, kRoleProgram, nullptr); }

BENCHMARK(BM_StartupBareQtWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartupMirovox)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], kRoleBare) == 0) return RunBareWindow(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], kRoleProgram) == 0) return RunProgram(argc, argv);

  // The children write their settings and key-tone files into folders of
  // this run, play to no device, and draw off screen when there is no
  // display.
  mirovox::test::UseScratchFolders();
  mirovox::test::AlsaCapture::UseNoDevice();
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
