// Running the compiler driver so that it writes a source file's aux-info
// listing.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include "support/captured_run.h"

// How the driver is run: its name and the option words it keeps; the
// listing and source names are added for each file.
struct CompileCommand {
    std::vector<std::string> words;
    // The absolute directory the driver runs in (a compilation database
    // entry's); empty: the current directory.
    std::string directory;
};

// A compilation database's command for each input file that has one, by
// the file's absolute name.
using OwnCommands = std::unordered_map<std::string, CompileCommand>;

// The command that compiles the file at path (an absolute name): its own,
// when own holds one; otherwise common.
const CompileCommand& command_for(const char* path, const CompileCommand& common,
                                  const OwnCommands* own);

// The command for compiler_name and the words of the -c options text, split
// as the shell splits words (quotes and backslashes; nothing is expanded or
// run), leaving out the words that would change what the driver produces.
// Ends the program with status 33 when a quotation is not closed.
CompileCommand build_compile_command(const char* compiler_name, const char* options);

// Starts the driver of command on source, syntax only (with the further
// options extra), in the command's directory and by a listing's rules (see
// driver_rules_variable), keeping what it writes to standard error: for the
// questions about the code that read its diagnostics.
CapturingChild start_syntax_check(const CompileCommand& command,
                                  const std::vector<std::string>& extra, const char* source);

// start_syntax_check, waited for.
CapturedRun run_syntax_check(const CompileCommand& command, const std::vector<std::string>& extra,
                             const char* source);

// The name of the listing of source (an absolute name): the name with
// aux_suffix appended, beside the source unless its directory cannot be
// written (see support/work_place.h).
std::string listing_name(const char* source);

// The driver's whole argument vector for one source, as the driver is given
// it: the command's words, "-aux-info", the listing name, "-S", "-o",
// "/dev/null", the source name.
std::vector<std::string> compile_arguments(const CompileCommand& command, const char* source);

// The environment variable that names the file in which the driver keeps,
// for the rest of the run, which options make its compiler accept old code;
// the first driver writes it, in a private directory the run removes at
// the end.
inline constexpr char driver_probe_variable[] = "CDRV_PROBE_FILE";

// The environment variable that says which rules the driver compiles by:
// "listing" (old code accepted, as for a listing) or "command" (the
// command's own); unset, a compile that writes a listing takes the first.
inline constexpr char driver_rules_variable[] = "CDRV_RULES";

// Makes the private directory of the file driver_probe_variable names for
// the drivers of this run, both registered for removal, and sets the
// variable; without it each driver finds the answer for itself.
void share_driver_probe();

// The standard a listing of a compile with words (a driver's arguments) is
// made under: null when the words' own last -std= or -ansi names one older
// than C23, which the listing keeps; otherwise "-std=gnu17", the newest in
// which "()" still declares a function without saying its parameters.
const char* listing_standard(const std::vector<std::string>& words);

// True when word chooses the language standard: -std=..., --std=..., -ansi.
bool is_standard_option(const std::string& word);

// One run of the driver that makes a listing, from its start to the report
// of how it ended.
struct ListingCompile {
    std::string listing;  // the absolute name of the listing, made fresh for the driver
    std::string source;  // the source name the driver is given
    std::string shown;   // the source name the "compiling" line shows
    std::string driver;  // the driver's name, for the messages
    int pid = -1;        // the running driver; -1 when it did not start
    bool captured = false;  // its output goes to the files below, to be shown later
    int output_fd = -1;     // its captured standard output, or -1
    int error_fd = -1;      // its captured standard error, or -1
    // Why it did not start: the errno, and the message's format and argument.
    int start_error = 0;
    const char* error_format = nullptr;
    bool listing_made = false;  // this run made the listing (empty) for the driver
    // The source's size and time when the driver started: a source changed
    // before the listing is read does not match it.
    bool source_known = false;
    off_t source_size = 0;
    struct timespec source_time = {};
    // The listing as made empty for the driver: had it not been written, it
    // would still be this file.
    dev_t placeholder_device = 0;
    ino_t placeholder_inode = 0;
    struct timespec placeholder_time = {};
    std::string error_argument;
    bool ended = false;
    int status = 0;  // once ended, in the encoding of support/subprocess.h
    int wait_error = 0;  // errno of a failed wait for it, or 0
};

// The name whose temporary files (".NAME.mark.PID.tmp-XXXXXX") mark a listing
// as in the making by the run of that process id: the run makes one with the
// listing and removes it as it does its temporary files, when it ends. A
// later run that finds the mark of a run that is gone knows the listing for
// what a killed run left (the driver's own files for the listing, named
// after the listing itself, are another matter).
std::string listing_mark_name(const char* listing);

// Starts the driver on one source file (an absolute name) so that it writes
// the file's listing, without waiting for it and without a message. The
// listing is first made afresh and empty (a regular file left there is
// removed first), so that the driver never writes through a name this run
// did not make; it is registered as a temporary file until it is read. With
// capture set, its output is kept to be shown by finish_listing_compile.
// A failure to start is kept in the result and reported there too.
ListingCompile start_listing_compile(const CompileCommand& command, const char* source_name,
                                     bool capture);

// Reports an ended (or never started) run of the driver in its place among
// the messages: for a captured run the "compiling" line and then the
// driver's output. True when the driver exited with status 0 and wrote the
// listing of the source as it still is; otherwise false, after saying why
// and removing the listing.
bool finish_listing_compile(ListingCompile& compile);

// Runs the driver on one source file (an absolute name) so that it writes
// the file's listing, and waits for it. True when the driver exited with
// status 0; otherwise false, after saying why.
bool make_aux_info(const CompileCommand& command, const char* source_name);
