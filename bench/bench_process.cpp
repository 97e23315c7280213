// The whole plug-in run as the host starts it: the built `sorvane --apply`
// as a process on a fresh copy of a real-shaped plug-in file, beside the
// floor program (bench/floor_io.cpp), which only reads the same input files
// once and writes the plug-in file back durably. Prints the median
// wall-clock time of both, their ratio and the plug-in's peak memory.
//
//   bench_process [--full] [--million] [--runs N] [--keep DIR] [--wine WIN32_BUILD_DIR]
//
// By default a quick round (10,000 notes against 50,000 oto.ini lines, and
// 7 notes against 13,500 lines, three runs each). --full adds 100,000 notes
// and the UTF-8 voicebank and takes eleven runs. --million adds a song of
// 1,000,000 notes (one timed run: it shows the peak memory of huge inputs
// against the input's size). --wine runs the Windows
// build's sorvane.exe against its own floor program under Wine (set
// WINEPREFIX to a prepared prefix). --keep writes the inputs below DIR and
// leaves them there, for profiling by hand.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "real_shaped_input.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using sorvane::bench::TBankShape;
using sorvane::bench::TBenchEncoding;
using sorvane::bench::TInputSet;
using Clock = std::chrono::steady_clock;

struct TOptions {
    bool Full = false;
    bool Million = false;
    int Runs = 3;
    fs::path Keep;
    fs::path Wine;  // the Windows build folder; empty for the native build
};

struct TCase {
    const char* Name;
    int Notes;
    TBankShape Bank;
    int Runs = 0;  // 0: as the options say
};

struct TTool {
    std::vector<std::string> Prefix;  // "wine" under Wine
    std::string Sorvane;
    std::string Floor;
};

// Paths as the program under test sees them: Wine maps Z: to "/".
std::string Seen(const TOptions& o, const fs::path& p) {
    std::string s = fs::absolute(p).u8string();
    if (o.Wine.empty()) return s;
    std::replace(s.begin(), s.end(), '/', '\\');
    return "Z:" + s;
}

// Runs argv with its output in logPath; returns the exit status and the
// wall-clock milliseconds from the start to the end of the process.
int Spawn(const std::vector<std::string>& argv, const fs::path& logPath, double& ms) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct TCaseResult {
    double Plugin = 0;
    double Floor = 0;
    double PeakMb = -1;
    double InputMb = 0;
};

// The plug-in's command line on the fresh copy.
std::vector<std::string> PluginCommand(const TOptions& o, const TTool& t, const TInputSet& set) {
    std::vector<std::string> argv = t.Prefix;
    argv.push_back(t.Sorvane);
    for (const char* a : {"--apply", "--store"}) argv.emplace_back(a);
    argv.push_back(Seen(o, set.Root / "store.ini"));
    argv.push_back(Seen(o, set.PluginFile));
    return argv;
}

std::vector<std::string> FloorCommand(const TOptions& o, const TTool& t, const TInputSet& set) {
    std::vector<std::string> argv = t.Prefix;
    argv.push_back(t.Floor);
    argv.push_back(Seen(o, set.PluginFile));
    for (const fs::path& p : set.BankFiles) argv.push_back(Seen(o, p));
    if (fs::exists(set.Root / "store.ini")) argv.push_back(Seen(o, set.Root / "store.ini"));
    return argv;
}

// Peak resident memory of one plug-in run as /usr/bin/time -v reports it, in MB.
double PeakMemory(const std::vector<std::string>& command, const TInputSet& set, const fs::path& fresh) {
    if (!fs::exists("/usr/bin/time")) return -1;
    fs::copy_file(fresh, set.PluginFile, fs::copy_options::overwrite_existing);
    std::vector<std::string> argv = {"/usr/bin/time", "-v"};
    argv.insert(argv.end(), command.begin(), command.end());
    double ms = 0;
    const fs::path log = set.Root / "time.log";
    if (Spawn(argv, log, ms) != 0) return -1;
    std::istringstream lines(ReadText(log));
    const std::string key = "Maximum resident set size (kbytes):";
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find(key);
        if (at != std::string::npos) return std::atof(line.c_str() + at + key.size()) / 1024.0;
    }
    return -1;
}

