// The start-up of 'vekrip rip': from the start of the process to the creation of its output
// file (the libraries loaded, the DVD plug-in, the disc opened, the title probed, the codecs
// set up; no picture converted yet), and the whole rip of a one-second title, as medians of
// several runs; then, from one more run, the shared libraries the process loaded (the
// loader's own account, LD_DEBUG=files) and whether the filter library was among them.
//
// Usage: bench_rip_start [--runs N] [--vekrip PATH] [--dvd DIR] [--profile CODE]
//   --runs     runs (default 9, at least 1)
//   --vekrip   the program (default: vekrip beside this program); give another build's to
//              compare
//   --dvd      where the disc is authored and kept (reused when DIR/VIDEO_TS exists)
//   --profile  the output profile (default 0)
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/TempDir.h"

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

struct TRun {
    double CreatedMs = -1; // the output file appeared
    double EndedMs = -1;   // the process ended
    double CpuMs = 0;
    bool Ok = false;
};

// Runs the program with args, quiet, watching folder for the first file made in it; extra
// environment entries ("NAME=value") are added to the child's.
TRun RunWatched(const std::vector<std::string>& args, const fs::path& folder, const std::vector<std::string>& env = {})
{
    TRun run;
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_CREATE) < 0) {
        return run;
    }
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    std::fflush(stdout);
    const TClock::time_point start = TClock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        close(watch);
        return run;
    }
    if (pid == 0) {
        if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr) {
            _exit(127);
        }
        for (const std::string& e : env) {
            putenv(const_cast<char*>(e.c_str()));
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    pollfd item{watch, POLLIN, 0};
    int status = 0;
    rusage usage{};
    for (;;) {
        if (run.CreatedMs < 0 && poll(&item, 1, 1) > 0) {
            run.CreatedMs = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
        }
        const pid_t done = wait4(pid, &status, run.CreatedMs < 0 ? WNOHANG : 0, &usage);
        if (done == pid) {
            break;
        }
    }
    run.EndedMs = std::chrono::duration<double, std::milli>(TClock::now() - start).count();
    run.CpuMs = (static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3);
    run.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && run.CreatedMs >= 0;
    close(watch);
    return run;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string line;
    std::getline(in, line);
    return line.empty() ? "unknown" : line;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 9;
    std::error_code ec;
    std::string vekrip = fs::read_symlink("/proc/self/exe", ec).parent_path().string() + "/vekrip";
    std::string keptDvd;
    std::string profile = "0";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--runs") {
            runs = std::max(1, std::atoi(argv[i + 1]));
        } else if (name == "--vekrip") {
            vekrip = argv[i + 1];
        } else if (name == "--dvd") {
            keptDvd = argv[i + 1];
        } else if (name == "--profile") {
            profile = argv[i + 1];
        } else {
            std::fprintf(stderr, "unknown option %s\n", name.c_str());
            return 2;
        }
    }
    if (access(vekrip.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "%s is not there\n", vekrip.c_str());
        return 1;
    }
    const std::string missing = vektest::MissingDvdTools();
    if (!missing.empty()) {
        std::fprintf(stderr, "cannot author the DVD: %s\n", missing.c_str());
        return 1;
    }
    vektest::TTempDir dir("vekbenchripstart");
    const fs::path dvd = keptDvd.empty() ? dir.Path() / "dvd" : fs::path(keptDvd);
    if (!fs::exists(dvd / "VIDEO_TS")) {
        vektest::TDvdFixture description;
        vektest::TDvdTitleSetFixture set;
        set.Audio.push_back(vektest::TDvdAudioTrack{});
        set.Titles.push_back(vektest::TDvdTitleFixture{1.0, {}, false});
        description.TitleSets.push_back(set);
        std::printf("authoring a 1 s PAL DVD title...\n");
        vektest::AuthorDvd(description, dvd, dir.Path() / "work");
    }
    const std::string settings = (dir.Path() / "settings.ini").string();
    auto ripArgs = [&](const fs::path& out) {
        return std::vector<std::string>{vekrip, "rip", dvd.string(), "--profile", profile, "--titles", "1",
                                        "--out", out.string(), "--settings", settings};
    };

    // One run first, unmeasured: the disc's files and the libraries in the page cache.
    std::vector<double> created, ended, cpu;
    for (int i = 0; i <= runs; ++i) {
        const fs::path out = dir.Path() / ("out" + std::to_string(i));
        fs::create_directories(out);
        const TRun run = RunWatched(ripArgs(out), out);
        if (!run.Ok) {
            std::fprintf(stderr, "run %d failed\n", i);
            return 1;
        }
        if (i > 0) {
            created.push_back(run.CreatedMs);
            ended.push_back(run.EndedMs);
            cpu.push_back(run.CpuMs);
        }
    }

    // The loader's account of one more run: every object it initialised.
    const fs::path out = dir.Path() / "traced";
    fs::create_directories(out);
    const fs::path trace = dir.Path() / "ld";
    if (!RunWatched(ripArgs(out), out, {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + trace.string()}).Ok) {
        std::fprintf(stderr, "the traced run failed\n");
        return 1;
    }
    std::set<std::string> objects;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        if (entry.path().filename().string().rfind("ld.", 0) != 0) {
            continue;
        }
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find("calling init: ");
            if (at != std::string::npos) {
                objects.insert(line.substr(at + 14));
            }
        }
    }
    const bool filters = std::any_of(objects.begin(), objects.end(),
                                     [](const std::string& o) { return o.find("libavfilter") != std::string::npos; });

    std::printf("vekrip rip of a 1 s DVD title, profile %s, %d runs (load: %s)\n", profile.c_str(), runs,
                LoadAverage().c_str());
    std::printf("  start to output file created: median %.1f ms (fastest %.1f, slowest %.1f)\n", Median(created),
                *std::min_element(created.begin(), created.end()), *std::max_element(created.begin(), created.end()));
    std::printf("  whole rip: median %.1f ms, processor time median %.1f ms\n", Median(ended), Median(cpu));
    std::printf("  shared objects initialised: %zu; the filter library %s\n", objects.size(),
                filters ? "among them" : "not among them");
    return 0;
}
