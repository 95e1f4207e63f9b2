// What a file being edited has declared where a declaration would go in.
// Whether the types an inserted declaration names are in scope there is
// the compiler's to say: one syntax-only compile of a copy of the file with
// every candidate declaration at its place tells which of them it accepts.
// Tags are settled by the file's text, erring on the side of "not
// declared": a declaration of a tag that is in scope already is harmless.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CompileCommand;
struct Declarations;
struct SourceText;

// A declaration that may go into a file, before the byte at offset.
struct ScopeQuestion {
    size_t offset;
    std::string text;
};

// What the compiler said of a declaration at its place.
struct ScopeAnswer {
    bool fits = true;                  // no error on its line
    std::vector<std::string> missing;  // the type names it did not know there, in order
};

// Compiles, syntax only with compile, a copy of text (the file at path, an
// absolute name) holding the text of each question on a line of its own at
// its offset, and answers each question. Nothing, after an error message,
// when the copy cannot be made or the compiler cannot be run.
std::optional<std::vector<ScopeAnswer>> ask_compiler_about_scope(
    const CompileCommand& compile, const char* path, std::string_view text,
    const std::vector<ScopeQuestion>& questions);

// The headers named by the #include lines of file's text before point, as
// written between the quotes or angle brackets.
std::vector<std::string> included_headers(const SourceText& file, const char* point);

// True when the tag ("struct utimbuf") is written at file scope (outside
// every brace and parenthesis) in the clean copy before point, or occurs in
// the text of a record of one of headers (a file of declarations whose name
// ends in "/" and the header's name).
bool tag_declared_before(const SourceText& file, const char* point, std::string_view tag,
                         const std::vector<std::string>& headers, Declarations& declarations);
