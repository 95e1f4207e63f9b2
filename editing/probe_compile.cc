/*
 * Writes text to a temporary copy of path, runs the compiler's syntax check with flags on it,
 * deletes the copy and returns what the run captured; when no copy can be made it reports errno
 * and returns an empty CapturedRun.
 */
#include "editing/probe_compile.h"

#include <cerrno>

#include "editing/temporary_source.h"
#include "listing/compile.h"
#include "support/diagnostics.h"
#include "support/paths.h"

CapturedRun probe_compile(const CompileCommand& compile, const char* path, std::string_view text,
                          const std::vector<std::string>& flags) {
    std::string source = write_temporary_source(path, text, "probe");
    if (source.empty()) {
        error("can't make a temporary copy of `%s' to check: %s\n", shorten_name(path),
              error_text(errno));
        return {};
    }
    CapturedRun run = run_syntax_check(compile, flags, source.c_str());
    remove_temporary(source);
    return run;
}
