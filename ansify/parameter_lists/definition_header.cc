#include "ansify/parameter_lists/definition_header.h"

#include <string>
#include <vector>

#include "editing/edited_file.h"
#include "editing/list_rewrite.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "support/declarator.h"
#include "support/text.h"

// Steps back from position, never reaching the text already edited.
static const char* step_back(EditedFile& file, const char* position) {
    file.expect_sane(position - 1 > file.last_edited(), position);
    return position - 1;
}

// True when the parentheses that close at close hold the condition of a
// statement ("if (x) return;"), which a definition written on one line may
// hold in its body: no declarator's list.
static bool closes_condition(EditedFile& file, const char* close) {
    const char* open = ::match_open_paren(close, file.last_edited() + 1);
    if (!open) return false;
    const char* end = open;
    while (end - 1 > file.last_edited() && is_white_space(end[-1])) end--;
    std::string_view word = identifier_before(end, file.last_edited());
    return word == "if" || word == "while" || word == "for" || word == "switch";
}

// The '{' that opens the body on the line [line_start, end): the leftmost
// one that the line does not close, or that the line's last '}' closes;
// end when there is none (a structure's braces close before the line's end).
static const char* body_brace_on_line(const char* line_start, const char* end) {
    const char* last = end;
    while (last > line_start && is_white_space(last[-1])) last--;
    std::vector<const char*> open;
    const char* body = end;
    for (const char* p = line_start; p < end; p++) {
        if (*p == '{') open.push_back(p);
        if (*p != '}' || open.empty()) continue;
        if (p + 1 == last && open.back() < body) body = open.back();
        open.pop_back();
    }
    if (!open.empty() && open.front() < body) body = open.front();
    return body;
}

const char* find_header_close(EditedFile& file, const char* line_start) {
    const char* end = end_of_line(file, line_start);
    // A body that opens on the line holds parentheses of its own, a cast's
    // or a call's, which no declaration follows: the header ends before
    // its '{'.
    const char* p = body_brace_on_line(line_start, end) - 1;
    file.expect_sane(p > file.last_edited(), p);
    for (;;) {
        while (*p != ')') p = step_back(file, p);
        const char* next = file.skip_blanks_after(p);
        // A declaration may begin with '_': a reserved type name, or a
        // macro that declares a parameter of its own.
        if ((*next == '{' || is_letter(*next) || *next == '_') && !closes_condition(file, p))
            return p;
        p = step_back(file, p);
    }
}

const char* find_body_open(EditedFile& file, const char* close) {
    const char* body_open = close;
    do {
        body_open++;
        file.expect_sane(body_open < file.clean_end);
    } while (*body_open != '{');
    return body_open;
}

// Where the walk of a header's lists, which found open as its leftmost
// list, stopped short of the lists asked for: the first character before
// open that does not continue "))", blanks allowed before the lists; limit
// when the walk reached it, the first position not yet edited.
static const char* end_of_list_walk(const char* open, const char* limit) {
    const char* p = open - 1;
    while (p > limit && is_white_space(*p)) p--;
    if (p <= limit) return limit;
    return *p != ')' ? p : p - 1;
}

HeaderLists locate_header_lists(EditedFile& file, const char* close, int count) {
    file.expect_sane(count >= 1, close);
    const char* limit = file.last_edited() + 1;
    // The lists from right to left; a function returning a pointer to a
    // function reads (*name(list1))(list2), blanks allowed only before list2.
    std::vector<ParamList> lists = lists_backward(close, limit, count);
    file.expect_sane(!lists.empty(), limit);
    if (static_cast<int>(lists.size()) < count)
        file.give_up_confused(end_of_list_walk(lists.back().open, limit));
    HeaderLists header;
    header.lists.assign(lists.rbegin(), lists.rend());

    const char* p = header.lists.front().open - 1;
    while (p >= limit && is_white_space(*p)) p--;
    file.expect_sane(p >= limit, limit);
    // The name may start right after the edited text (at the start of the
    // file): the character before it is looked at, never taken.
    header.name = identifier_before(p + 1, limit - 1);
    file.expect_sane(!header.name.empty(), p + 1);
    return header;
}

// The return type the listed prototype text gives the function name:
// what stands between its storage class and the name.
static std::string listed_return_type(const char* text, const char* name) {
    std::string_view listed(text);
    size_t space = listed.find(' ');
    size_t at = listed.find(std::string(" ") + name + " (", space);
    if (space == std::string_view::npos || at == std::string_view::npos) return "int";
    return std::string(listed.substr(space + 1, at - space - 1));
}

bool lacks_return_type(const SourceText& file, const HeaderLists& header) {
    // The walk only reads the clean copy, which edits leave as it was.
    const char* limit = file.clean_begin - 1;
    const char* p = header.name.data() - 1;
    for (;;) {
        while (p > limit && is_white_space(*p)) p--;
        if (p > limit && is_ident_char(*p)) {
            std::string_view word = identifier_before(p + 1, limit);
            // A storage class says nothing of the type, nor a macro of one.
            if (word.empty() || (word != "static" && word != "extern" &&
                                 !file.typeless_macros.count(std::string(word))))
                return false;
            p = word.data() - 1;
            continue;
        }
        // The start of the file, or the end of what came before.
        return p <= limit || *p == ';' || *p == '}';
    }
}

size_t add_missing_return_type(EditedFile& file, const DeclRecord* record,
                               const HeaderLists& header, const char* return_type) {
    if (!lacks_return_type(file, header)) return 0;
    std::string type = return_type ? return_type : listed_return_type(record->text, record->func->key);
    // Implicit int made explicit changes no type: the edit stands even when
    // the function's others are held back. Any other type is the function's.
    if (type == "int")
        file.insert_untied(header.name.data(), type + " ");
    else
        file.insert(header.name.data(), type + " ");
    return type.size() + 1;
}
