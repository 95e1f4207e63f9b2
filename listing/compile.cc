#include "listing/compile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "listing/listing_line.h"
#include "support/diagnostics.h"
#include "support/paths.h"
#include "support/subprocess.h"
#include "support/text.h"

// The options that choose what the driver produces or how hard it works
// would spoil or slow the listing run: -O..., -S..., -c..., -g..., and -o
// with the word after it.
static bool is_dropped_alone(const std::string& word) {
    return word.size() >= 2 && word[0] == '-' &&
           (word[1] == 'O' || word[1] == 'S' || word[1] == 'c' || word[1] == 'g');
}

static bool drops_next_word(const std::string& word) {
    return word.size() >= 2 && word[0] == '-' && word[1] == 'o';
}

// The characters a backslash keeps its meaning before inside double quotes.
static bool escapable_in_double_quotes(char c) {
    return c == '$' || c == '`' || c == '"' || c == '\\' || c == '\n';
}

// Reads one word starting at p (not a blank) as the shell does, without
// expanding anything: single quotes keep every character, double quotes
// every one but a backslash before $ ` " \\ or a newline, and a backslash
// outside quotes keeps the next character; a backslash-newline is removed.
// Returns the place after the word, or null when a quote is not closed.
static const char* read_shell_word(const char* p, std::string& word) {
    while (*p && !is_white_space(*p)) {
        if (*p == '\'') {
            const char* close = strchr(p + 1, '\'');
            if (!close) return nullptr;
            word.append(p + 1, close);
            p = close + 1;
        } else if (*p == '"') {
            for (p++; *p != '"'; p++) {
                if (!*p) return nullptr;
                if (*p != '\\' || !escapable_in_double_quotes(p[1])) {
                    word.push_back(*p);
                } else if (*++p != '\n') {
                    word.push_back(*p);
                }
            }
            p++;
        } else if (*p == '\\' && !p[1]) {
            // Nothing to escape: the backslash stands for itself.
            word.push_back(*p++);
        } else if (*p == '\\') {
            if (p[1] != '\n') word.push_back(p[1]);
            p += 2;
        } else {
            word.push_back(*p++);
        }
    }
    return p;
}

CompileCommand build_compile_command(const char* compiler_name, const char* options) {
    CompileCommand command;
    command.words.push_back(compiler_name);
    bool skip_next = false;
    for (const char* p = options;;) {
        while (is_white_space(*p)) p++;
        if (!*p) break;
        std::string word;
        p = read_shell_word(p, word);
        if (!p) fatal("unterminated quotation in the compiler options: %s\n", options);
        if (skip_next) {
            skip_next = false;
        } else if (drops_next_word(word)) {
            skip_next = true;
        } else if (!is_dropped_alone(word)) {
            command.words.push_back(word);
        }
    }
    return command;
}

std::vector<std::string> compile_arguments(const CompileCommand& command, const char* source) {
    std::vector<std::string> arguments = command.words;
    arguments.insert(arguments.end(), {"-aux-info", std::string(source) + aux_suffix, "-S", "-o",
                                       "/dev/null", source});
    return arguments;
}

// The source name the driver is given: the short name, which is valid in
// the current directory where the driver runs, unless it names another file
// on this case-sensitive system (the short form ignores letter case) or
// looks like an option.
static std::string driver_source_name(const char* source_name) {
    const char* shortened = shorten_name(source_name);
    char* resolved = absolutize_name(nullptr, shortened);
    bool same_file = strcmp(resolved, source_name) == 0;
    free(resolved);
    if (!same_file) return source_name;
    if (shortened[0] == '-') return std::string("./") + shortened;
    return shortened;
}

bool make_aux_info(const CompileCommand& command, const char* source_name) {
    std::string source = driver_source_name(source_name);
    info("compiling `%s'\n", source.c_str());
    std::vector<std::string> arguments = compile_arguments(command, source.c_str());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    const char* error_format;
    const char* error_argument;
    int child = spawn_child(argv[0], argv.data(), &error_format, &error_argument);
    if (child < 0) {
        int failure = errno;
        std::string format = std::string(error_format) + ": %s\n";
        error(format.c_str(), error_argument, error_text(failure));
        return false;
    }
    int status;
    if (wait_child(child, &status) < 0) {
        error("wait: %s\n", error_text(errno));
        return false;
    }
    if (int signal = (status >> 8) & 0x3FF) {
        error("subprocess got fatal signal %d\n", signal);
        return false;
    }
    if (int code = status & 0xFF) {
        error("%s exited with status %d\n", argv[0], code);
        return false;
    }
    return true;
}
