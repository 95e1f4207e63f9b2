// How a parameter's text taken from the source is spelled in a new header
// or declaration: its words, comments and macros as the author wrote them,
// its white space as a maintainer would write it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// text with each run of white space outside comments and literals made one
// blank, and none at either end. A line break that ends a "//" comment
// stays one: the code after it would join the comment.
std::string collapse_blanks(std::string_view text);

// Appends to *out, fed piece by piece, a text with its blanks collapsed as
// collapse_blanks does: the pieces are collapsed as the one text they make
// together (a comment or literal must not run from one piece into the next).
struct BlankCollapser {
    std::string* out;
    bool started = false;             // a character has been written
    bool in_blanks = false;           // the last character given was white space
    bool pending_blank = false;       // a run of white space awaits the next character
    bool after_line_comment = false;  // the last thing given was a "//" comment

    void feed(std::string_view piece);
};

// text without the storage class `register' (and the blanks after it)
// outside comments and literals, nor the words of spellings (the macros
// that stand for it): it says how a definition keeps a parameter, which a
// prototype declaration has no say in.
std::string without_register(std::string_view text,
                             const std::vector<std::string>& spellings = {});
