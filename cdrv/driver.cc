#include "cdrv/driver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "cdrv/listing_repair.h"
#include "cdrv/replace_file.h"
#include "cdrv/source_cache.h"
#include "common/diagnostics.h"
#include "common/file_io.h"
#include "common/settings.h"
#include "common/subprocess.h"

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

// Where the options of a command line are: each option's index, and for
// the output file the index of its name.
struct CommandLineShape {
    std::vector<size_t> dash_s;       // every "-S"
    bool compiles_otherwise = false;  // "-c" or "-E" asks for another kind of output
    int output_count = 0;             // -o options; the compiler refuses more than one
    size_t output_option = 0;         // the last -o ...
    size_t output_words = 0;          // ... and the words it takes: 1 or 2
    std::string output;
    std::string aux_info;  // the last -aux-info file
};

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
        }
        if (takes_separate_argument(word)) i++;
    }
    return shape;
}

// Ends the mending with a report; the listing stays as the compiler wrote it.
int listing_failure(const char* what, const std::string& name, int error) {
    report("%s: can't %s aux info file `%s': %s\n", program_name, what, name.c_str(),
           error_text(error));
    return 1;
}

// Rewrites the listing named name into the form ansify and knrify read.
// Returns the exit status: 0, or 1 after a reported failure. A listing the
// compiler did not write is left alone.
int mend_listing(const std::string& name) {
    int fd = open(name.c_str(), O_RDONLY);
    if (fd < 0) return errno == ENOENT ? 0 : listing_failure("open", name, errno);
    struct stat status;
    if (fstat(fd, &status) != 0) {
        int error = errno;
        close(fd);
        return listing_failure("get status of", name, error);
    }
    std::string listing(static_cast<size_t>(status.st_size), '\0');
    long got = read_fully(fd, listing.data(), listing.size());
    int error = errno;
    if (close(fd) != 0) return listing_failure("close", name, errno);
    if (got != static_cast<long>(listing.size()))
        return listing_failure("read", name, got < 0 ? error : EIO);

    SourceCache sources;
    std::string mended = repair_listing(listing, sources);
    if (mended == listing) return 0;
    return replace_file(name.c_str(), mended) ? 0 : 1;
}

}  // namespace

const char* real_compiler_name() {
    const char* name = getenv("CDRV_CC");
    return name && *name ? name : "cc";
}

std::vector<std::string> compiler_arguments(const std::vector<std::string>& arguments) {
    CommandLineShape shape = shape_of(arguments);
    if (shape.dash_s.empty() || shape.compiles_otherwise || shape.output_count != 1 ||
        shape.output != "/dev/null")
        return arguments;
    std::vector<std::string> result;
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

std::string aux_info_name(const std::vector<std::string>& arguments) {
    return shape_of(arguments).aux_info;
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
        int error = errno;
        report("%s: ", program_name);
        report(error_format, error_argument);
        report(": %s\n", error_text(error));
        return 1;
    }
    int status;
    if (wait_child(child, &status) < 0) {
        report("%s: wait: %s\n", program_name, error_text(errno));
        return 1;
    }
    if (int signal = status >> 8) {
        report("%s: %s got fatal signal %d\n", program_name, compiler, signal);
        return 128 + signal;
    }
    if (status != 0) return status;

    std::string listing = aux_info_name(arguments);
    return listing.empty() ? 0 : mend_listing(listing);
}
