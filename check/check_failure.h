// The check's own failures: a compile of the check (or of a probe) that
// ended for a reason other than the diagnostics of its text, such as a full
// disk, a copy that could not be written or a wait that failed. The check
// then knows nothing of the text, so the run writes no file.
#pragma once

#include <string>
#include <string_view>

// The line to quote when a compile that exited with exit_code (not 0, not
// after a signal) and wrote messages failed for a reason other than its
// text's diagnostics: the compiler's first line that names a failure of the
// system (no space, I/O, memory), else its first line when no error names a
// line of a file, else empty (the diagnostics say why). A compile that said
// nothing gives "it exited with status N and said nothing".
std::string compiler_failure(int exit_code, std::string_view messages);

// Reports "the compiler failed while checking `FILE': REASON" and marks the
// check as failed.
void report_compiler_failure(const char* path, const std::string& reason);

// Marks the check as failed; the failure is reported already.
void mark_check_failed();

// True once a failure of the check was reported: no file may be written.
bool check_has_failed();
