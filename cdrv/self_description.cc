/*
 * Answers --help and --version for cdrv itself, printing the driver's own text instead of passing
 * the option on to the compiler. describe_self looks through the whole argument vector, so either
 * option anywhere among the arguments is enough, and --help is checked first, so it wins when both
 * are given. The version line is built on each call from whatever real_compiler_name returns at
 * that moment. A failed write or flush of standard output becomes a message and exit status 1.
 */
#include "cdrv/self_description.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "cdrv/driver.h"
#include "run/options.h"
#include "support/diagnostics.h"

namespace {

// The text --help prints: the usage, what cdrv does, its environment and
// its exit status.
const char cdrv_help_text[] =
    "usage: cdrv [ compiler options ] -aux-info <listing> [ compiler options ] <file.c>\n"
    "       cdrv [ compiler options ]\n"
    "       cdrv --help | --version\n"
    "\n"
    "cdrv is the compiler driver that ansify and knrify run to learn the declarations\n"
    "of a source file. It runs the system C compiler with the arguments it is given.\n"
    "When -aux-info asks for a listing, the compiler accepts old code whatever its\n"
    "defaults (its errors about old code become warnings, and a standard older than\n"
    "C23 is chosen), -S -o /dev/null becomes -fsyntax-only, the compiler's messages\n"
    "are shown only when the compile fails, and the listing is rewritten into the\n"
    "form ansify and knrify read. A failed compile leaves no listing behind.\n"
    "Without -aux-info, cdrv only runs the compiler.\n"
    "\n"
    "Environment:\n"
    "  CDRV_CC           the C compiler to run (default: cc, looked up along PATH);\n"
    "                    it must write aux-info listings, as gcc does\n"
    "  CDRV_RULES        `listing': a compile without -aux-info follows a listing's\n"
    "                    rules too; `command': a listing compile keeps the rules\n"
    "                    its arguments give\n"
    "  CDRV_PROBE_FILE   a file in which the drivers of one run of ansify or knrify\n"
    "                    keep which options make the compiler accept old code, so\n"
    "                    that it is asked once (the run sets it)\n"
    "  TMPDIR            where the compiler's messages wait until it ends\n"
    "  CDRV_EXEC_PREFIX  read by ansify, not by cdrv: the directory below which\n"
    "                    ansify finds the library listing dpmix/3.02/SYSCALLS.cX\n"
    "\n"
    "Exit status: the compiler's; 128 plus the signal number when the compiler was\n"
    "killed; 1 when the compiler could not be run or cannot write listings, or the\n"
    "listing could not be mended.\n"
    "\n"
    "The compiler's own help: \"$CDRV_CC --help\". The manual page: cdrv(1).\n";

// The line --version prints: cdrv's version and the compiler it runs now.
std::string cdrv_version_text() {
    return std::string("cdrv ") + version_text + " (runs the C compiler `" + real_compiler_name() +
           "')\n";
}

}  // namespace

std::optional<int> describe_self(const std::vector<std::string>& arguments) {
    // Matches whole arguments only: "--help=all" or "-help" is not taken as a request for help.
    auto given = [&](const char* option) {
        return std::ranges::find(arguments, option) != arguments.end();
    };
    std::string text;
    if (given("--help")) {
        text = cdrv_help_text;
    } else if (given("--version")) {
        text = cdrv_version_text();
    } else {
        // No option of cdrv's was given, so the caller treats every argument as the compiler's.
        return std::nullopt;
    }
    // The flush is needed because fputs may only fill the buffer; an error such as a closed pipe
    // shows up here rather than being lost at exit.
    if (fputs(text.c_str(), stdout) == EOF || fflush(stdout) != 0) {
        // errno is the one set by whichever of fputs or fflush failed.
        error("error writing to standard output: %s\n", error_text(errno));
        return 1;
    }
    return 0;
}