bool RunCase(const TOptions& o, const TTool& tool, const TCase& c, const fs::path& root, TCaseResult& r) {
    fs::create_directories(root);
    const std::string voiceDir = o.Wine.empty() ? std::string() : Seen(o, root / "voice");
    const TInputSet set = sorvane::bench::WriteInputSet(root, c.Notes, c.Bank, voiceDir);
    const fs::path fresh = root / "plugin.orig";
    fs::copy_file(set.PluginFile, fresh, fs::copy_options::overwrite_existing);
    r.InputMb = static_cast<double>(set.Bytes) / (1024.0 * 1024.0);

    const std::vector<std::string> plugin = PluginCommand(o, tool, set);
    std::vector<double> pluginMs, floorMs;
    // one warm-up round each (page cache, the store's first write, Wine's server)
    const int runs = c.Runs > 0 ? c.Runs : o.Runs;
    for (int run = c.Runs > 0 ? 0 : -1; run < runs; ++run) {
        double ms = 0;
        fs::copy_file(fresh, set.PluginFile, fs::copy_options::overwrite_existing);
        const int status = Spawn(plugin, root / "plugin.log", ms);
        if (status != 0) {
            std::printf("%s: the plug-in ended with %d:\n%s\n", c.Name, status, ReadText(root / "plugin.log").c_str());
            return false;
        }
        if (run >= 0) pluginMs.push_back(ms);
        fs::copy_file(fresh, set.PluginFile, fs::copy_options::overwrite_existing);
        if (Spawn(FloorCommand(o, tool, set), root / "floor.log", ms) != 0) {
            std::printf("%s: the floor program failed:\n%s\n", c.Name, ReadText(root / "floor.log").c_str());
            return false;
        }
        if (run >= 0) floorMs.push_back(ms);
    }
    r.Plugin = Median(pluginMs);
    r.Floor = Median(floorMs);
    if (o.Wine.empty()) r.PeakMb = PeakMemory(plugin, set, fresh);
    return true;
}

fs::path SelfDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

bool ParseOptions(int argc, char** argv, TOptions& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--full") {
            o.Full = true;
            o.Runs = 11;
        } else if (a == "--million") {
            o.Million = true;
        } else if (a == "--runs" && i + 1 < argc) {
            o.Runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--keep" && i + 1 < argc) {
            o.Keep = fs::absolute(argv[++i]);
        } else if (a == "--wine" && i + 1 < argc) {
            o.Wine = fs::absolute(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: bench_process [--full] [--million] [--runs N] [--keep DIR] [--wine WIN32_BUILD_DIR]\n");
            return false;
        }
    }
    return true;
}

TTool FindTool(const TOptions& o) {
    TTool t;
    if (o.Wine.empty()) {
        t.Sorvane = (SelfDir().parent_path() / "src/platform/posix/sorvane").string();
        t.Floor = (SelfDir() / "sorvane_floor").string();
    } else {
        t.Prefix = {"wine"};
        t.Sorvane = Seen(o, o.Wine / "src/platform/win32/sorvane.exe");
        t.Floor = Seen(o, o.Wine / "bench/sorvane_floor.exe");
        setenv("WINEDEBUG", "-all", 0);
        setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 0);
    }
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    TOptions o;
    if (!ParseOptions(argc, argv, o)) return 2;
    const TTool tool = FindTool(o);
    const TBankShape big{10, 5000, TBenchEncoding::ShiftJis};
    const TBankShape typical{10, 1350, TBenchEncoding::ShiftJis};
    const TBankShape utf8{10, 5000, TBenchEncoding::Utf8};
    std::vector<TCase> cases = {{"10,000 notes, 50,000 lines", 10000, big}, {"7 notes, 13,500 lines", 7, typical}};
    if (o.Full) {
        cases.insert(cases.begin() + 1, TCase{"100,000 notes, 50,000 lines", 100000, big});
        cases.push_back({"10,000 notes, 50,000 lines UTF-8", 10000, utf8});
    }
    if (o.Million) cases.push_back({"1,000,000 notes, 50,000 lines", 1000000, big, 1});

    std::random_device rd;
    const fs::path root =
        o.Keep.empty() ? fs::temp_directory_path() / ("sorvane-bench-" + std::to_string(rd())) : o.Keep;
    std::printf("whole process (%s), median of %d runs; compare within this run\n",
                o.Wine.empty() ? "native" : "Windows build under Wine", o.Runs);
    std::printf("%-34s %9s %10s %10s %7s %9s %9s\n", "case", "input MB", "plugin ms", "floor ms", "ratio",
                "peak MB", "goal MB");
    bool ok = true;
    double tenThousand = 0;
    for (std::size_t i = 0; i < cases.size() && ok; ++i) {
        TCaseResult r;
        ok = RunCase(o, tool, cases[i], root / ("case" + std::to_string(i)), r);
        if (!ok) break;
        if (cases[i].Notes == 10000 && cases[i].Bank.Encoding == TBenchEncoding::ShiftJis) tenThousand = r.Plugin;
        std::printf("%-34s %9.2f %10.1f %10.1f %7.2f", cases[i].Name, r.InputMb, r.Plugin, r.Floor, r.Plugin / r.Floor);
        if (r.PeakMb >= 0) std::printf(" %9.1f %9.1f", r.PeakMb, 3 * r.InputMb + 8);
        if (cases[i].Notes == 100000 && tenThousand > 0) std::printf("   %.2f x the 10,000-note run", r.Plugin / tenThousand);
        std::printf("\n");
    }
    if (o.Keep.empty()) {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    return ok ? 0 : 1;
}
