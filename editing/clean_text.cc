#include "editing/clean_text.h"

#include "support/text.h"

namespace {

// One pass over a range; p never passes end, and p[1] is read only below end.
struct Cleaner {
    char* p;
    char* end;

    bool next_is(char c) const { return p + 1 < end && p[1] == c; }

    // Blanks the character at p; newlines stay so that lines keep their numbers.
    void blank() {
        if (!is_white_space(*p)) *p = ' ';
    }

    void blank_rest() {
        for (; p < end; p++) blank();
    }

    // A string or character literal opening at p. As for the compiler, a
    // newline that no backslash splices ends it (an apostrophe in the text
    // of an "#if 0" group opens no literal beyond its line). Returns false
    // when the text ends before its closing delimiter.
    bool literal(char delimiter) {
        bool backslash = false;  // the character before p was a backslash
        for (;;) {
            if (p + 1 >= end) {
                blank_rest();
                return false;
            }
            bool splices = *p == '\\' || (*p == '\r' && backslash);
            if (p[1] == '\n' && !splices) {
                blank();
                p++;
                return true;
            }
            if (p[1] == delimiter && *p != '\\') break;
            // An escaped character, an escaped delimiter or backslash included,
            // can never end the literal.
            if (*p == '\\' && !is_white_space(p[1])) p[1] = ' ';
            backslash = *p == '\\';
            blank();
            p++;
        }
        // The last character before the closing delimiter; a character
        // constant loses even its white space, but no newline.
        if (delimiter == '\'' && *p != '\n') *p = ' ';
        blank();
        p += 2;
        return true;
    }

    // A preprocessing directive whose '#' is at p: it runs to the first
    // newline not preceded by a backslash, which stays.
    void directive() {
        while (p + 1 < end && !(p[1] == '\n' && *p != '\\')) {
            if (*p != '\n') *p = ' ';
            p++;
        }
        if (*p != '\n') *p = ' ';
        p += (p + 1 < end) ? 2 : 1;
    }

    // A comment whose "//" is at p: it runs to the first newline not
    // preceded by a backslash, which stays.
    void line_comment() {
        bool spliced = false;  // a backslash, perhaps with a CR, came last
        for (; p < end; p++) {
            if (*p == '\n' && !spliced) return;
            spliced = *p == '\\' || (spliced && *p == '\r');
            blank();
        }
    }

    // A comment whose "/*" is at p. Returns false when the text ends first.
    bool comment() {
        p[0] = p[1] = ' ';
        p += 2;
        for (; p < end; p++) {
            if (*p == '*' && next_is('/')) {
                p[0] = p[1] = ' ';
                p += 2;
                return true;
            }
            blank();
        }
        return false;
    }
};

}  // namespace

bool build_clean_copy(char* begin, char* end) {
    Cleaner cleaner{begin, end};
    char*& p = cleaner.p;
    bool line_has_content = false;
    while (p < end) {
        switch (*p) {
            case '\b': case '\t': case '\v': case '\f': case '\r': case ' ':
                p++;
                break;
            case '\n':
                line_has_content = false;
                p++;
                break;
            case '"':
            case '\'':
                line_has_content = true;
                if (!cleaner.literal(*p)) return false;
                break;
            case '#':
                if (line_has_content) {
                    p++;
                } else {
                    cleaner.directive();
                }
                break;
            case '/':
                if (cleaner.next_is('*')) {
                    line_has_content = true;
                    if (!cleaner.comment()) return false;
                } else if (cleaner.next_is('/')) {
                    // The compiler that makes the listings takes this for
                    // a comment too.
                    line_has_content = true;
                    cleaner.line_comment();
                } else {
                    line_has_content = true;
                    p++;
                }
                break;
            case '\\':
                if (cleaner.next_is('\n')) {
                    *p++ = ' ';
                } else {
                    line_has_content = true;
                    p++;
                }
                break;
            default:
                line_has_content = true;
                p++;
        }
    }
    return true;
}
