// How long vekrip-gui takes from the start of its process to the first paint of its main
// window, on Qt's offscreen platform: the median of several starts, each a fresh process
// with a fresh settings file.
//   bench_gui_start [RUNS [PROGRAM]]  (default 9 runs of the vekrip-gui beside this program;
//                                      give another build's to compare)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ProgramFolder.h"
#include "tests/fixtures/TempDir.h"

extern char** environ;

namespace {

using TClock = std::chrono::steady_clock;

// One start: the time until the program prints "first paint"; negative when it did not.
double StartToFirstPaintMs(const std::string& program, const std::string& settings)
{
    int out[2];
    if (pipe(out) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {program, "--settings", settings};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const TClock::time_point start = TClock::now();
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    double ms = -1;
    if (rc == 0) {
        std::string text;
        char buffer[256];
        ssize_t n = 0;
        while (text.find("first paint\n") == std::string::npos && (n = read(out[0], buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<size_t>(n));
        }
        if (text.find("first paint\n") != std::string::npos) {
            ms = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(out[0]);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const std::string program = argc > 2 ? std::string(argv[2]) : vek::ProgramFolder() + "vekrip-gui";
    if (access(program.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "bench_gui_start: %s is missing\n", program.c_str());
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("VEK_QUIT_AFTER_START", "1", 1);
    vektest::TTempDir dir("vekbenchgui");
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const std::string settings = (dir / ("settings" + std::to_string(i) + ".ini")).string();
        const double ms = StartToFirstPaintMs(program, settings);
        if (ms < 0) {
            std::fprintf(stderr, "bench_gui_start: run %d did not paint its window\n", i + 1);
            return 1;
        }
        times.push_back(ms);
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    std::printf("vekrip-gui start to first paint (offscreen), %d runs:", runs);
    for (double t : times) {
        std::printf(" %.0f", t);
    }
    std::printf(" ms\n  median %.1f ms, fastest %.1f ms, slowest %.1f ms (goal: under 500 ms)\n", median, sorted.front(),
                sorted.back());
    return 0;
}
