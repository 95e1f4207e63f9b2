// The compiler's diagnostics as the check reads them: each with its place,
// its kind, the class of warning it belongs to and the names it quotes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A place the compiler names: the file as it wrote it, the line and the
// column of its caret (counted as the compiler shows a line, tabs to the
// next multiple of eight; 0 when it names none).
struct DiagnosticPlace {
    std::string file;
    int line = 0;
    int column = 0;
};

// One diagnostic ("FILE:LINE:COLUMN: KIND: MESSAGE [-WCLASS]") with the
// notes that follow it.
struct Diagnostic {
    DiagnosticPlace place;
    std::string kind;     // "error", "warning" or "fatal error"
    std::string message;  // without the class
    // The warning class it belongs to ("int-conversion" for [-Wint-conversion]
    // or [-Werror=int-conversion]); empty when it names none.
    std::string warning_class;
    std::vector<std::string> quoted;  // the identifiers it quotes, in order
    // The places its notes name ("previous declaration of 'f' was here"),
    // and the identifiers they quote.
    std::vector<DiagnosticPlace> note_places;
    std::vector<std::string> note_quoted;

    // True when the compile fails for it.
    bool is_error() const { return kind == "error" || kind == "fatal error"; }
};

// The diagnostics of the compiler's messages, in their order; lines that
// are not diagnostics (the source lines it shows, "In function" lines) are
// passed over, and a note belongs to the diagnostic before it.
std::vector<Diagnostic> read_diagnostics(std::string_view messages);

// The warning classes that GCC 14 makes errors by default, as their
// -Werror= options for older compilers.
extern const char* const error_by_default_classes[];
extern const size_t error_by_default_count;
