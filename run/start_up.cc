// The entry of both programs: program name, working directory, options,
// operands, then the processing passes and the exit status.
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "listing/compile.h"
#include "run/process_files.h"
#include "run/program.h"
#include "run/run.h"
#include "support/diagnostics.h"
#include "support/memory.h"
#include "support/paths.h"
#include "support/subprocess.h"
#include "support/text.h"

// Codes of the long options that have no letter.
enum LongOnly {
    help_code = long_option_base,
    listing_types_code,
    diff_code,
    no_verify_code,
    compile_commands_code,
    std_code,
    check_code,
    no_wait_code,
};

const char common_short_options[] = "c:d:j:knNp:qvVx:";

const struct option common_long_options[] = {
    {"version", no_argument, nullptr, 'V'},
    {"file_name", required_argument, nullptr, 'p'},
    {"quiet", no_argument, nullptr, 'q'},
    {"silent", no_argument, nullptr, 'q'},
    {"keep", no_argument, nullptr, 'k'},
    {"nosave", no_argument, nullptr, 'N'},
    {"nochange", no_argument, nullptr, 'n'},
    {"compiler-options", required_argument, nullptr, 'c'},
    {"exclude", required_argument, nullptr, 'x'},
    {"directory", required_argument, nullptr, 'd'},
    {"jobs", required_argument, nullptr, 'j'},
    {"help", no_argument, nullptr, help_code},
    {"listing-types", no_argument, nullptr, listing_types_code},
    {"diff", no_argument, nullptr, diff_code},
    {"no-verify", no_argument, nullptr, no_verify_code},
    {"compile-commands", required_argument, nullptr, compile_commands_code},
    {"std", required_argument, nullptr, std_code},
    {"check", no_argument, nullptr, check_code},
    {"no-wait", no_argument, nullptr, no_wait_code},
    {nullptr, 0, nullptr, 0},
};

