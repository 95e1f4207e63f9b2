/*
 * Finds the names that each editable input file installs as signal handlers: the last argument of
 * a signal-like call, or what a sa_handler member is set to. For each such function that the run
 * made void and whose old-style definition lists only void, it rewrites that definition's record
 * in the arena to take an int parameter, which later conversions write.
 */
#include "ansify/modern_c/signal_handlers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "editing/clean_text.h"
#include "editing/file_selection.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "run/options.h"
#include "support/declarator.h"
#include "support/file_io.h"
#include "support/paths.h"
#include "support/record_arena.h"
#include "support/text.h"

namespace {

// The functions that take a handler as their last argument.
constexpr std::string_view installers[] = {"signal", "sigset", "bsd_signal", "sysv_signal"};

// The name that expression [from, to) is, with blanks, an '&' and
// parentheses around it allowed; empty when it is anything else.
std::string_view bare_name(const char* from, const char* to) {
    // Each pass peels one layer (blanks, a leading '&' or one pair of enclosing parentheses) until
    // none is left: " &(hangup) " gives "hangup".
    for (;;) {
        from = skip_white_space(from, to);
        while (to > from && is_white_space(to[-1])) to--;
        if (from < to && *from == '&') {
            from++;
            continue;
        }
        // The '(' must match the final ')', so "(a) + (b)" is not unwrapped.
        if (from < to && *from == '(' && to[-1] == ')' && match_close_paren(from, to) == to - 1) {
            from++;
            to--;
            continue;
        }
        break;
    }
    // A leading digit rules out numbers, and any other character, as in "pick(1)" or "h ? a : b",
    // gives empty.
    if (from == to || is_digit(*from)) return {};
    for (const char* p = from; p < to; p++)
        if (!is_ident_char(*p)) return {};
    return std::string_view(from, to - from);
}

// The last argument of the call whose list opens at open, as a bare name.
std::string_view last_argument(const char* open, const char* end) {
    const char* close = match_close_paren(open, end);
    if (!close) return {};
    const char* last = open + 1;
    // Keeps the start of the last top-level element, and bare_name trims it up to the closing
    // parenthesis: "(SIGINT, onintr)" gives "onintr", and an empty list gives empty.
    for_each_element(open + 1, close, Braces::plain,
                     [&](const char* from, const char*) { last = from; });
    return bare_name(last, close);
}

// What the member access that ends just before at, "x.sa_handler =", is
// given up to its ';', as a bare name.
std::string_view handler_assigned(const char* at, const char* end) {
    const char* equals = skip_white_space(at, end);
    // A "==" is a comparison, not a store, so "sa.sa_handler == onterm" gives empty.
    if (equals == end || *equals != '=' || (equals + 1 < end && equals[1] == '=')) return {};
    const char* semicolon = std::find(equals + 1, end, ';');
    return semicolon == end ? std::string_view() : bare_name(equals + 1, semicolon);
}

// The name for the added parameter: none of the file's identifiers.
const char* parameter_name(std::string_view text) {
    // Takes the first name that is not an identifier of text; null when all four are, and then no
    // parameter is added.
    for (const char* name : {"sig", "signo", "signum", "sig_number"})
        if (!find_identifier(text.data(), text.data() + text.size(), name)) return name;
    return nullptr;
}

// Makes the record of definition, without parameters, list one: type and
// name.
void add_parameter(DeclRecord* definition, const char* name) {
    std::string parameter = std::string("int ") + name;
    std::string text = definition->text;
    std::string empty = std::string(definition->func->key) + " (void)";
    size_t at = text.find(empty);
    if (at == std::string::npos) return;
    // Replaces the four letters of "void" inside "(void)", so "onintr (void)" becomes "onintr (int
    // sig)"; the record is left unchanged when its text lacks that form.
    text.replace(at + empty.size() - 5, 4, parameter);
    // The record keeps only a pointer, and the local string is gone on return.
    definition->text = arena_copy(text.c_str(), text.size());
    definition->formals->text = arena_copy(parameter.c_str(), parameter.size());
    // The flag stops add_handler_parameters from adding a second parameter.
    definition->parameter_added = true;
}

}  // namespace

std::vector<std::string> installed_handlers(std::string_view clean_text) {
    std::vector<std::string> handlers;
    const char* begin = clean_text.data();
    const char* end = begin + clean_text.size();
    auto add = [&](std::string_view name) {
        // Keeps each name once, in first-seen order, and drops the empty names that bare_name
        // gives for anything else.
        if (!name.empty() && std::find(handlers.begin(), handlers.end(), name) == handlers.end())
            handlers.emplace_back(name);
    };
    for (const char* p = begin; p < end; p++) {
        // Only the start of a word is looked at, so "mysignal" is read whole and never matches
        // "signal".
        if (!is_ident_char(*p) || (p > begin && is_ident_char(p[-1]))) continue;
        const char* word_end = p;
        while (word_end < end && is_ident_char(*word_end)) word_end++;
        std::string_view word(p, word_end - p);
        const char* next = skip_white_space(word_end, end);
        if (std::find(std::begin(installers), std::end(installers), word) != std::end(installers) &&
            next < end && *next == '(') {
            add(last_argument(next, end));
        } else if (word == "sa_handler") {
            const char* before = p;
            while (before > begin && is_white_space(before[-1])) before--;
            // Blanks may stand between the member name and its '.' or '->'; a plain sa_handler
            // variable is not counted.
            bool member = (before > begin && before[-1] == '.') ||
                          (before - begin >= 2 && before[-1] == '>' && before[-2] == '-');
            if (member) add(handler_assigned(word_end, end));
        }
        p = word_end - 1;
    }
    return handlers;
}

void add_handler_parameters(Declarations& declarations, const Options& options,
                            const VoidReturns& made_void) {
    for (const char* source : options.input_files) {
        std::string text;
        if (!may_be_edited(options.directories, options.excludes, source) ||
            read_whole_file(source, &text) != 0)
            continue;
        std::string clean = " " + text;
        build_clean_copy(clean.data() + 1, clean.data() + clean.size());
        for (const std::string& handler : installed_handlers(std::string_view(clean).substr(1))) {
            if (!made_void.count(handler)) continue;
            NameEntry* entry = find_entry(declarations.functions, handler.c_str());
            if (!entry) continue;
            for (DeclRecord* r = entry->first_decl; r; r = r->next_same_func) {
                // Takes only unprototyped definitions whose listed formals are exactly "void" and
                // that have no parameter added yet.
                if (!r->is_definition || r->is_prototyped || r->parameter_added || !r->formals ||
                    strcmp(r->formals->text, "void") != 0)
                    continue;
                std::string defined;
                // The name is chosen against the definition's own file, which may not be the
                // source that installs the handler; an unreadable file leaves the record
                // unchanged.
                if (read_whole_file(r->file->entry->key, &defined) != 0) continue;
                if (const char* name = parameter_name(defined)) add_parameter(r, name);
            }
        }
    }
}
