// The speed of a rip against the bare codec loop: a PAL DVD title (720x576 MPEG-2 + MP2,
// authored here with dvdauthor) ripped by 'vekrip rip' with the iPod MPEG-4 profile and the
// iPod H.264 profile, and the same title's VOB run through the yardstick limit_transcode
// (demux, decode, scale, encode, resample, mux and nothing else). The jobs run interleaved,
// round after round, so that the machine's noise falls on all of them alike; the figures are
// medians over the rounds, with each job's peak memory (the child's maximum resident size).
// A third pair is a file conversion where decoding is the heavy part: a 1280x720 H.264 clip
// (made from the title by vekrip itself, kept beside the disc) converted with the iPod MPEG-4
// profile, against the yardstick on the same file.
//
// Usage: bench_rip_speed [--rounds N] [--seconds S] [--dvd DIR] [--yardstick PATH] [--vekrip PATH]
//   --rounds   rounds of all jobs (default 5, at least 1)
//   --dvd      where the disc is authored and kept (reused when DIR/VIDEO_TS exists; for
//              profiling the same disc); default a temporary folder
//   --seconds  the title's length (default 30)
//   --yardstick the built limit_transcode (default /tmp/limit_transcode; build it with
//              the yardstick's build.sh)
//   --vekrip   the program (default: vekrip beside this program)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct TJob {
    std::string Name;
    std::vector<std::string> Args; // Args[0] the program; "{out}" stands for a fresh output name
    std::vector<double> Seconds;
    std::vector<double> CpuSeconds; // user + system time of the child and its threads
    long PeakKb = 0;
    int Failures = 0;
};

// Runs the command, waits for it; false when it failed. Wall time, processor time and peak
// memory out.
bool RunChild(const std::vector<std::string>& args, double& seconds, double& cpuSeconds, long& peakKb)
{
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    std::fflush(stdout); // or the child's freopen writes it out once more
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        // Quiet: the figures are what counts.
        if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr) {
            _exit(127);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        return false;
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peakKb = usage.ru_maxrss;
    cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The machine's load (the figures mean little on a busy machine, and a multi-threaded job
// gets more of a busy machine than a single-threaded one).
std::string LoadAverage()
{
    char text[128] = "unknown\n";
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (!std::fgets(text, sizeof text, file)) {
            std::snprintf(text, sizeof text, "unknown\n");
        }
        std::fclose(file);
    }
    return text;
}

