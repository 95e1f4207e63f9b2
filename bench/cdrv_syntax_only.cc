// What cdrv gains by running the compiler with -fsyntax-only in place of
// "-S -o /dev/null": both write the same aux-info listing, but the latter
// also generates code only to throw it away. The source is a generated C
// file of about 1.5 MB with old-style and prototype definitions.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cdrv/driver.h"
#include "support/subprocess.h"

namespace {

// A directory holding big.c, made once for all the benchmarks and removed
// at exit.
const std::string& source_dir() {
    static const std::string dir = [] {
        static char pattern[] = "/tmp/cdrv_bench.XXXXXX";
        if (!mkdtemp(pattern)) abort();
        atexit([] { std::filesystem::remove_all(pattern); });
        std::ofstream out(std::string(pattern) + "/big.c");
        for (int i = 0; i < 6000; i++) {
            out << "static int table" << i << "[8] = { 1, 2, 3, 4, 5, 6, 7, " << i << " };\n"
                << "int\nold" << i << "(a, b, s)\n    int a, b;\n    char *s;\n{\n"
                << "    int i, sum = 0;\n    for (i = 0; i < a; i++)\n"
                << "        sum += table" << i << "[i & 7] * b + s[i % 4];\n"
                << "    return sum;\n}\n"
                << "double proto" << i << "(double x, int n)\n{\n"
                << "    while (n-- > 0) x = x * 0.5 + old" << i << "(n, 3, \"abcd\");\n"
                << "    return x;\n}\n";
        }
        if (!out.good()) abort();
        return std::string(pattern);
    }();
    return dir;
}

void run_compiler(benchmark::State& state, const std::vector<std::string>& arguments) {
    std::string listing = source_dir() + "/big.cX";
    std::vector<std::string> words = {real_compiler_name(), "-w", "-aux-info", listing};
    words.insert(words.end(), arguments.begin(), arguments.end());
    words.push_back(source_dir() + "/big.c");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        const char* format;
        const char* argument;
        int child = spawn_child(argv[0], argv.data(), &format, &argument);
        int status = -1;
        if (child < 0 || wait_child(child, &status) < 0 || status != 0) {
            state.SkipWithError("the compiler failed");
            break;
        }
    }
}

void code_thrown_away(benchmark::State& state) {
    run_compiler(state, {"-S", "-o", "/dev/null"});
}

void syntax_only(benchmark::State& state) {
    run_compiler(state, compiler_arguments({"-S", "-o", "/dev/null"}));
}

// cdrv's whole run: the compiler with -fsyntax-only, then the mending of
// its listing, which reads and cleans big.c.
void cdrv_run(benchmark::State& state) {
    std::string listing = source_dir() + "/big.cX";
    std::string source = source_dir() + "/big.c";
    std::vector<std::string> words = {"cdrv", "-w", "-aux-info", listing,
                                      "-S",   "-o", "/dev/null", source};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    for (auto _ : state) {
        if (run_driver(static_cast<int>(argv.size()), argv.data()) != 0) {
            state.SkipWithError("cdrv failed");
            break;
        }
    }
}

}  // namespace

BENCHMARK(code_thrown_away)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(syntax_only)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(cdrv_run)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
