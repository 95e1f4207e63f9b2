/*
 * Helpers for end-to-end tests: a Sandbox makes a canonical temporary directory, writes and reads
 * files in it, and runs shell commands there. Each run sends the command's output to capture files
 * in the sandbox, reads them back and deletes them. Free functions compare standard error exactly
 * or by sorted lines.
 */
#include "tests/sandbox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

std::string built_program_dir() { return std::string(BINARY_DIR) + "/bin"; }
std::string test_tools_dir() { return std::string(SOURCE_DIR) + "/tests/bin"; }

bool build_fault_shim(const Sandbox& sandbox) {
    // The command runs with the sandbox as working directory, so shim.so is written there.
    return sandbox.run("cc -shared -fPIC -o shim.so '" SOURCE_DIR "/tests/faults/shim.c' -ldl")
               .status == 0;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> sorted_lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        // find gives npos on a last line without a newline, and min clamps it. For example, "b\na"
        // yields "b\n" then "a", which sorts to "a", "b\n".
        size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end + 1 - at));
        at = end + 1;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

Sandbox::Sandbox() {
    std::string pattern = (fs::temp_directory_path() / "e2e.XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a temporary directory";
    // Symbolic links in the temporary directory's name would make the
    // programs' idea of the working directory differ from ours.
    dir_ = fs::canonical(pattern).string();
}

Sandbox::~Sandbox() {
    if (testing::Test::HasFailure()) {
        fprintf(stderr, "sandbox kept: %s\n", dir_.c_str());
        return;
    }
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

void Sandbox::write(const std::string& name, const std::string& content) const {
    fs::path path = fs::path(dir_) / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string Sandbox::read(const std::string& name) const { return read_file(dir_ + "/" + name); }

bool Sandbox::exists(const std::string& name) const { return fs::exists(fs::path(dir_) / name); }

RunResult Sandbox::run(const std::string& command) const {
    std::string out = dir_ + "/.stdout";
    std::string err = dir_ + "/.stderr";
    // The command runs in a subshell so the redirections capture all of its parts. PATH puts the
    // built programs before the test tools, then the inherited PATH.
    std::string line = "cd '" + dir_ + "' && PWD='" + dir_ + "' PATH='" + built_program_dir() +
                       ":" + test_tools_dir() + ":" + getenv("PATH") + "' && export PWD PATH && (" +
                       command + ") >'" + out + "' 2>'" + err + "'";
    int raw = system(line.c_str());
    RunResult result;
    // A killed command reports 128 plus the signal number, as a shell does; SIGKILL (9) gives 137.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    result.output = read_file(out);
    result.errors = read_file(err);
    // The capture files are removed so later runs that list the directory do not see them.
    fs::remove(out);
    fs::remove(err);
    return result;
}

void expect_errors(const std::string& actual, const std::string& expected, bool any_order) {
    if (any_order) {
        EXPECT_EQ(sorted_lines(actual), sorted_lines(expected));
    } else {
        EXPECT_EQ(actual, expected);
    }
}
