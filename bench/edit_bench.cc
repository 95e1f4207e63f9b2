// Editing one generated old-style C file: reading, cleaning, the warning
// scan, the walk over the records, the save copy and the rewrite. Ten lines
// per definition, so 200,000 lines hold 20,000 definitions.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "ansify/ansify_program.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "run/edit_file.h"
#include "run/process_files.h"
#include "support/diagnostics.h"
#include "support/paths.h"

namespace fs = std::filesystem;

// Writes a file of the given number of lines and files its definitions;
// returns its file_table entry.
static Declarations declarations;

static NameEntry* generate(const std::string& dir, long lines) {
    std::string path = dir + "/gen" + std::to_string(lines) + ".c";
    std::string text;
    SourceFile* file = find_source_file(declarations, path.c_str(), true);
    for (long line = 1; line + 9 <= lines; line += 10) {
        std::string name = "f";
        name += std::to_string(line);
        text += "int " + name + "(a, b)\n";
        text += "int a;\n";
        text += "char *b; /* the (name) */\n";
        text += "{\n";
        text += "    if (a > 0) return g(a, \"x(\", 'y');\n";
        text += "    while (b && *b) b++;\n";
        text += "    return a + (b != 0);\n";
        text += "}\n";
        text += "#define M_" + name + "(x) ((x) + 1)\n";
        text += "\n";
        DeclRecord* r = new DeclRecord{};
        r->file = file;
        r->func = lookup_or_add(declarations.functions, name.c_str());
        r->line = static_cast<int32_t>(line + 1);
        r->text = strdup(("extern int " + name + " (int a, char *b);").c_str());
        r->is_definition = true;
        file_decl(r);
    }
    std::ofstream(path, std::ios::binary) << text;
    // Line order, as the driver leaves the lists.
    reverse_file_records(file->entry);
    return file->entry;
}

static void BM_EditSourceFile(benchmark::State& state) {
    std::string dir = (fs::temp_directory_path() / "edit_bench.XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("cannot make a temporary directory");
        return;
    }
    open_diagnostics("ansify");
    set_working_directory(strdup(dir.c_str()));
    EditSettings settings{false, true, {working_directory()}, {}};
    AnsifyProgram ansify;
    NameEntry* entry = generate(dir, state.range(0));

    // The converting-file line would flood the report.
    int saved_stderr = dup(2);
    int null = open("/dev/null", O_WRONLY);
    if (saved_stderr < 0 || null < 0 || dup2(null, 2) < 0) {
        state.SkipWithError("cannot silence the diagnostics");
        return;
    }
    for (auto _ : state) edit_source_file(entry->file, settings, ansify);
    if (dup2(saved_stderr, 2) < 0 || close(saved_stderr) != 0 || close(null) != 0) abort();

    state.SetComplexityN(state.range(0));
    state.counters["bytes"] = static_cast<double>(fs::file_size(entry->key));
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}
BENCHMARK(BM_EditSourceFile)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(400000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
