/*
 * Rewrites parameter text taken from the source in two ways: BlankCollapser and collapse_blanks
 * shrink white space, and without_register drops storage-class words. Both step over comments and
 * string or character literals whole, through end_of_comment_or_literal, so nothing inside them
 * changes. BlankCollapser keeps its state between calls to feed, so a text given in pieces comes
 * out as if it were fed whole; collapse_blanks is one feed into a fresh string.
 */
#include "ansify/parameter_lists/parameter_spelling.h"

#include <algorithm>

#include "support/text.h"

// The end of the comment or literal that starts at at, or at when none
// starts there. An unterminated one runs to the end of text.
static size_t end_of_comment_or_literal(std::string_view text, size_t at) {
    if (text.substr(at, 2) == "/*") {
        size_t end = text.find("*/", at + 2);
        return end == std::string_view::npos ? text.size() : end + 2;
    }
    if (text.substr(at, 2) == "//") {
        size_t end = text.find('\n', at);
        return end == std::string_view::npos ? text.size() : end;
    }
    // A literal runs to its matching quote, and each backslash takes the next character with it:
    // in '\'' the backslash carries the middle quote, so the literal ends at the third one.
    if (text[at] != '"' && text[at] != '\'') return at;
    size_t p = at + 1;
    while (p < text.size() && text[p] != text[at]) p += text[p] == '\\' ? 2 : 1;
    return p < text.size() ? p + 1 : text.size();
}

void BlankCollapser::feed(std::string_view piece) {
    for (size_t p = 0; p < piece.size();) {
        if (is_white_space(piece[p])) {
            // Only the first character of a run of white space acts. After a "//" comment the run
            // becomes a line break at once; otherwise one blank waits for the next character, so
            // runs at either end leave nothing.
            if (!in_blanks && after_line_comment) out->push_back('\n');
            else if (!in_blanks && started) pending_blank = true;
            in_blanks = true;
            after_line_comment = false;
            p++;
            continue;
        }
        if (pending_blank) out->push_back(' ');
        pending_blank = false;
        in_blanks = false;
        started = true;
        size_t end = end_of_comment_or_literal(piece, p);
        if (end > p) {
            out->append(piece.substr(p, end - p));
            after_line_comment = piece.substr(p, 2) == "//";
            p = end;
            continue;
        }
        // The characters up to the next blank, comment or literal go at once.
        size_t run = p + 1;
        // Stopping at '/' lets the next turn see whether a comment starts there.
        while (run < piece.size() && !is_white_space(piece[run]) && piece[run] != '/' &&
               piece[run] != '"' && piece[run] != '\'')
            run++;
        out->append(piece.substr(p, run - p));
        p = run;
        after_line_comment = false;
    }
}

std::string collapse_blanks(std::string_view text) {
    std::string result;
    BlankCollapser collapsed{&result};
    collapsed.feed(text);
    return result;
}

std::string without_register(std::string_view text, const std::vector<std::string>& spellings) {
    std::string result;
    for (size_t p = 0; p < text.size();) {
        size_t end = end_of_comment_or_literal(text, p);
        if (end > p) {
            result.append(text.substr(p, end - p));
            p = end;
            continue;
        }
        if (!is_ident_char(text[p])) {
            result.push_back(text[p++]);
            continue;
        }
        size_t after = p;
        while (after < text.size() && is_ident_char(text[after])) after++;
        std::string_view word = text.substr(p, after - p);
        bool dropped = word == "register" ||
                       std::find(spellings.begin(), spellings.end(), word) != spellings.end();
        if (!dropped) {
            result.append(word);
            p = after;
            continue;
        }
        // The white space after a dropped word goes with it, so "const register  int n" gives
        // "const int n".
        p = after;
        while (p < text.size() && is_white_space(text[p])) p++;
    }
    return result;
}
