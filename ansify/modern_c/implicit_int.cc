#include "ansify/modern_c/implicit_int.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "ansify/modern_c/declared_type.h"
#include "check/probe_compile.h"
#include "editing/clean_text.h"
#include "editing/defined_macros.h"
#include "editing/file_selection.h"
#include "run/options.h"
#include "support/c_declaration.h"
#include "support/declarator.h"
#include "support/diagnostics.h"
#include "support/file_io.h"
#include "support/paths.h"
#include "support/text.h"

namespace {

// GCC's words for a declarator without a type; the name follows, quoted.
constexpr std::string_view defaults_to_int = ": warning: type defaults to ";
constexpr std::string_view declaration_of = " in declaration of ";

// The identifier that follows at, past the quote that opens it (ASCII or
// UTF-8).
std::string_view quoted_name(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && !is_ident_char(text[start])) start++;
    size_t end = start;
    while (end < text.size() && is_ident_char(text[end])) end++;
    return text.substr(start, end - start);
}

// The number that ends text after its last ':', removed from text; -1 when
// there is none.
long take_number(std::string_view& text) {
    size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon + 1 >= text.size()) return -1;
    for (size_t i = colon + 1; i < text.size(); i++)
        if (!is_digit(text[i])) return -1;
    long number = strtol(std::string(text.substr(colon + 1)).c_str(), nullptr, 10);
    text = text.substr(0, colon);
    return number;
}

// The position of name on the line [line, end) where the compiler counts
// column, tabs reaching the next multiple of 8; null when it is not there.
const char* name_at_column(const char* line, const char* end, std::string_view name, int column) {
    int at = 1;
    for (const char* p = line; p < end; p++) {
        bool starts = (p == line || !is_ident_char(p[-1])) &&
                      std::string_view(p, std::min<size_t>(end - p, name.size())) == name &&
                      (p + name.size() == end || !is_ident_char(p[name.size()]));
        if (starts && at == column) return p;
        at = *p == '\t' ? (at - 1) / 8 * 8 + 9 : at + 1;
    }
    return nullptr;
}

// True when the ',' at comma separates parameters, not declarators: a '('
// no ')' closes stands before it in the statement.
bool separates_parameters(const char* comma, const char* begin) {
    int depth = 0;
    for (const char* p = comma - 1; p >= begin; p--) {
        if (*p == ')') depth++;
        if (*p == '(' && --depth < 0) return true;
        if (*p == ';' || *p == '{' || *p == '}') return false;
    }
    return false;
}

// Where "int " goes for the declarator named at name, in the clean copy
// that starts at begin; null as int_offset says.
const char* int_position(const char* begin, const char* name,
                         const std::unordered_set<std::string>& typeless) {
    const char* p = name - 1;
    const char* first = name;  // of the pointer marks and the name
    for (;;) {
        while (p >= begin && (is_white_space(*p) || *p == '*')) {
            if (*p == '*') first = p;
            p--;
        }
        if (p < begin || !is_ident_char(*p)) break;
        std::string_view word = identifier_before(p + 1, begin - 1);
        if (word.empty() || (!is_typeless_specifier(word) && !typeless.count(std::string(word))))
            return nullptr;
        p = word.data() - 1;
    }
    if (p >= begin && *p == ',' && !separates_parameters(p, begin)) return nullptr;
    if (p >= begin && !strchr(";{}(,)", *p)) return nullptr;
    return first;
}

}  // namespace

std::map<std::string, std::vector<ImplicitInt>> implicit_ints_in(const std::string& messages,
                                                                 const std::string& directory) {
    std::map<std::string, std::vector<ImplicitInt>> ints;
    for_each_line(messages, [&](std::string_view message) {
        size_t at = message.find(defaults_to_int);
        if (at == std::string_view::npos) return;
        size_t of = message.find(declaration_of, at);
        if (of == std::string_view::npos) return;
        std::string_view name = quoted_name(message.substr(of + declaration_of.size()));
        std::string_view place = message.substr(0, at);
        long column = take_number(place);
        long line = take_number(place);
        if (name.empty() || column < 1 || line < 1 || place.empty()) return;
        char* path = absolutize_name(directory.empty() ? nullptr : directory.c_str(),
                                     std::string(place).c_str());
        std::vector<ImplicitInt>& file = ints[path];
        free(path);
        ImplicitInt found{static_cast<int>(line), static_cast<int>(column), std::string(name)};
        for (const ImplicitInt& known : file)
            if (known.line == found.line && known.column == found.column) return;
        file.push_back(found);
    });
    return ints;
}

size_t int_offset(const char* begin, const char* end, const ImplicitInt& implicit,
                  const std::unordered_set<std::string>& typeless) {
    // The byte before begin is looked at, never taken.
    const char* start = begin;
    for (int line = 1; line < implicit.line && start < end; start++)
        if (*start == '\n') line++;
    const char* line_end = start;
    while (line_end < end && *line_end != '\n') line_end++;
    const char* name = name_at_column(start, line_end, implicit.name, implicit.column);
    const char* at = name ? int_position(begin, name, typeless) : nullptr;
    return at ? at - begin : std::string::npos;
}

void find_implicit_ints(const Options& options, const CompileCommand& compile,
                        const OwnCommands& own_commands, const ImplicitIntAnswers& answers,
                        DeferredEdits& edits) {
    std::map<std::string, std::vector<ImplicitInt>> ints;
    for (const char* source : options.input_files) {
        const CompileCommand& command = command_for(source, compile, &own_commands);
        char* absolute = absolutize_name(nullptr, source);
        auto answered = answers.find(absolute);
        free(absolute);
        std::string messages = answered != answers.end()
                                   ? answered->second
                                   : probe_source(command, {implicit_int_flag}, source).errors;
        for (auto& [path, found] : implicit_ints_in(messages, command.directory)) {
            std::vector<ImplicitInt>& known = ints[path];
            for (const ImplicitInt& implicit : found) {
                bool seen = false;
                for (const ImplicitInt& k : known)
                    seen = seen || (k.line == implicit.line && k.column == implicit.column);
                if (!seen) known.push_back(implicit);
            }
        }
    }
    for (const auto& [path, found] : ints) {
        std::string text;
        if (!may_be_edited(options.directories, options.excludes, path.c_str()) ||
            read_whole_file(path.c_str(), &text) != 0)
            continue;
        // A guard byte before the clean copy: the walks back look at it.
        std::string clean = " " + text;
        build_clean_copy(clean.data() + 1, clean.data() + clean.size());
        std::unordered_set<std::string> typeless = typeless_macros(text);
        for (const ImplicitInt& implicit : found) {
            size_t offset =
                int_offset(clean.data() + 1, clean.data() + clean.size(), implicit, typeless);
            if (offset != std::string::npos)
                edits[path].edits.push_back({implicit.line, offset, 0, "int "});
        }
    }
}
