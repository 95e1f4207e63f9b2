// The cost of ansify's own work against the compile it builds on, on one
// generated old-style file of N definitions (about 300 bytes each) with a
// header of their declarations:
//   - BM_BareCompile: gcc -fsyntax-only -aux-info on the file, the compile
//     every run needs and the yardstick of the others;
//   - BM_ConversionAlone: ansify -n -k --no-verify with the listing made
//     beforehand: reading the listing, linking and converting, no compile;
//     its per-function time shows whether the cost is linear in N;
//   - BM_CheckedRun and BM_UncheckedRun: ansify -N from the ready listing
//     with and without the compiler's check, the files restored between
//     iterations; the check's overhead is their difference, set against
//     BM_BareCompile by bench/run.
// Each iteration's time is the processor time (user and system) of the
// processes it ran, as the machine is shared. The programs are taken from the directory of this benchmark (build/bin),
// cdrv's library from build/lib/cdrv-lib, as bench/run does.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/subprocess.h"

namespace fs = std::filesystem;

namespace {

// The parameter shapes of the definitions, in turn: only types an
// old-style definition keeps as they are (no char, short or float).
const char* const shapes[][3] = {
    {"int a", "long b", "char *s"},
    {"double x", "unsigned int n", nullptr},
    {"int *p", "unsigned long count", "const char *name"},
    {"struct node *list", "int depth", nullptr},
};

// The old-style source and the header of n definitions.
std::pair<std::string, std::string> generated_texts(int n) {
    std::ostringstream source, header;
    header << "struct node { struct node *next; int value; };\n";
    source << "#include \"gen.h\"\n\n";
    for (int i = 0; i < n; i++) {
        const char* const* shape = shapes[i % 4];
        std::string name = "f";
        name += std::to_string(i);
        header << "extern int " << name << "();\n";
        source << "int\n" << name << "(";
        std::string declarations;
        for (int k = 0; k < 3 && shape[k]; k++) {
            std::string parameter = shape[k];
            size_t at = parameter.find_last_of(" *") + 1;
            source << (k ? ", " : "") << parameter.substr(at);
            declarations += "    " + parameter + ";\n";
        }
        source << ")\n" << declarations << "{\n    int depth_ = " << i % 7 << ";\n"
               << "    if (depth_ > 3)\n        return depth_ + 1;\n"
               << "    /* the (next) one */\n    return depth_ * 2;\n}\n\n";
    }
    return {source.str(), header.str()};
}

// The directory of this program, where the programs it runs lie.
std::string bin_directory() {
    return fs::read_symlink("/proc/self/exe").parent_path().string();
}

// Puts the programs and cdrv's library where the runs find them.
void set_environment() {
    static bool done = false;
    if (done) return;
    done = true;
    std::string bin = bin_directory();
    setenv("PATH", (bin + ":" + getenv("PATH")).c_str(), 1);
    std::string lib = fs::path(bin).parent_path().string() + "/lib/cdrv-lib/";
    if (!getenv("CDRV_EXEC_PREFIX") && fs::is_directory(lib))
        setenv("CDRV_EXEC_PREFIX", lib.c_str(), 1);
}

// Runs words in directory with its output thrown away; true when it exits
// with 0.
bool run(const std::string& directory, std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int null = open("/dev/null", O_WRONLY);
    ChildSetup setup{directory.c_str(), null, null};
    const char* format;
    const char* argument;
    int child = start_child(argv[0], argv.data(), setup, &format, &argument);
    int status = -1;
    bool ok = child >= 0 && wait_started_child(child, &status) == child && status == 0;
    if (null >= 0 && close(null) != 0) ok = false;
    return ok;
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.good()) abort();
}

// A project of n definitions with its listing made: the directory, kept
// until the process ends.
struct Project {
    std::string directory;
    std::string source, header;  // the texts, restored between runs
};

const Project& project(int n) {
    static std::map<int, Project> made;
    auto found = made.find(n);
    if (found != made.end()) return found->second;
    set_environment();
    static char pattern[] = "/tmp/conversion_bench.XXXXXX";
    static const std::string root = [] {
        if (!mkdtemp(pattern)) abort();
        atexit([] { fs::remove_all(pattern); });
        return std::string(pattern);
    }();
    Project p;
    p.directory = root + "/" + std::to_string(n);
    fs::create_directory(p.directory);
    std::tie(p.source, p.header) = generated_texts(n);
    write_text(p.directory + "/gen.c", p.source);
    write_text(p.directory + "/gen.h", p.header);
    if (!run(p.directory, {"ansify", "-q", "-n", "-k", "gen.c"})) abort();
    return made[n] = p;
}

// Puts the old texts back, older than the listing so that it is reused.
void restore(const Project& p) {
    write_text(p.directory + "/gen.c", p.source);
    write_text(p.directory + "/gen.h", p.header);
    struct timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
    times[0].tv_sec = times[1].tv_sec = time(nullptr) + 3600;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    if (utimensat(AT_FDCWD, (p.directory + "/gen.cX").c_str(), times, 0) != 0) abort();
}

// The processor time of the children that have ended, in seconds.
double children_seconds() {
    struct rusage usage;
    if (getrusage(RUSAGE_CHILDREN, &usage) != 0) abort();
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Times words in the project of state.range(0) definitions; restoring
// the files first when the run changes them.
void time_runs(benchmark::State& state, const std::vector<std::string>& words, bool changes) {
    const Project& p = project(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (changes) restore(p);
        double before = children_seconds();
        if (!run(p.directory, words)) {
            state.SkipWithError("the run failed");
            break;
        }
        state.SetIterationTime(children_seconds() - before);
    }
    state.SetComplexityN(state.range(0));
    // The time of one definition: the run's time divided by N.
    state.counters["per_function"] = benchmark::Counter(
        static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BareCompile(benchmark::State& state) {
    time_runs(state, {"gcc", "-w", "-fsyntax-only", "-aux-info", "bare.cX", "gen.c"}, false);
}

void BM_ConversionAlone(benchmark::State& state) {
    // -k: the listing stays for the next iteration, which reads it again.
    time_runs(state, {"ansify", "-q", "-n", "-k", "--no-verify", "gen.c"}, false);
}

void BM_UncheckedRun(benchmark::State& state) {
    time_runs(state, {"ansify", "-q", "-N", "-k", "--no-verify", "gen.c"}, true);
}

void BM_CheckedRun(benchmark::State& state) {
    time_runs(state, {"ansify", "-q", "-N", "-k", "gen.c"}, true);
}

}  // namespace

BENCHMARK(BM_BareCompile)->Arg(5000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConversionAlone)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_UncheckedRun)->Arg(5000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckedRun)->Arg(5000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
