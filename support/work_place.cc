#include "support/work_place.h"

#include <sys/stat.h>
#include <unistd.h>

#include <unordered_map>

#include "support/temporary_files.h"

namespace {

// The directory part of an absolute name, without its last separator
// ("/" for a file in the root).
std::string directory_part(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The run's private directory for the files made for sources in directory,
// or empty when the files stay beside their sources: the directory can be
// written, or no private directory could be made (the file's own creation
// then fails and says so).
const std::string& private_directory_for(const std::string& directory) {
    static std::unordered_map<std::string, std::string> chosen;
    auto found = chosen.find(directory);
    if (found != chosen.end()) return found->second;
    std::string& place = chosen[directory];
    if (access(directory.c_str(), W_OK) == 0) return place;
    static std::string run_directory;
    if (run_directory.empty())
        run_directory = make_temporary_directory(temporary_directory() + "/ansify-run.");
    if (run_directory.empty()) return place;
    std::string candidate = run_directory;
    candidate += '/';
    candidate += std::to_string(chosen.size());
    CleanupSignalsBlocked blocked;
    if (mkdir(candidate.c_str(), 0700) != 0) return place;
    register_temporary(candidate);
    place = candidate;
    return place;
}

}  // namespace

std::string work_file_name(const std::string& beside) {
    const std::string& directory = private_directory_for(directory_part(beside));
    if (directory.empty()) return beside;
    std::string name = directory;
    return name.append(beside, beside.rfind('/'));
}

bool works_elsewhere(const std::string& path) {
    return !private_directory_for(directory_part(path)).empty();
}

void add_copy_include_options(std::vector<std::string>& words, const std::string& path,
                              const std::string& copy) {
    std::string directory = directory_part(path);
    if (words.empty() || directory_part(copy) == directory) return;
    words.insert(words.begin() + 1, {"-iquote", directory});
}
