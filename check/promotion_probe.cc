#include "check/promotion_probe.h"

#include <algorithm>
#include <cstdlib>

#include "check/probe_compile.h"
#include "listing/compile.h"
#include "support/captured_run.h"
#include "support/text.h"

namespace {

// The probe functions' names: reserved, so no program's own. The first of
// each parameter conflicts when the promotions change its type; the second
// when that type is not float's.
const char probe_prefix[] = "__promotion_probe_";
const char float_prefix[] = "__promotion_float_";

bool is_type_keyword(std::string_view word) {
    static constexpr std::string_view keywords[] = {
        "void",     "char",   "short",    "int",      "long",  "float",    "double",
        "signed",   "unsigned", "_Bool",  "const",    "volatile", "restrict", "register",
        "__const",  "__volatile__", "__restrict", "__signed__", "__extension__"};
    return std::ranges::find(keywords, word) != std::end(keywords);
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
    if (at >= line.size() || !is_digit(line[at])) return -1;
    return strtol(std::string(line.substr(at, 12)).c_str(), nullptr, 10);
}

}  // namespace

bool needs_promotion_probe(std::string_view parameter) {
    // One look at each word, nothing copied: most parameters are made of
    // keywords and are settled here.
    const char* p = parameter.data();
    const char* end = p + parameter.size();
    bool unknown = false;
    size_t count = 0;
    std::string_view previous;  // the word before this one, so never the last
    for (std::string_view word = next_token(&p, end); !word.empty(); word = next_token(&p, end)) {
        if (count++ > 0) {
            if (!is_ident_char(previous[0]) || previous == "struct" || previous == "union" ||
                previous == "enum")
                return false;
            unknown = unknown || !is_type_keyword(previous);
        }
        previous = word;
    }
    return count >= 2 && unknown && is_ident_char(previous[0]);
}

std::string promotion_probe_text(std::string_view text, const std::vector<std::string>& parameters) {
    return std::string(text) + probe_declarations(parameters);
}

std::vector<std::string> promotions_found(const CapturedRun& run,
                                          const std::vector<std::string>& parameters) {
    std::vector<std::string> promoted(parameters.size());
    std::vector<bool> changed(parameters.size()), not_float(parameters.size());
    for_each_line(run.errors, [&](std::string_view line) {
        long probe = conflicting_probe(line, probe_prefix);
        if (probe >= 0 && static_cast<size_t>(probe) < changed.size()) changed[probe] = true;
        probe = conflicting_probe(line, float_prefix);
        if (probe >= 0 && static_cast<size_t>(probe) < changed.size()) not_float[probe] = true;
    });
    for (size_t i = 0; i < parameters.size(); i++)
        if (changed[i]) promoted[i] = not_float[i] ? "int" : "double";
    return promoted;
}

std::vector<std::string> promoted_by_compiler(const CompileCommand& compile, const char* path,
                                              std::string_view text,
                                              const std::vector<std::string>& parameters) {
    if (parameters.empty()) return {};
    return promotions_found(probe_compile(compile, path, promotion_probe_text(text, parameters)),
                            parameters);
}
