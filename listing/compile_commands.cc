#include "listing/compile_commands.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "support/diagnostics.h"
#include "support/file_io.h"
#include "support/paths.h"

namespace {

// Kept options whose argument may follow as the next word.
const char* const kept_with_argument[] = {
    "-I",        "-D",           "-U",          "-include",           "-imacros",
    "-isystem",  "-iquote",      "-idirafter",  "-iprefix",           "-iwithprefix",
    "-iwithprefixbefore",        "-isysroot",   "--sysroot",          "-imultilib",
};

// Kept options that stand alone, or prefixes of kept options written as one
// word (such as -std=c99 or -march=i386, which choose the language or the
// predefined macros).
const char* const kept_prefixes[] = {
    "-std=",          "-ansi",           "-nostdinc",       "-undef",          "-trigraphs",
    "-pthread",       "-m",              "-fsigned-char",   "-funsigned-char", "-fno-signed-char",
    "-fno-unsigned-char",                "-fshort-enums",   "-fshort-wchar",   "-fms-extensions",
    "-fplan9-extensions",                "-fgnu89-inline",  "-fno-gnu89-inline",
    "-fno-builtin",   "-ffreestanding",  "-fhosted",        "-fopenmp",        "-fopenacc",
    "-fno-asm",       "-fdollars-in-identifiers",           "-fno-dollars-in-identifiers",
    "-fsigned-bitfields",                "-funsigned-bitfields",               "-finput-charset=",
    "-fexec-charset=", "-fwide-exec-charset=",
};

// Dropped options whose argument is the next word, which goes with them.
const char* const dropped_with_argument[] = {
    "-o",        "-MF",          "-MT",         "-MQ",                "-x",
    "-Xlinker",  "-Xassembler",  "-Xpreprocessor",                    "--param",
    "-aux-info", "-L",           "-l",          "-T",                 "-u",
    "-z",        "-dumpbase",    "-dumpdir",    "-auxbase",
};

bool is_one_of(const std::string& word, const auto& table) {
    for (const char* entry : table)
        if (word == entry) return true;
    return false;
}

// The kept option of table that word begins with when its argument is
// joined to it ("-DNAME", "-I../inc"), or null.
bool has_kept_prefix(const std::string& word) {
    for (const char* prefix : kept_with_argument)
        if (word.starts_with(prefix)) return true;
    for (const char* prefix : kept_prefixes)
        if (word.starts_with(prefix)) return true;
    return false;
}

// The absolute, normalised form of name taken against base.
std::string absolute(const std::string& base, const std::string& name) {
    char* made = absolutize_name(base.c_str(), name.c_str());
    std::string result(made);
    free(made);
    return result;
}

// The database file that path names: path itself, or its
// compile_commands.json when path is a directory.
std::string database_file(const char* path) {
    std::string file = path;
    struct stat status;
    if (stat(path, &status) == 0 && S_ISDIR(status.st_mode)) file += "/compile_commands.json";
    return absolute(working_directory(), file);
}

// The words of an entry's compile: its "arguments", or its "command" split.
std::vector<std::string> entry_words(const nlohmann::json& item) {
    std::vector<std::string> words;
    auto arguments = item.find("arguments");
    if (arguments != item.end() && arguments->is_array()) {
        for (const nlohmann::json& word : *arguments)
            if (word.is_string()) words.push_back(word.get<std::string>());
        return words;
    }
    auto command = item.find("command");
    if (command != item.end() && command->is_string())
        return split_command_line(command->get<std::string>());
    return words;
}

// Adds item as an entry of database when it has what an entry needs.
void add_entry(CompilationDatabase& database, const nlohmann::json& item) {
    if (!item.is_object()) return;
    auto directory = item.find("directory");
    auto file = item.find("file");
    if (directory == item.end() || !directory->is_string() || file == item.end() ||
        !file->is_string())
        return;
    std::vector<std::string> words = entry_words(item);
    if (words.empty()) return;
    DatabaseEntry entry;
    entry.directory = absolute(database.directory, directory->get<std::string>());
    entry.file = absolute(entry.directory, file->get<std::string>());
    entry.options = kept_options(words);
    database.by_file.emplace(entry.file, database.entries.size());
    database.entries.push_back(std::move(entry));
}

}  // namespace

std::vector<std::string> split_command_line(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            if (in_word) words.push_back(word);
            word.clear();
            in_word = false;
            continue;
        }
        in_word = true;
        if (c == '\\' && i + 1 < text.size()) {
            word += text[++i];
        } else if (c == '\'') {
            for (i++; i < text.size() && text[i] != '\''; i++) word += text[i];
        } else if (c == '"') {
            for (i++; i < text.size() && text[i] != '"'; i++) {
                if (text[i] == '\\' && i + 1 < text.size() && strchr("\"\\$`", text[i + 1])) i++;
                word += text[i];
            }
        } else {
            word += c;
        }
    }
    if (in_word) words.push_back(word);
    return words;
}

std::vector<std::string> kept_options(const std::vector<std::string>& words) {
    std::vector<std::string> kept;
    // The first word is the compiler.
    for (size_t i = 1; i < words.size(); i++) {
        const std::string& word = words[i];
        bool has_next = i + 1 < words.size();
        if (is_one_of(word, kept_with_argument)) {
            if (!has_next) break;
            kept.push_back(word);
            kept.push_back(words[++i]);
        } else if (is_one_of(word, dropped_with_argument)) {
            i++;
        } else if (word.size() > 1 && word[0] == '-' && has_kept_prefix(word)) {
            kept.push_back(word);
        }
    }
    return kept;
}

CompilationDatabase read_compilation_database(const char* path) {
    std::string file = database_file(path);
    std::string text;
    // A FIFO or a device would block the read or never end.
    int failure = read_whole_file(file.c_str(), &text);
    if (failure == not_regular_file)
        fatal("compilation database `%s' is not a regular file\n", shorten_name(file.c_str()));
    if (failure)
        fatal("can't read compilation database `%s': %s\n", shorten_name(file.c_str()),
              error_text(failure));
    nlohmann::json items = nlohmann::json::parse(text, nullptr, false);
    if (items.is_discarded() || !items.is_array())
        fatal("compilation database `%s' is not a JSON array\n", shorten_name(file.c_str()));
    CompilationDatabase database;
    database.file = file;
    // The file's name is absolute: it has a '/', the root's when none other.
    size_t slash = file.rfind('/');
    database.directory.assign(file.data(), slash == 0 ? 1 : slash);
    for (const nlohmann::json& item : items) add_entry(database, item);
    return database;
}

const DatabaseEntry* find_entry(const CompilationDatabase& database, const char* source_name) {
    auto found = database.by_file.find(source_name);
    return found == database.by_file.end() ? nullptr : &database.entries[found->second];
}

CompileCommand entry_command(const CompileCommand& base, const DatabaseEntry& entry) {
    CompileCommand command;
    command.words.push_back(base.words[0]);
    command.words.insert(command.words.end(), entry.options.begin(), entry.options.end());
    command.words.insert(command.words.end(), base.words.begin() + 1, base.words.end());
    command.directory = entry.directory;
    return command;
}