std::string ProgramFolder()
{
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path().string();
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 5;
    double seconds = 30;
    std::string yardstick = "/tmp/limit_transcode";
    std::string vekrip = ProgramFolder() + "/vekrip";
    std::string keptDvd;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--rounds") {
            rounds = std::max(1, std::atoi(argv[i + 1]));
        } else if (name == "--seconds") {
            seconds = std::max(1.0, std::atof(argv[i + 1]));
        } else if (name == "--dvd") {
            keptDvd = argv[i + 1];
        } else if (name == "--yardstick") {
            yardstick = argv[i + 1];
        } else if (name == "--vekrip") {
            vekrip = argv[i + 1];
        } else {
            std::fprintf(stderr, "unknown option %s\n", name.c_str());
            return 2;
        }
    }
    for (const std::string& program : {yardstick, vekrip}) {
        if (access(program.c_str(), X_OK) != 0) {
            std::fprintf(stderr, "%s is not there (see the usage at the top of this program's source)\n",
                         program.c_str());
            return 1;
        }
    }
    const std::string missing = vektest::MissingDvdTools();
    if (!missing.empty()) {
        std::fprintf(stderr, "cannot author the DVD: %s\n", missing.c_str());
        return 1;
    }

    vektest::TTempDir dir("vekbenchrip");
    const fs::path dvd = keptDvd.empty() ? dir.Path() / "dvd" : fs::path(keptDvd);
    vektest::TDvdFixture description;
    vektest::TDvdTitleSetFixture set;
    set.Audio.push_back(vektest::TDvdAudioTrack{});
    vektest::TDvdTitleFixture title;
    title.Duration = seconds;
    set.Titles.push_back(title);
    description.TitleSets.push_back(set);
    if (!fs::exists(dvd / "VIDEO_TS")) {
        std::printf("authoring a %.0f s PAL DVD title...\n", seconds);
        std::fflush(stdout);
        vektest::AuthorDvd(description, dvd, dir.Path() / "work");
    }
    const std::string vob = (dvd / "VIDEO_TS" / "VTS_01_1.VOB").string();
    const std::string settings = (dir.Path() / "settings.ini").string();
    const std::string out = (dir.Path() / "out.mp4").string();
    const fs::path hd = dvd / "hd720.mkv";
    if (!fs::exists(hd)) {
        std::printf("making a 1280x720 H.264 clip...\n");
        double wall = 0;
        double cpu = 0;
        long peak = 0;
        if (!RunChild({vekrip, "transcode", "-i", vob, "-t", "12", "-s", "1280x720", "-vcodec", "libx264", "-b",
                       "5000k", "-acodec", "copy", hd.string()},
                      wall, cpu, peak)) {
            std::fprintf(stderr, "cannot make %s\n", hd.c_str());
            return 1;
        }
    }

    const std::vector<std::string> rip = {vekrip, "rip", dvd.string(), "--titles", "1", "--settings", settings, "-o", out};
    auto with = [](std::vector<std::string> args, std::initializer_list<std::string> more) {
        args.insert(args.end(), more);
        return args;
    };
    std::vector<TJob> jobs = {
        {"yardstick mpeg4 THREADS=1", {yardstick, vob, out, "mpeg4", "320", "240", "768", "1"}, {}, {}, 0, 0},
        {"vekrip rip iPod MPEG-4", with(rip, {"--profile", "0"}), {}, {}, 0, 0},
        {"vekrip rip iPod MPEG-4 --threads 1", with(rip, {"--profile", "0", "--threads", "1"}), {}, {}, 0, 0},
        {"yardstick libx264 THREADS=1", {yardstick, vob, out, "libx264", "320", "240", "768", "1"}, {}, {}, 0, 0},
        {"yardstick libx264 THREADS=0", {yardstick, vob, out, "libx264", "320", "240", "768", "0"}, {}, {}, 0, 0},
        {"vekrip rip iPod H.264", with(rip, {"--profile", "1"}), {}, {}, 0, 0},
        {"vekrip rip iPod H.264 --threads 1", with(rip, {"--profile", "1", "--threads", "1"}), {}, {}, 0, 0},
        {"yardstick 720p mpeg4 THREADS=1",
         {yardstick, hd.string(), out, "mpeg4", "320", "240", "768", "1"}, {}, {}, 0, 0},
        {"vekrip convert 720p iPod MPEG-4",
         {vekrip, "convert", hd.string(), "--profile", "0", "--settings", settings, "-o", out}, {}, {}, 0, 0},
    };
    const unsigned cores = std::thread::hardware_concurrency();
    std::printf("cores: %u, rounds: %d, load average: %s", cores, rounds, LoadAverage().c_str());
    for (int round = 1; round <= rounds; ++round) {
        for (TJob& job : jobs) {
            fs::remove(out); // vekrip never writes over a file
            double wall = 0;
            double cpu = 0;
            long peak = 0;
            if (!RunChild(job.Args, wall, cpu, peak)) {
                ++job.Failures;
                continue;
            }
            job.Seconds.push_back(wall);
            job.CpuSeconds.push_back(cpu);
            job.PeakKb = std::max(job.PeakKb, peak);
        }
        std::printf("round %d of %d done\n", round, rounds);
        std::fflush(stdout);
    }

    std::printf("\nload average at the end: %s", LoadAverage().c_str());
    std::printf("\n%-38s %9s %9s %9s %9s %9s\n", "job", "median s", "min s", "max s", "cpu s", "peak MB");
    for (const TJob& job : jobs) {
        const auto [lo, hi] = std::minmax_element(job.Seconds.begin(), job.Seconds.end());
        std::printf("%-38s %9.3f %9.3f %9.3f %9.3f %9.1f%s\n", job.Name.c_str(), Median(job.Seconds),
                    job.Seconds.empty() ? 0 : *lo, job.Seconds.empty() ? 0 : *hi, Median(job.CpuSeconds),
                    job.PeakKb / 1024.0, job.Failures ? "  (some runs failed)" : "");
    }
    auto median = [&](size_t k) { return Median(jobs[k].Seconds); };
    std::printf("\nMPEG-4 rip / yardstick THREADS=1: %.3f (goal <= 0.80)\n", median(1) / median(0));
    std::printf("MPEG-4 rip --threads 1 / yardstick THREADS=1: %.3f\n", median(2) / median(0));
    std::printf("H.264 rip / H.264 rip --threads 1: %.3f (goal <= 0.70)\n", median(5) / median(6));
    std::printf("H.264 rip --threads 1 / yardstick libx264 THREADS=1: %.3f\n", median(6) / median(3));
    std::printf("H.264 rip / yardstick libx264 THREADS=0: %.3f\n", median(5) / median(4));
    std::printf("720p H.264 file to MPEG-4 / yardstick THREADS=1: %.3f\n", median(8) / median(7));
    long peak = 0;
    for (size_t k : {1, 2, 5, 6}) {
        peak = std::max(peak, jobs[k].PeakKb);
    }
    std::printf("peak memory of the rips: %.1f MB (goal < 100)\n", peak / 1024.0);
    return 0;
}
