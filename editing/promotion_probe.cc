/*
 * Asks the compiler what the default argument promotions make of parameter types whose words are
 * not all keywords. needs_promotion_probe picks such parameters. promoted_by_compiler appends two
 * pairs of declarations for each parameter to the file's text, runs a syntax check, and reads the
 * probe numbers out of "conflicting types" lines. A conflict in the first pair means promotion
 * changes the type, and one in the second means the type is not float; together they choose "int"
 * or "double".
 */
#include "editing/promotion_probe.h"

#include <cerrno>
#include <cstdlib>

#include "editing/temporary_source.h"
#include "listing/compile.h"
#include "support/captured_run.h"
#include "support/diagnostics.h"
#include "support/paths.h"
#include "support/text.h"

namespace {

// The probe functions' names: reserved, so no program's own. The first of
// each parameter conflicts when the promotions change its type; the second
// when that type is not float's.
const char probe_prefix[] = "__promotion_probe_";
const char float_prefix[] = "__promotion_float_";

bool is_type_keyword(const std::string& word) {
    static const char* const keywords[] = {
        "void",     "char",   "short",    "int",      "long",  "float",    "double",
        "signed",   "unsigned", "_Bool",  "const",    "volatile", "restrict", "register",
        "__const",  "__volatile__", "__restrict", "__signed__", "__extension__"};
    for (const char* keyword : keywords)
        if (word == keyword) return true;
    return false;
}

// The words of a declaration: its identifiers, and each other character
// that is not blank on its own.
std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    // Each identifier is one word, and every other non-blank character is a word of its own: "my_t
    // *p" gives "my_t", "*", "p".
    for (size_t i = 0; i < text.size();) {
        size_t end = i + 1;
        if (is_ident_char(text[i]))
            while (end < text.size() && is_ident_char(text[end])) end++;
        if (!is_white_space(text[i])) words.emplace_back(text.substr(i, end - i));
        i = end;
    }
    return words;
}

// The declarations appended to the copy.
std::string probe_declarations(const std::vector<std::string>& parameters) {
    std::string text = "\n";
    for (size_t i = 0; i < parameters.size(); i++) {
        std::string name = probe_prefix + std::to_string(i);
        text += "extern int " + name + "(" + parameters[i] + ");\n";
        text += "extern int " + name + "();\n";
        name = float_prefix + std::to_string(i);
        text += "extern int " + name + "(float);\n";
        text += "extern int " + name + "(" + parameters[i] + ");\n";
    }
    return text;
}

// The number of the probe function with the prefix that a line of
// diagnostics says conflicts, or -1.
long conflicting_probe(std::string_view line, std::string_view prefix) {
    if (line.find("conflicting types") == std::string_view::npos) return -1;
    size_t at = line.find(prefix);
    if (at == std::string_view::npos) return -1;
    at += prefix.size();
    // A digit must follow the prefix, so the prefix met elsewhere in a line does not count;
    // "__promotion_probe_3" gives 3.
    if (at >= line.size() || !is_digit(line[at])) return -1;
    return strtol(std::string(line.substr(at, 12)).c_str(), nullptr, 10);
}

}  // namespace

bool needs_promotion_probe(std::string_view parameter) {
    std::vector<std::string> words = words_of(parameter);
    // A lone word has no type in front of a name.
    if (words.size() < 2) return false;
    bool unknown = false;
    for (size_t i = 0; i + 1 < words.size(); i++) {
        const std::string& w = words[i];
        // Every word but the last must be an identifier and no tag keyword, so "my_t *p" and
        // "struct s x" are not probed. At least one of those words must be no type keyword: "my_t
        // x" is probed and "unsigned short x" is not.
        if (!is_ident_char(w[0]) || w == "struct" || w == "union" || w == "enum") return false;
        unknown = unknown || !is_type_keyword(w);
    }
    return unknown && is_ident_char(words.back()[0]);
}

std::vector<std::string> promoted_by_compiler(const CompileCommand& compile, const char* path,
                                              std::string_view text,
                                              const std::vector<std::string>& parameters) {
    std::vector<std::string> promoted(parameters.size());
    // With no parameters nothing is compiled.
    if (parameters.empty()) return promoted;
    std::string source = write_temporary_source(
        path, std::string(text) + probe_declarations(parameters), "probe");
    if (source.empty()) {
        error("can't make a temporary copy of `%s' to check: %s\n", shorten_name(path),
              error_text(errno));
        // The strings stay empty, so every parameter counts as unchanged.
        return promoted;
    }
    CapturedRun run = run_syntax_check(compile, {}, source.c_str());
    remove_temporary(source);
    std::vector<bool> changed(parameters.size()), not_float(parameters.size());
    for_each_line(run.errors, [&](std::string_view line) {
        long probe = conflicting_probe(line, probe_prefix);
        // Numbers outside the parameter list are ignored.
        if (probe >= 0 && static_cast<size_t>(probe) < changed.size()) changed[probe] = true;
        probe = conflicting_probe(line, float_prefix);
        if (probe >= 0 && static_cast<size_t>(probe) < changed.size()) not_float[probe] = true;
    });
    for (size_t i = 0; i < parameters.size(); i++)
        if (changed[i]) promoted[i] = not_float[i] ? "int" : "double";
    return promoted;
}
