#include "listing/compile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/diagnostics.h"
#include "support/memory.h"
#include "support/paths.h"
#include "run/settings.h"
#include "support/subprocess.h"
#include "support/text.h"

char** compile_argv = nullptr;
int aux_name_slot = 0;
int source_name_slot = 0;

// The options that choose what the driver produces or how hard it works
// would spoil or slow the listing run: -O..., -S..., -c..., -g..., and -o
// with the word after it.
static bool is_dropped_alone(const char* word) {
    return word[0] == '-' && (word[1] == 'O' || word[1] == 'S' || word[1] == 'c' || word[1] == 'g');
}

static bool drops_next_word(const char* word) {
    return word[0] == '-' && word[1] == 'o';
}

void build_compile_argv(const char* options) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(compiler_name));

    bool skip_next = false;
    const char* p = options;
    for (;;) {
        while (is_white_space(*p)) p++;
        if (!*p) break;
        const char* start = p;
        while (*p && !is_white_space(*p)) p++;
        char* word = dup_prefix(start, p - start);
        if (skip_next) {
            skip_next = false;
        } else if (drops_next_word(word)) {
            skip_next = true;
        } else if (!is_dropped_alone(word)) {
            argv.push_back(word);
            continue;
        }
        free(word);
    }

    argv.push_back(const_cast<char*>("-aux-info"));
    aux_name_slot = static_cast<int>(argv.size());
    argv.push_back(nullptr);
    argv.push_back(const_cast<char*>("-S"));
    argv.push_back(const_cast<char*>("-o"));
    argv.push_back(const_cast<char*>("/dev/null"));
    source_name_slot = static_cast<int>(argv.size());
    argv.push_back(nullptr);
    argv.push_back(nullptr);

    compile_argv = static_cast<char**>(alloc_or_exit(argv.size() * sizeof(char*)));
    memcpy(compile_argv, argv.data(), argv.size() * sizeof(char*));
}

// The source name the driver is given: the short name, which is valid in
// the current directory where the driver runs, unless it names another file
// on this case-sensitive system (the short form ignores letter case) or
// looks like an option.
static char* driver_source_name(const char* source_name) {
    const char* shortened = shorten_name(source_name);
    char* resolved = absolutize_name(nullptr, shortened);
    bool same_file = strcmp(resolved, source_name) == 0;
    free(resolved);
    if (!same_file) return dup_string(source_name);
    if (shortened[0] == '-') return join_strings({"./", shortened});
    return dup_string(shortened);
}

int make_aux_info(const char* source_name) {
    char* source = driver_source_name(source_name);
    compile_argv[source_name_slot] = source;
    compile_argv[aux_name_slot] = join_strings({source, aux_suffix});
    if (!opt_quiet) report("%s: compiling `%s'\n", program_name, source);

    const char* error_format;
    const char* error_argument;
    int child = spawn_child(compile_argv[0], compile_argv, &error_format, &error_argument);
    if (child < 0) {
        int error = errno;
        report("%s: ", program_name);
        report(error_format, error_argument);
        report(": %s\n", error_text(error));
        return 0;
    }
    int status;
    if (wait_child(child, &status) < 0) {
        report("%s: wait: %s\n", program_name, error_text(errno));
        return 0;
    }
    int signal = (status >> 8) & 0x3FF;
    if (signal) {
        report("%s: subprocess got fatal signal %d\n", program_name, signal);
        return 0;
    }
    int code = status & 0xFF;
    if (code) {
        report("%s: %s exited with status %d\n", program_name, compile_argv[0], code);
        return 0;
    }
    return 1;
}
