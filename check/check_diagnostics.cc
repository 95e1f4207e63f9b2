#include "check/check_diagnostics.h"

#include <cstdlib>
#include <cstring>

#include "support/text.h"

const char* const error_by_default_classes[] = {
    "implicit-function-declaration", "implicit-int",  "int-conversion",
    "incompatible-pointer-types",    "return-mismatch", "declaration-missing-parameter-type",
};
const size_t error_by_default_count =
    sizeof error_by_default_classes / sizeof error_by_default_classes[0];

namespace {

const char* const kinds[] = {"fatal error", "error", "warning", "note"};

// The place at the start of line ("FILE:LINE:" with an optional
// "COLUMN:"), and where the text after it starts; false when there is none.
// A line without a number ("cc1: error: ...") has line 0.
bool read_place(std::string_view line, DiagnosticPlace* place, size_t* rest) {
    for (size_t colon = line.find(':'); colon != std::string_view::npos && colon > 0;
         colon = line.find(':', colon + 1)) {
        size_t end = colon + 1;
        while (end < line.size() && is_digit(line[end])) end++;
        if (end == colon + 1 || end >= line.size() || line[end] != ':') {
            // "cc1: error:" names no line.
            if (line.compare(colon, 2, ": ") == 0) {
                place->file = std::string(line.substr(0, colon));
                place->line = 0;
                *rest = colon + 1;
                return true;
            }
            continue;
        }
        place->file = std::string(line.substr(0, colon));
        place->line = atoi(std::string(line.substr(colon + 1, end - colon - 1)).c_str());
        size_t column_end = end + 1;
        while (column_end < line.size() && is_digit(line[column_end])) column_end++;
        if (column_end > end + 1 && column_end < line.size() && line[column_end] == ':') {
            place->column = atoi(std::string(line.substr(end + 1, column_end - end - 1)).c_str());
            end = column_end;
        }
        *rest = end + 1;
        return true;
    }
    return false;
}

// The identifiers quoted in text: between '...' or the typographic quotes
// the compiler writes in a UTF-8 locale.
std::vector<std::string> quoted_identifiers(std::string_view text) {
    static const char* const opening[] = {"'", "\xE2\x80\x98"};
    static const char* const closing[] = {"'", "\xE2\x80\x99"};
    std::vector<std::string> names;
    for (int kind = 0; kind < 2; kind++) {
        size_t open_length = strlen(opening[kind]);
        for (size_t at = text.find(opening[kind]); at != std::string_view::npos;) {
            size_t begin = at + open_length;
            size_t end = text.find(closing[kind], begin);
            if (end == std::string_view::npos) break;
            std::string_view name = text.substr(begin, end - begin);
            bool identifier = !name.empty() && !is_digit(name[0]);
            for (char c : name) identifier = identifier && is_ident_char(c);
            if (identifier) names.emplace_back(name);
            at = text.find(opening[kind], end + strlen(closing[kind]));
        }
    }
    return names;
}

// The class a message ends with ("[-Wint-conversion]",
// "[-Werror=int-conversion]"), taken off the message; empty when none.
std::string take_class(std::string& message) {
    if (message.empty() || message.back() != ']') return "";
    size_t open = message.rfind(" [-W");
    if (open == std::string::npos) return "";
    std::string name = message.substr(open + 4, message.size() - open - 5);
    message.erase(open);
    if (name.starts_with("error=")) name.erase(0, 6);
    return name;
}

// Takes off the name the compiler suggests for a misspelt one ("...; did
// you mean 'f0'?"): a guess from whatever else is declared, it names
// nothing the diagnostic is about, and changes with every declaration the
// run adds.
void take_suggestion(std::string& message) {
    size_t at = message.rfind("; did you mean ");
    if (at != std::string::npos && message.ends_with("?")) message.erase(at);
}

}  // namespace

std::vector<Diagnostic> read_diagnostics(std::string_view messages) {
    std::vector<Diagnostic> found;
    for_each_line(messages, [&](std::string_view line) {
        if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
        DiagnosticPlace place;
        size_t rest = 0;
        if (!read_place(line, &place, &rest)) return;
        std::string_view after = line.substr(rest);
        if (after.starts_with(" ")) after.remove_prefix(1);
        for (const char* kind : kinds) {
            size_t length = strlen(kind);
            if (after.compare(0, length, kind) != 0 || after.compare(length, 2, ": ") != 0)
                continue;
            std::string message(after.substr(length + 2));
            if (strcmp(kind, "note") == 0) {
                if (found.empty()) return;
                Diagnostic& owner = found.back();
                owner.note_places.push_back(place);
                for (std::string& name : quoted_identifiers(message))
                    owner.note_quoted.push_back(std::move(name));
                return;
            }
            Diagnostic diagnostic;
            diagnostic.place = place;
            diagnostic.kind = kind;
            diagnostic.warning_class = take_class(message);
            take_suggestion(message);
            diagnostic.quoted = quoted_identifiers(message);
            diagnostic.message = std::move(message);
            found.push_back(std::move(diagnostic));
            return;
        }
    });
    return found;
}
