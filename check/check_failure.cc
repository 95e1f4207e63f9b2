#include "check/check_failure.h"

#include <cerrno>
#include <cstring>

#include "check/check_diagnostics.h"
#include "support/diagnostics.h"
#include "support/paths.h"
#include "support/text.h"

namespace {

bool failed = false;

// True when line names a failure of the system rather than of the text:
// the system's words for a full disk, an I/O error or a lack of memory or
// of files, or the compiler's own for a lack of memory.
bool names_system_failure(std::string_view line) {
    static const int errors[] = {ENOSPC, EDQUOT, EIO, EROFS, ENOMEM, EMFILE, ENFILE};
    for (int error : errors)
        if (line.find(strerror(error)) != std::string_view::npos) return true;
    return line.find("virtual memory exhausted") != std::string_view::npos ||
           line.find("out of memory") != std::string_view::npos;
}

}  // namespace

std::string compiler_failure(int exit_code, std::string_view messages) {
    std::string first;
    std::string system;
    for_each_line(messages, [&](std::string_view line) {
        if (first.empty() && !line.empty()) first = line;
        if (system.empty() && names_system_failure(line)) system = line;
    });
    if (!system.empty()) return system;
    if (first.empty())
        return "it exited with status " + std::to_string(exit_code) + " and said nothing";
    for (const Diagnostic& d : read_diagnostics(messages))
        if (d.is_error() && d.place.line > 0) return "";
    return first;
}

void report_compiler_failure(const char* path, const std::string& reason) {
    error("the compiler failed while checking `%s': %s\n", shorten_name(path), reason.c_str());
    failed = true;
}

void mark_check_failed() { failed = true; }

bool check_has_failed() { return failed; }
