/*
 * Runs a child program with its standard output sent to /dev/null and its standard error written
 * to an anonymous temporary file, then waits for it and reads that file back.
 * start_capturing_errors opens both files and starts the child without waiting.
 * finish_capturing_errors waits, reads the messages, closes the file and resets the
 * CapturingChild, so it is called once after each start. A failure at any step becomes text in the
 * failure field rather than stopping the program.
 */
#include "support/captured_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "support/diagnostics.h"
#include "support/file_io.h"
#include "support/stall_watch.h"
#include "support/subprocess.h"
#include "support/temporary_files.h"

CapturingChild start_capturing_errors(const std::vector<std::string>& arguments,
                                      const char* directory, const char* environment_entry) {
    CapturingChild child;
    // With no arguments nothing is opened; the child keeps pid -1 and an empty failure.
    if (arguments.empty()) return child;
    child.errors_fd = open_anonymous_temporary();
    if (child.errors_fd < 0)
        child.failure = std::string("can't make a temporary file for the compiler's messages: ") +
                        error_text(errno);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Only the first failure is kept, so a temporary-file error wins over a /dev/null error.
    if (null < 0 && child.failure.empty())
        child.failure = std::string("can't open `/dev/null': ") + error_text(errno);
    if (child.errors_fd >= 0 && null >= 0) {
        std::vector<char*> argv;
        // The argv pointers point into arguments, which must stay alive until start_child returns.
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ChildSetup setup;
        setup.directory = directory;
        setup.output_fd = null;
        setup.error_fd = child.errors_fd;
        setup.environment_entry = environment_entry;
        const char* error_format = nullptr;
        const char* error_argument = nullptr;
        child.pid = start_child(argv[0], argv.data(), setup, &error_format, &error_argument);
        if (child.pid < 0) {
            // errno is saved first, since snprintf may change it.
            int failure = errno;
            char text[4096];
            snprintf(text, sizeof text, error_format, error_argument);
            child.failure = std::string(text) + ": " + error_text(failure);
        }
    }
    // The parent's /dev/null descriptor is closed whether or not the start worked; the errors file
    // stays open for finish_capturing_errors.
    if (null >= 0) close(null);
    return child;
}

CapturedRun finish_capturing_errors(CapturingChild& child) {
    CapturedRun run;
    run.failure = child.failure;
    if (child.pid >= 0) {
        run.started = true;
        int status = 0;
        bool ended = wait_started_child(child.pid, &status) == child.pid;
        if (!ended) run.failure = std::string("wait: ") + error_text(errno);
        if (ended && child_stalled(child.pid))
            run.failure = "it made no progress for " + std::to_string(stall_bound()) +
                          " s (does it read a FIFO?); it was ended";
        // The status holds the exit code in bits 0-7, a signal's number above.
        if (ended && (status >> 8) == 0) run.exit_code = status & 0xFF;
        if (ended) run.signal = status >> 8;
        // Reading starts from offset 0, wherever the child's writes left the position; a failed
        // read discards the exit code.
        if (lseek(child.errors_fd, 0, SEEK_SET) != 0 ||
            read_to_end(child.errors_fd, &run.errors) != 0) {
            run.exit_code = -1;
            if (run.failure.empty())
                run.failure = std::string("can't read the compiler's messages: ") +
                              error_text(errno);
        }
    }
    if (child.errors_fd >= 0) close(child.errors_fd);
    // After the reset, a second call reports nothing started and closes nothing twice.
    child = CapturingChild();
    return run;
}

CapturedRun run_capturing_errors(const std::vector<std::string>& arguments,
                                 const char* directory) {
    CapturingChild child = start_capturing_errors(arguments, directory);
    return finish_capturing_errors(child);
}
