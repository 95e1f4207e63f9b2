// Fuzzes whole runs of ansify and knrify on a source and its listing. The
// input is an options byte, the source text, a NUL byte, and the listing of
// the source; a listing whose header reads "/* compiled from: . */" names
// the source as "f.c". The options byte chooses:
//   bit 0: knrify (else ansify)     bit 1: -n
//   bit 2: ansify -g, knrify -i "\t" bit 3: ansify -l
//   bit 4: -q                       bit 5: --listing-types
// Each run must keep every original byte: when f.c changed, its save copy
// f.sav holds the old text; after -n or a fatal error f.c is unchanged and
// has no save copy; no temporary file is left behind.
#include <getopt.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ansify/ansify_program.h"
#include "fuzz/fuzz_support.h"
#include "knrify/knrify_program.h"
#include "run/program.h"
#include "support/temporary_files.h"

namespace {

std::string scratch;  // the working directory, the only listed directory

// The command line for the options byte. The driver does not exist, so a
// listing the run finds stale is not made anew; there is no library listing
// in the -B directory; and rewritten texts are not compiled for checking.
std::vector<std::string> command_line(uint8_t flags) {
    bool knrify = flags & 1;
    std::vector<std::string> words = {knrify ? "knrify" : "ansify", "-p", "/nonexistent/cdrv",
                                      "--no-verify"};
    if (!knrify) words.insert(words.end(), {"-B", scratch});
    if (flags & 2) words.push_back("-n");
    if ((flags & 4) && knrify) words.insert(words.end(), {"-i", "\t"});
    if ((flags & 4) && !knrify) words.push_back("-g");
    if (!knrify && (flags & 8)) words.push_back("-l");
    if (flags & 16) words.push_back("-q");
    if (flags & 32) words.push_back("--listing-types");
    words.push_back("f.c");
    return words;
}

// Runs the program on f.c; false when it ended with a fatal error.
bool run(uint8_t flags) {
    std::vector<std::string> words = command_line(flags);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    optind = 0;  // getopt starts afresh for each run
    try {
        if (flags & 1) {
            KnrifyProgram program;
            run_program(program, static_cast<int>(words.size()), argv.data());
        } else {
            AnsifyProgram program;
            run_program(program, static_cast<int>(words.size()), argv.data());
        }
    } catch (const FatalExit&) {
        return false;
    }
    return true;
}

// Only the source, its listing and save copies may be left in the directory.
void check_no_strays() {
    for (const std::string& name : directory_entries())
        check(name == "f.c" || name == "f.cX" || name.ends_with(".sav"),
              "a file left behind in the directory");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Before any run asks for the working directory, which is kept from then on.
    scratch = enter_scratch_directory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    uint8_t flags = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    size_t separator = rest.find('\0');
    if (separator == std::string_view::npos) return 0;
    std::string_view source = rest.substr(0, separator);

    clear_directory();
    write_file("f.c", source);
    // Written after the source, so the listing is never older than it.
    write_file("f.cX", rest.substr(separator + 1));
    bool finished = run(flags);
    // The program's exit removes every temporary file its run registered
    // (the mark of a listing it was making among them); run after run in one
    // process, the harness stands in for that exit.
    remove_and_forget_all_temporaries();

    std::optional<std::string> after = read_file("f.c");
    std::optional<std::string> saved = read_file("f.sav");
    check(after.has_value(), "the source is gone");
    if (!finished || (flags & 2)) {
        check(*after == source, "a fatal error or -n changed the source");
        check(!saved, "a fatal error or -n made a save copy");
    }
    if (*after != source) check(saved.has_value(), "a converted source has no save copy");
    if (saved) check(*saved == source, "the save copy is not the original");
    check_no_strays();
    return 0;
}