namespace {

// The --help lines of the options both programs have; the program's own
// follow them.
const char common_option_help[] =
    "  -V, -v, --version           print the version, then go on\n"
    "  -q, --quiet, --silent       say only which files are converted, and what goes wrong\n"
    "  -n, --nochange              say which files would be converted; change nothing\n"
    "  -k, --keep                  keep the aux-info listings the run makes\n"
    "  -N, --nosave                make no save copy of a converted file\n"
    "  -c, --compiler-options=TEXT options for the compiler driver, split as the shell does\n"
    "  -p, --file_name=DRIVER      the compiler driver to run (default: cdrv beside the program)\n"
    "  -d, --directory=DIR         a further directory whose files may be converted\n"
    "  -x, --exclude=FILE          a file that must not be converted\n"
    "  -j, --jobs=N                run up to N compiles at once (default: one per processor)\n"
    "      --diff                  print what would change as a unified diff; change nothing\n"
    "      --check                 name what would be converted, change nothing, exit 1 if any\n"
    "      --listing-types         write parameter types as the listing gives them\n"
    "      --no-verify             replace a file without compiling its rewritten text first\n"
    "      --compile-commands=FILE take each file's compiler options from this database\n"
    "      --std=STANDARD          check the rewritten text as -std=STANDARD compiles it\n"
    "      --no-wait               fail at once when another run writes in a directory\n"
    "      --help                  print this help, then stop\n";

// Prints the usage line and ends the process with status 33.
[[noreturn]] void usage(const Program& program) {
    fprintf(stderr, program.usage_format, program_name(), program_name());
    exit(33);
}

// Prints the usage line and a line for each option to standard output, and
// ends the process with status 0 (or 33 when the output cannot be written).
[[noreturn]] void help(const Program& program) {
    printf(program.usage_format, program_name(), program_name());
    fputs(common_option_help, stdout);
    fputs(program.option_help, stdout);
    if (fflush(stdout) != 0 || ferror(stdout)) {
        error("error writing the help text: %s\n", error_text(errno));
        exit(33);
    }
    exit(0);
}

// The text after the last '/' or '\\' of argv[0], whichever comes later.
const char* name_from_argv0(const char* argv0) {
    const char* name = argv0;
    for (const char* p = argv0; *p; p++)
        if (is_separator(*p)) name = p + 1;
    return name;
}

// Applies an option both programs have; false when the letter is none of them.
bool apply_common_option(Options& options, int letter, const char* argument) {
    switch (letter) {
        case 'V':
        case 'v':
            options.version = true;
            return true;
        case 'q':
            options.quiet = true;
            return true;
        case 'n':
            options.nochange = true;
            return true;
        case 'k':
            options.keep = true;
            return true;
        case 'N':
            options.nosave = true;
            return true;
        case 'c':
            options.compiler_options = argument;
            return true;
        case 'p':
            options.compiler_name = argument;
            options.compiler_given = true;
            return true;
        case 'd':
            options.directories.push_back(absolutize_name(nullptr, argument));
            return true;
        case 'x':
            options.excludes.push_back(argument);
            return true;
        case 'j':
            options.jobs = atoi(argument);
            if (options.jobs < 1) fatal("-j takes a number of jobs of at least 1: %s\n", argument);
            return true;
        case help_code:
            options.help = true;
            return true;
        case listing_types_code:
            options.listing_types = true;
            return true;
        case diff_code:
            options.diff = true;
            return true;
        case no_verify_code:
            options.verify = false;
            return true;
        case compile_commands_code:
            options.compile_commands = argument;
            return true;
        case std_code:
            options.check_standard = argument;
            return true;
        case check_code:
            options.check = true;
            return true;
        case no_wait_code:
            options.no_wait = true;
            return true;
        default:
            return false;
    }
}

// The directory part of an absolute, normalised name, as a fresh string.
const char* directory_of(const char* name) {
    const char* last = name;
    for (const char* p = name; *p; p++)
        if (is_separator(*p)) last = p;
    std::string directory(name, last);
    // The root keeps its separator (and a drive its "c:/").
    if (directory.empty() || directory.back() == ':') directory += *last;
    return dup_string(directory.c_str());
}

// The compiler driver beside the running program (an installed ansify runs
// the cdrv installed with it), or the bare name to search along PATH.
const char* default_compiler_name(const char* name) {
    std::string directory = program_directory();
    if (directory.empty()) return name;
    std::string beside = directory + (directory.back() == '/' ? "" : "/") + name;
    if (access(beside.c_str(), X_OK) != 0) return name;
    return dup_string(beside.c_str());
}

bool has_c_suffix(const char* name) {
    size_t length = strlen(name);
    return length >= 2 && name[length - 2] == '.' && name[length - 1] == 'c';
}

// The settings the command line gives; ends the process with the usage line
// when it holds an unknown option or an operand without the .c suffix.
Options read_command_line(Program& program, int argc, char** argv) {
    Options options;
    options.directories.push_back(working_directory());
    std::string short_options = std::string(common_short_options) + program.short_options;
    std::vector<struct option> long_options;
    for (const struct option* o = common_long_options; o->name; o++) long_options.push_back(*o);
    for (const struct option* o = program.long_options; o->name; o++) long_options.push_back(*o);
    long_options.push_back({nullptr, 0, nullptr, 0});
    int letter;
    while ((letter = getopt_long(argc, argv, short_options.c_str(), long_options.data(),
                                 nullptr)) != -1) {
        if (!apply_common_option(options, letter, optarg) && !program.apply_option(letter, optarg))
            usage(program);
    }
    if (options.help) help(program);
    bool all_c = true;
    for (int i = optind; i < argc; i++) {
        char* name = absolutize_name(nullptr, argv[i]);
        if (has_c_suffix(name)) {
            options.input_files.push_back(name);
            // An operand is converted wherever it lies, and so are the
            // headers beside it.
            options.directories.push_back(directory_of(name));
        } else {
            error("input file names must have .c suffixes: %s\n", shorten_name(name));
            all_c = false;
        }
    }
    if (!all_c) usage(program);
    // Nothing to convert and nothing asked for: the user learns how the
    // program is used. A database names the files itself, and -v alone
    // asks for the version.
    if (options.input_files.empty() && !options.compile_commands && !options.version)
        usage(program);
    if (!options.compiler_given) options.compiler_name = default_compiler_name(options.compiler_name);
    return options;
}

// Drops the operands that are no regular file (a FIFO, a device, a
// directory, or a link to one), after an error for each: compiling or
// reading one would block or never end. A missing operand stays, for the
// compile to report.
void refuse_irregular_operands(Options& options) {
    std::erase_if(options.input_files, [](const char* name) {
        struct stat status;
        if (stat(name, &status) != 0 || S_ISREG(status.st_mode)) return false;
        error("`%s' is not a regular file; not converted\n", shorten_name(name));
        return true;
    });
}

}  // namespace

int run_program(Program& program, int argc, char** argv) {
    open_diagnostics(name_from_argv0(argv[0]));
    install_run_cleanup();
    const char* directory = get_working_dir();
    if (!directory) {
        error("cannot get working directory: %s\n", error_text(errno));
        return 33;
    }
    set_working_directory(directory);

    Run run;
    run.options = read_command_line(program, argc, argv);
    refuse_irregular_operands(run.options);
    program.options = &run.options;
    run.declarations.fill_tail = program.fill_record_tail;
    set_quiet_option(run.options.quiet);
    run.compile = build_compile_command(run.options.compiler_name, run.options.compiler_options);
    if (run.options.version) note("%s\n", version_text);

    EditTally tally = process_files(run, program);
    // --check fails a CI job that finds anything left to convert; an error
    // still speaks louder.
    if (run.options.check && tally.files > 0 && error_count() == 0) return 1;
    return exit_status();
}
