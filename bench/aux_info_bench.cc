// Loading one large listing: 2,000 files, 200,000 function names, and as many
// declaration lines as the argument says, through the freshness and load
// passes of read_aux_info. Each run fills tables of its own from files of its
// own (a fresh directory) and runs once.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ansify/ansify_program.h"
#include "knrify/knrify_program.h"
#include "listing/aux_info.h"
#include "listing/compile.h"
#include "listing/records.h"
#include "support/diagnostics.h"
#include "support/memory.h"
#include "support/paths.h"

namespace {

namespace fs = std::filesystem;

const int file_count = 2000;
const int function_count = 200000;

// Gives the file the same access and modification time, in whole seconds; any failure ends the
// process, since a wrong time would change what the freshness pass decides.
void set_time(const std::string& path, time_t mtime) {
    struct timeval times[2] = {{mtime, 0}, {mtime, 0}};
    if (utimes(path.c_str(), times) != 0) {
        perror(path.c_str());
        exit(1);
    }
}

// Writes the headers, the source and its listing (newer than both) in a
// fresh directory; returns the source's name.
std::string write_listing(long lines) {
    // mkdtemp replaces the trailing XXXXXX inside the string's own buffer, so pattern becomes the
    // new directory's name.
    std::string pattern = (fs::temp_directory_path() / "aux_info_bench.XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        perror("mkdtemp");
        exit(1);
    }
    std::string dir = pattern;
    for (int f = 0; f < file_count; f++) {
        std::string header = dir + "/inc/h" + std::to_string(f) + ".h";
        fs::create_directories(fs::path(header).parent_path());
        std::ofstream{header};
        set_time(header, 1000000000);
    }
    std::string source = dir + "/main.c";
    std::ofstream{source};
    set_time(source, 1000000000);

    std::ofstream out(source + "X", std::ios::binary);
    out << "/* compiled from: " << dir << " */\n";
    // Each file gets an equal share and the last file takes the remainder: 100000 lines give 50
    // per file, and file 1999 gets 100000 minus the 99950 already written.
    long per_file = lines / file_count;
    long written = 0;
    for (int f = 0; f < file_count; f++) {
        long count = f == file_count - 1 ? lines - written : per_file;
        for (long i = 0; i < count; i++, written++) {
            // Scatters the names over the 200,000: written 3 gives fn23757. With 1,000,000 lines,
            // names repeat once written passes function_count.
            std::string name = "fn" + std::to_string(written * 7919 % function_count);
            long line = 3 * i + 1;
            out << "/* inc/h" << f << ".h:" << line << ':';
            // Cycles through four declaration shapes, one after another, as written counts up.
            switch (written % 4) {
                case 0:
                    out << "NC */ extern int " << name << " (int, struct _iobuf *);\n";
                    break;
                case 1:
                    out << "NF */ extern int " << name << " (int a, char *b); /* (a, b) int a; "
                        << "char *b; */\n";
                    break;
                case 2:
                    out << "OC */ static long " << name << " (/* ??? */);\n";
                    break;
                default:
                    out << "NF */ extern int (*" << name
                        << " (int a)) (double); /* (a) int a; */\n";
                    break;
            }
        }
    }
    out.close();
    // Set 100 seconds after the headers and the source, so the listing reads as newer than every
    // file it names.
    set_time(source + "X", 1000000100);
    // The listing's "inc/hN.h" paths are relative, so the working directory must be the fresh
    // directory.
    set_working_directory(dup_string(dir.c_str()));
    return source;
}

long peak_rss_kib() {
    struct rusage usage;
    if (getrusage(RUSAGE_SELF, &usage) != 0) return -1;
    return usage.ru_maxrss;
}

void load_listing(benchmark::State& state, const Program& program) {
    open_diagnostics("bench");
    auto declarations = std::make_unique<Declarations>();
    // The only place the two programs differ here: the tail filler that each record gets.
    declarations->fill_tail = program.fill_record_tail;
    CompileCommand compile = build_compile_command("cdrv", "");
    std::string source = write_listing(state.range(0));
    // With Iterations(1) the listing is loaded once, into empty tables; a second pass would add to
    // the same declarations.
    for (auto _ : state) read_aux_info(*declarations, source.c_str(), &compile, true);
    state.SetItemsProcessed(state.range(0));
    state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024;
    // The source's parent is the directory that write_listing made.
    fs::remove_all(fs::path(source).parent_path());
}

void BM_LoadListingAnsify(benchmark::State& state) {
    load_listing(state, AnsifyProgram());
}
void BM_LoadListingKnrify(benchmark::State& state) {
    load_listing(state, KnrifyProgram());
}

BENCHMARK(BM_LoadListingAnsify)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadListingKnrify)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
