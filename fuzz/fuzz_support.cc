#include "fuzz/fuzz_support.h"

#include <dirent.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string format_message(const char* format, va_list arguments) {
    char text[1024];
    vsnprintf(text, sizeof text, format, arguments);
    return text;
}

}  // namespace

// The programs keep what they read from the listings until the process ends,
// on purpose; in a process that runs them again and again that is no leak.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

// The link replaces every call of fatal and fatal_at in the code under test
// with these (-Wl,--wrap). libFuzzer takes any exit during an input for a
// crash, and a child process per input would hide the coverage of the code
// that ran in it; an exception unwinds back to the harness instead, which
// then checks that nothing was touched. The message is still printed.
extern "C" [[noreturn]] void __wrap__Z5fatalPKcz(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string message = format_message(format, arguments);
    va_end(arguments);
    fputs(message.c_str(), stderr);
    throw FatalExit{message};
}

extern "C" [[noreturn]] void __wrap__Z8fatal_atPKciS0_z(const char* file, int line,
                                                        const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string message = std::string(file) + ":" + std::to_string(line) + ": " +
                          format_message(format, arguments);
    va_end(arguments);
    fputs(message.c_str(), stderr);
    throw FatalExit{message};
}

namespace {

std::string scratch_directory;

// Removes the scratch directory when the fuzzer ends normally; after a crash
// it stays for inspection.
void remove_scratch_directory() {
    clear_directory();
    rmdir(scratch_directory.c_str());
}

}  // namespace

std::string enter_scratch_directory() {
    const char* base = getenv("TMPDIR");
    scratch_directory = std::string(base && *base ? base : "/tmp") + "/ansify-fuzz.XXXXXX";
    if (!mkdtemp(scratch_directory.data()) || chdir(scratch_directory.c_str()) != 0) {
        perror("cannot make the fuzz directory");
        exit(1);
    }
    atexit(remove_scratch_directory);
    return scratch_directory;
}

void write_file(const char* name, std::string_view text) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    check(out.good(), "cannot write a file of the fuzz directory");
}

std::optional<std::string> read_file(const char* name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> directory_entries() {
    std::vector<std::string> names;
    DIR* dir = opendir(".");
    check(dir != nullptr, "cannot read the fuzz directory");
    while (const dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    return names;
}

void clear_directory() {
    for (const std::string& name : directory_entries())
        check(unlink(name.c_str()) == 0, "cannot clear the fuzz directory");
}

void check(bool condition, const char* what) {
    if (condition) return;
    // Through the sanitizers' report channel, which stays open when the fuzzer
    // is told to close standard error (-close_fd_mask=2).
    std::string summary = std::string("fuzz invariant broken: ") + what;
    __sanitizer_report_error_summary(summary.c_str());
    abort();
}
