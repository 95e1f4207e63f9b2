#include "check/probe_compile.h"

#include <cerrno>

#include "check/check_failure.h"
#include "check/temporary_source.h"
#include "listing/compile.h"
#include "support/diagnostics.h"
#include "support/paths.h"
#include "support/work_place.h"

namespace {

// A probe compile started and not yet read: its copy and its driver.
struct StartedProbe {
    std::string source;  // empty: not started, after an error
    CapturingChild child;
};

StartedProbe start_probe(const CompileCommand& compile, const char* path, std::string_view text,
                         const std::vector<std::string>& flags) {
    StartedProbe probe;
    probe.source = write_temporary_source(path, text, "probe");
    if (probe.source.empty()) {
        error("can't make a temporary copy of `%s' to check: %s\n", shorten_name(path),
              error_text(errno));
        return probe;
    }
    CompileCommand command = compile;
    add_copy_include_options(command.words, path, probe.source);
    probe.child = start_syntax_check(command, flags, probe.source.c_str());
    return probe;
}

// The run of a probe of path as its callers take it: one that could not be
// run or read, or whose compile failed for a reason other than its text's
// diagnostics, is reported as a failure of the check and gives no messages.
CapturedRun judged(const CapturedRun& run, const char* path) {
    std::string reason = run.failure;
    if (reason.empty() && run.signal)
        reason = "it got fatal signal " + std::to_string(run.signal);
    // The driver reports a compiler killed by signal N as status 128 + N.
    if (reason.empty() && run.exit_code > 128)
        reason = "it got fatal signal " + std::to_string(run.exit_code - 128);
    if (reason.empty() && run.exit_code > 0) reason = compiler_failure(run.exit_code, run.errors);
    if (reason.empty()) return run;
    report_compiler_failure(path, reason);
    CapturedRun failed;
    failed.failure = reason;
    return failed;
}

CapturedRun finish_probe(StartedProbe& probe, const char* path) {
    if (probe.source.empty()) {
        mark_check_failed();
        return {};
    }
    CapturedRun run = finish_capturing_errors(probe.child);
    remove_temporary(probe.source);
    return judged(run, path);
}

}  // namespace

CapturedRun probe_compile(const CompileCommand& compile, const char* path, std::string_view text,
                          const std::vector<std::string>& flags) {
    StartedProbe probe = start_probe(compile, path, text, flags);
    return finish_probe(probe, path);
}

std::vector<CapturedRun> probe_compiles(const std::vector<ProbeRequest>& requests, int jobs,
                                        const std::function<void(size_t)>& reading) {
    std::vector<CapturedRun> runs(requests.size());
    std::vector<StartedProbe> started(requests.size());
    size_t next = 0;
    for (size_t i = 0; i < requests.size(); i++) {
        // Read in order: at most jobs are started and not yet read.
        for (; next < requests.size() && (next <= i || next < i + jobs); next++)
            started[next] = start_probe(*requests[next].compile, requests[next].path,
                                        requests[next].text, requests[next].flags);
        reading(i);
        runs[i] = finish_probe(started[i], requests[i].path);
    }
    return runs;
}

CapturedRun probe_source(const CompileCommand& compile, const std::vector<std::string>& flags,
                         const char* path) {
    return judged(run_syntax_check(compile, flags, path), path);
}
