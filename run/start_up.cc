// The entry of both programs: program name, working directory, options,
// operands, then the processing passes and the exit status.
#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "listing/compile.h"
#include "run/process_files.h"
#include "run/program.h"
#include "run/run.h"
#include "support/diagnostics.h"
#include "support/memory.h"
#include "support/paths.h"
#include "support/text.h"

namespace {

// Prints the usage line and ends the process with status 33.
[[noreturn]] void usage(const Program& program) {
    fprintf(stderr, program.usage_format, program_name(), program_name());
    exit(33);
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
            options.keep = true;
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
            return true;
        case 'd':
            options.directories.push_back(absolutize_name(nullptr, argument));
            return true;
        case 'x':
            options.excludes.push_back(argument);
            return true;
        default:
            return false;
    }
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
    int letter;
    while ((letter = getopt_long(argc, argv, program.short_options, program.long_options,
                                 nullptr)) != -1) {
        if (!apply_common_option(options, letter, optarg) && !program.apply_option(letter, optarg))
            usage(program);
    }
    bool all_c = true;
    for (int i = optind; i < argc; i++) {
        char* name = absolutize_name(nullptr, argv[i]);
        if (has_c_suffix(name)) {
            options.input_files.push_back(name);
        } else {
            error("input file names must have .c suffixes: %s\n", shorten_name(name));
            all_c = false;
        }
    }
    if (!all_c) usage(program);
    return options;
}

}  // namespace

int run_program(Program& program, int argc, char** argv) {
    open_diagnostics(name_from_argv0(argv[0]));
    install_out_of_memory_handler();
    const char* directory = get_working_dir();
    if (!directory) {
        error("cannot get working directory: %s\n", error_text(errno));
        return 33;
    }
    set_working_directory(directory);

    Run run;
    run.options = read_command_line(program, argc, argv);
    run.declarations.fill_tail = program.fill_record_tail;
    set_quiet(run.options.quiet);
    run.compile = build_compile_command(run.options.compiler_name, run.options.compiler_options);
    if (run.options.version) note("%s\n", version_text);

    process_files(run, program);
    return exit_status();
}
