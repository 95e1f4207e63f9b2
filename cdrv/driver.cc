#include "cdrv/driver.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cdrv/listing_repair.h"
#include "cdrv/source_cache.h"
#include "support/diagnostics.h"
#include "support/paths.h"
#include "support/atomic_file.h"
#include "support/file_io.h"
#include "support/subprocess.h"

namespace {

// Compiler options whose argument is the next word, so that the argument is
// never taken for an option itself ("-D -S" defines a macro named -S).
// clang-format off
const char* const separate_argument_options[] = {
    "-o", "-aux-info", "-x", "-I", "-D", "-U", "-include", "-imacros", "-idirafter",
    "-iprefix", "-isystem", "-iquote", "-isysroot", "-imultilib", "-iwithprefix",
    "-iwithprefixbefore", "-MF", "-MT", "-MQ", "-Xlinker", "-Xassembler", "-Xpreprocessor",
    "-L", "-T", "-u", "-z", "-B", "--param", "-l",
};
// clang-format on

bool takes_separate_argument(const std::string& word) {
    return std::ranges::any_of(separate_argument_options,
                               [&](const char* option) { return word == option; });
}


// Reports the failed step of replacing the listing named path.
void report_replace_failure(const char* path, const ReplaceFailure& failure) {
    const char* reason = error_text(failure.error);
    switch (failure.step) {
        case ReplaceStep::create:
            error("can't create a temporary file for `%s': %s\n", path, reason);
            break;
        case ReplaceStep::write:
        case ReplaceStep::sync:
            error("error writing file `%s': %s\n", shorten_name(failure.temporary.c_str()), reason);
            break;
        case ReplaceStep::mode:
            error("can't set the mode of a temporary file for `%s': %s\n", path, reason);
            break;
        case ReplaceStep::close:
            error("can't close the temporary file for `%s': %s\n", path, reason);
            break;
        // The listing is replaced without a check that it is unchanged, so
        // only the rename itself can fail at the end.
        case ReplaceStep::changed:
        case ReplaceStep::rename:
            error("can't replace `%s': %s\n", path, reason);
            break;
    }
    if (failure.cleanup_error)
        error("can't remove `%s': %s\n", failure.temporary.c_str(),
              error_text(failure.cleanup_error));
}

// Replaces the listing named path with content, keeping its permission
// bits. False after reporting a failure.
bool replace_listing(const char* path, const std::string& content) {
    struct stat status;
    if (stat(path, &status) != 0) {
        error("can't get status of `%s': %s\n", path, error_text(errno));
        return false;
    }
    std::optional<ReplaceFailure> failure = replace_file_atomically(path, content, status.st_mode);
    if (!failure) return true;
    report_replace_failure(path, *failure);
    return false;
}

// Rewrites the listing named name into the form ansify and knrify read; a
// source file outside the current directory asks for an absolute compile
// directory in its header. Returns the exit status: 0, or 1 after a reported
// failure. A listing the compiler did not write is left alone.
int mend_listing(const std::string& name, bool source_elsewhere) {
    std::string listing;
    if (int failure = read_whole_file(name.c_str(), &listing)) {
        if (failure == ENOENT) return 0;
        error("can't read aux info file `%s': %s\n", name.c_str(), error_text(failure));
        return 1;
    }
    // The compiler names the directory it ran in "."; the programs that read
    // the listing take a relative directory against the source file's own
    // directory, which is another one when the source lies elsewhere.
    SourceCache sources;
    std::string mended =
        repair_listing(listing, sources, source_elsewhere ? get_working_dir() : nullptr);
    if (mended == listing) return 0;
    return replace_listing(name.c_str(), mended) ? 0 : 1;
}

}  // namespace

CommandLineShape shape_of(const std::vector<std::string>& arguments) {
    CommandLineShape shape;
    for (size_t i = 0; i < arguments.size(); i++) {
        const std::string& word = arguments[i];
        bool has_next = i + 1 < arguments.size();
        if (word == "-S") {
            shape.dash_s.push_back(i);
        } else if (word == "-c" || word == "-E") {
            shape.compiles_otherwise = true;
        } else if (word.starts_with("-o") && (word.size() > 2 || has_next)) {
            shape.output_count++;
            shape.output_option = i;
            shape.output_words = word.size() > 2 ? 1 : 2;
            shape.output = word.size() > 2 ? word.substr(2) : arguments[i + 1];
        } else if (word.starts_with("-aux-info=")) {
            shape.aux_info = word.substr(strlen("-aux-info="));
        } else if (word == "-aux-info" && has_next) {
            shape.aux_info = arguments[i + 1];
        } else if (!word.starts_with("-") && word.find('/') != std::string::npos) {
            shape.operand_elsewhere = true;
        }
        if (takes_separate_argument(word)) i++;
    }
    return shape;
}

const char* real_compiler_name() {
    const char* name = getenv("CDRV_CC");
    return name && *name ? name : "cc";
}

std::vector<std::string> compiler_arguments(const std::vector<std::string>& arguments) {
    CommandLineShape shape = shape_of(arguments);
    std::vector<std::string> result;
    // The compiler records no implicit declaration for a built-in function
    // (exit, strcpy, ...) that a file calls without declaring it, since it
    // knows its type; the listing must show those calls like any other.
    if (!shape.aux_info.empty()) result.push_back("-fno-builtin");
    if (shape.dash_s.empty() || shape.compiles_otherwise || shape.output_count != 1 ||
        shape.output != "/dev/null") {
        result.insert(result.end(), arguments.begin(), arguments.end());
        return result;
    }
    for (size_t i = 0; i < arguments.size(); i++) {
        if (i == shape.dash_s.front()) {
            result.push_back("-fsyntax-only");
        } else if (i == shape.output_option) {
            i += shape.output_words - 1;
        } else if (std::ranges::find(shape.dash_s, i) == shape.dash_s.end()) {
            result.push_back(arguments[i]);
        }
    }
    return result;
}


int run_driver(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const char* compiler = real_compiler_name();
    std::vector<std::string> words = compiler_arguments(arguments);
    std::vector<char*> child_argv;
    child_argv.push_back(const_cast<char*>(compiler));
    for (std::string& word : words) child_argv.push_back(word.data());
    child_argv.push_back(nullptr);

    const char* error_format;
    const char* error_argument;
    int child = spawn_child(compiler, child_argv.data(), &error_format, &error_argument);
    if (child < 0) {
        int failure = errno;
        std::string format = std::string(error_format) + ": %s\n";
        error(format.c_str(), error_argument, error_text(failure));
        return 1;
    }
    int status;
    if (wait_child(child, &status) < 0) {
        error("wait: %s\n", error_text(errno));
        return 1;
    }
    if (int signal = status >> 8) {
        error("%s got fatal signal %d\n", compiler, signal);
        return 128 + signal;
    }
    if (status != 0) return status;

    CommandLineShape shape = shape_of(arguments);
    return shape.aux_info.empty() ? 0 : mend_listing(shape.aux_info, shape.operand_elsewhere);
}
