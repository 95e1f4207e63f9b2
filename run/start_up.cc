// The entry of both programs: program name, working directory, options,
// operands, then the processing passes and the exit status.
#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "listing/compile.h"
#include "support/diagnostics.h"
#include "support/memory.h"
#include "support/paths.h"
#include "run/process_files.h"
#include "run/program.h"
#include "run/settings.h"

const ProgramVariant* running_program = nullptr;

void usage() {
    report(running_program->usage_format, program_name, program_name);
    exit(33);
}

// The text after the last '/' or '\\' of argv[0], whichever comes later.
static const char* name_from_argv0(const char* argv0) {
    const char* name = argv0;
    for (const char* p = argv0; *p; p++)
        if (is_separator(*p)) name = p + 1;
    return name;
}

// Applies an option both programs have; false when the letter is none of them.
static bool apply_common_option(int letter, const char* argument) {
    switch (letter) {
        case 'V':
        case 'v':
            opt_version = 1;
            return true;
        case 'q':
            opt_quiet = 1;
            return true;
        case 'n':
            opt_nochange = 1;
            opt_keep = 1;
            return true;
        case 'k':
            opt_keep = 1;
            return true;
        case 'N':
            opt_nosave = 1;
            return true;
        case 'c':
            compiler_options = argument;
            return true;
        case 'p':
            compiler_name = argument;
            return true;
        case 'd':
            directory_list = push_string(absolutize_name(working_directory, argument), directory_list);
            return true;
        case 'x':
            exclude_list = push_string(argument, exclude_list);
            return true;
        default:
            return false;
    }
}

static bool has_c_suffix(const char* name) {
    size_t length = strlen(name);
    return length >= 2 && name[length - 2] == '.' && name[length - 1] == 'c';
}

int run_program(const ProgramVariant& program, int argc, char** argv) {
    running_program = &program;
    open_diagnostics();
    install_out_of_memory_handler();
    program_name = name_from_argv0(argv[0]);

    working_directory = get_working_dir();
    if (!working_directory) {
        report("%s: cannot get working directory: %s\n", program_name, error_text(errno));
        return 33;
    }
    directory_list = push_string(working_directory, nullptr);

    int letter;
    while ((letter = getopt_long(argc, argv, program.short_options, program.long_options,
                                 nullptr)) != -1) {
        if (!apply_common_option(letter, optarg) && !program.apply_option(letter, optarg))
            usage();
    }
    build_compile_argv(compiler_options);

    for (int i = optind; i < argc; i++) {
        char* name = absolutize_name(working_directory, argv[i]);
        if (has_c_suffix(name)) {
            input_files.push_back(name);
        } else {
            report("%s: input file names must have .c suffixes: %s\n", program_name,
                   shorten_name(name));
            error_count++;
        }
    }
    if (error_count) usage();
    if (opt_version) report("%s: %s\n", program_name, version_text);

    process_files();
    return error_count ? 33 : 0;
}
