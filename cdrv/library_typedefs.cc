/*
 * Reads the typedefs of the preprocessed library headers into a table, then rewrites library
 * prototypes so that reserved type names and tags give way to a public typedef or to the type they
 * stand for. read_typedefs splits the token stream into statements, files each typedef's
 * specifiers and declarator, and then picks, for each reserved name, the single public typedef
 * defined as exactly it. resolve_reserved_types tokenizes one prototype and applies
 * resolve_declaration until nothing changes or most_rounds passes are done; each pass also reaches
 * every parameter through resolve_declarator. joined writes the tokens back, and resolve_listing
 * applies all this to the prototype part of each listing line.
 */
#include "cdrv/library_typedefs.h"

#include <algorithm>
#include <map>
#include <optional>

#include "listing/listing_line.h"
#include "support/c_declaration.h"
#include "support/declarator.h"
#include "support/text.h"

namespace {

using Tokens = std::vector<std::string>;

// A resolved declaration has nested resolutions at most this deep; a
// typedef defined through itself stops there.
constexpr int most_rounds = 8;

// Only the first character decides, so callers pass non-empty tokens; a number such as 8 counts as
// a word too, which is why is_identifier checks for a leading digit.
bool is_word(const std::string& token) { return is_ident_char(token[0]); }

bool is_tag_keyword(const std::string& token) {
    return token == "struct" || token == "union" || token == "enum";
}

bool is_qualifier(const std::string& token) {
    return token == "const" || token == "volatile" || token == "restrict" ||
           token == "__restrict" || token == "__restrict__" || token == "__const" ||
           token == "__volatile__" || token == "_Atomic";
}

// A user's identifier: a word that is no keyword and no number.
bool is_identifier(const std::string& token) {
    return is_word(token) && !is_digit(token[0]) && !is_declaration_keyword(token);
}

// The tokens of text, preprocessing lines left out.
Tokens tokens_of(std::string_view text) {
    // Lines whose first non-blank character is '#' are dropped before tokenizing, so the file
    // names and numbers of line markers never become tokens.
    std::string kept;
    for_each_line(text, [&](std::string_view line) {
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] != '#') {
            kept += line;
            kept += '\n';
        }
    });
    // Each token is copied out as its own string, because kept is local and does not outlive the
    // call.
    Tokens tokens;
    for (const DeclarationToken& token : declaration_tokens(kept))
        tokens.emplace_back(token.in(kept));
    return tokens;
}

// The index after the bracket that closes the one opened at tokens[open].
size_t past_group(const Tokens& tokens, size_t open, size_t end) {
    const std::string opener = tokens[open];
    // Any opener other than '(' or '[' is taken to be '{'.
    const std::string closer = opener == "(" ? ")" : opener == "[" ? "]" : "}";
    size_t close = group_close(open, end, [&](size_t i) {
        return tokens[i] == opener ? 1 : tokens[i] == closer ? -1 : 0;
    });
    // An unmatched bracket yields end, so a caller that resumes at the result stops at the end of
    // its range.
    return close < end ? close + 1 : end;
}

// The tokens joined as a listing writes a declaration: "int (*) (const
// void *, int)".
std::string joined(const Tokens& tokens) {
    std::string text;
    // Tracing int ( * ) ( const void * , int ): the '(' after int and the '(' after ')' get a
    // space, '*' after '(' does not, the '*' after void does, and int after ',' does, giving "int
    // (*) (const void *, int)".
    for (size_t i = 0; i < tokens.size(); i++) {
        const std::string& token = tokens[i];
        if (i > 0) {
            const std::string& previous = tokens[i - 1];
            bool after_word = is_word(previous) || previous == ")";
            if ((is_word(token) && (is_word(previous) || previous == ",")) ||
                ((token == "*" || token == "(") && after_word) || (token == "." && previous == ","))
                text += ' ';
        }
        text += token;
    }
    return text;
}

// The typedef statement tokens[begin, end) (after "typedef") filed in table.
void read_typedef(const Tokens& tokens, size_t begin, size_t end, TypedefTable& table) {
    Tokens specifiers;
    bool usable = true;
    bool seen_type = false;
    size_t k = begin;
    // Collects specifiers: a tag keyword with its optional name, attribute and typeof groups
    // skipped, and keywords; the first non-keyword word before any type is the underlying name,
    // and any later identifier ends the loop as the new name.
    while (k < end) {
        const std::string& token = tokens[k];
        if (is_tag_keyword(token)) {
            specifiers.push_back(token);
            seen_type = true;
            k++;
            bool tagged = k < end && is_identifier(tokens[k]);
            if (tagged) specifiers.push_back(tokens[k++]);
            // After a body, the specifiers can stand in elsewhere only as a named tag; an
            // anonymous body leaves the entry's specifiers empty, so resolve_declaration keeps the
            // name, as it does for __fsid_t in the tests.
            if (k < end && tokens[k] == "{") {
                k = past_group(tokens, k, end);
                usable = usable && tagged;
            }
        } else if (token == "__attribute__" || token == "typeof" || token == "__typeof__") {
            // An __attribute__ group is dropped and the typedef stays usable; a typeof group makes
            // it unusable; a keyword with no '(' after it is stepped over alone.
            usable = usable && token == "__attribute__";
            k = k + 1 < end && tokens[k + 1] == "(" ? past_group(tokens, k + 1, end) : k + 1;
        } else if (is_word(token) && (is_declaration_keyword(token) || !seen_type)) {
            // A keyword sets seen_type only when is_type_specifier_keyword accepts it, so storage
            // classes do not stop a following typedef name from being taken as the type.
            if (!is_declaration_keyword(token) || is_type_specifier_keyword(token)) seen_type = true;
            specifiers.push_back(token);
            k++;
        } else {
            break;
        }
    }
    // Each declarator of the list names one type.
    while (k < end) {
        size_t stop = k;
        int depth = 0;
        // The declarator runs to the next comma outside parentheses and brackets, so the commas of
        // a function typedef's parameter list stay inside it.
        for (; stop < end && !(depth == 0 && tokens[stop] == ","); stop++) {
            if (tokens[stop] == "(" || tokens[stop] == "[") depth++;
            if (tokens[stop] == ")" || tokens[stop] == "]") depth--;
        }
        // The first identifier is the new name: in "(*__compar_fn_t) (const void *, const void *)"
        // before_name gets "(", "*" and after_name everything from ")" on.
        size_t name = k;
        while (name < stop && !is_identifier(tokens[name])) name++;
        if (name < stop) {
            // operator[] creates the entry or overwrites one filed before, so a name defined twice
            // keeps its last definition; after_name is cleared for the same reason.
            LibraryTypedef& entry = table.typedefs[tokens[name]];
            entry.specifiers = usable ? specifiers : Tokens{};
            entry.before_name.assign(tokens.begin() + k, tokens.begin() + name);
            entry.after_name.clear();
            // Attribute groups in the declarator are left out of after_name; an __attribute__ with
            // no '(' after it is dropped alone.
            for (size_t i = name + 1; i < stop; i++)
                if (tokens[i] != "__attribute__") {
                    entry.after_name.push_back(tokens[i]);
                } else if (i + 1 < stop && tokens[i + 1] == "(") {
                    i = past_group(tokens, i + 1, stop) - 1;
                }
        }
        // stop + 1 steps over the comma; at stop == end it puts k past end and ends the loop.
        k = stop + 1;
    }
}

// Fills table.public_names: a reserved name (or tag) gets the public
// typedef defined as exactly it, when there is only one.
void find_public_names(TypedefTable& table) {
    // Keyed by the reserved name or by "struct tag", each list collects the public names defined
    // as exactly it: in the tests __uid_t gets only uid_t, struct _IO_FILE only FILE (__FILE is
    // reserved), and __off_t gets both off_t and off2_t.
    std::map<std::string, std::vector<std::string>> candidates;
    for (const auto& [name, entry] : table.typedefs) {
        // Only public names whose typedef has no declarator of its own qualify, since a declarator
        // makes a type different from the one named.
        if (is_reserved_identifier(name) || !entry.before_name.empty() ||
            !entry.after_name.empty())
            continue;
        const Tokens& specifier_words = entry.specifiers;
        // The specifiers must be exactly one reserved word, or a tag keyword and a reserved tag;
        // an added qualifier or word keeps the typedef out.
        if (specifier_words.size() == 1 && is_reserved_identifier(specifier_words[0])) candidates[specifier_words[0]].push_back(name);
        if (specifier_words.size() == 2 && is_tag_keyword(specifier_words[0]) && is_reserved_identifier(specifier_words[1]))
            candidates[specifier_words[0] + " " + specifier_words[1]].push_back(name);
    }
    // An internal name with several public names gets none, so resolve_declaration falls back to
    // its underlying type, as __off_t becomes long int.
    for (const auto& [internal, names] : candidates)
        if (names.size() == 1) table.public_names[internal] = names[0];
}

// Declared ahead because the two functions call each other: each parameter is resolved as a
// declaration, and each declaration resolves its declarator.
Tokens resolve_declaration(const Tokens& declaration, const TypedefTable& table);

// The declarator tokens with every parameter declaration in them resolved.
Tokens resolve_declarator(const Tokens& declarator, const TypedefTable& table) {
    Tokens result;
    // Tokens other than '(' pass through; each parenthesised group is copied with its contents
    // resolved, and i resumes after the group.
    for (size_t i = 0; i < declarator.size();) {
        const std::string& token = declarator[i];
        if (token != "(") {
            result.push_back(token);
            i++;
            continue;
        }
        size_t close = past_group(declarator, i, declarator.size());
        const std::string previous = i > 0 ? declarator[i - 1] : "";
        const std::string next = i + 1 < declarator.size() ? declarator[i + 1] : "";
        // A '(' opens a parameter list when it follows a name, ')' or ']', or when it does not
        // start with '*', '(' or '^'; in "(*signal (int)) (int)" the leading '(' only groups,
        // while "signal (" opens a list.
        bool is_list = is_identifier(previous) || previous == ")" || previous == "]" ||
                       (next != "*" && next != "(" && next != "^");
        result.push_back("(");
        Tokens inner(declarator.begin() + i + 1, declarator.begin() + close - 1);
        if (!is_list) {
            Tokens resolved = resolve_declarator(inner, table);
            result.insert(result.end(), resolved.begin(), resolved.end());
        } else {
            // Each parameter is a declaration of its own.
            size_t from = 0;
            int depth = 0;
            // j runs to inner.size() inclusive, so the last parameter, which has no comma after
            // it, is resolved too; "()" gives one empty parameter, which resolves to no tokens.
            for (size_t j = 0; j <= inner.size(); j++) {
                if (j < inner.size() && (inner[j] == "(" || inner[j] == "[")) depth++;
                if (j < inner.size() && (inner[j] == ")" || inner[j] == "]")) depth--;
                if (j < inner.size() && !(depth == 0 && inner[j] == ",")) continue;
                Tokens parameter(inner.begin() + from, inner.begin() + j);
                // Resolving a parameter as a whole declaration replaces its own type name too, so
                // "int, __sighandler_t" becomes "int, void (*) (int)" in the same pass.
                Tokens resolved = resolve_declaration(parameter, table);
                result.insert(result.end(), resolved.begin(), resolved.end());
                if (j < inner.size()) result.push_back(",");
                from = j + 1;
            }
        }
        result.push_back(")");
        i = close;
    }
    return result;
}

// The declarator inner put where a typedef's name stood in its own
// declarator, followed there by after: parenthesised when it starts with a
// pointer that the array or function after it would otherwise bind first.
Tokens wrapped(const Tokens& inner, const Tokens& after) {
    // For "__jmp_t *" the declarator "*" meets after_name "[ 8 ]" and becomes "( * )", giving
    // "long int (*)[8]"; for "__compar_fn_t *cmp" after_name starts with ')', so "* cmp" goes in
    // bare and gives "(**cmp) (...)".
    bool binds_first = !after.empty() && (after[0] == "(" || after[0] == "[");
    if (inner.empty() || inner[0] != "*" || !binds_first) return inner;
    Tokens result{"("};
    result.insert(result.end(), inner.begin(), inner.end());
    result.push_back(")");
    return result;
}

// The declaration with its own type name (or tag) and its parameters'
// resolved by one step.
Tokens resolve_declaration(const Tokens& declaration, const TypedefTable& table) {
    // A tag keyword followed by an identifier is taken as a pair; an identifier seen before any
    // type becomes type_name; the next identifier after a type, which is the declared name, or any
    // non-word ends the specifiers.
    size_t k = 0;
    std::optional<size_t> type_name, tag;
    bool seen_type = false, qualified = false;
    while (k < declaration.size()) {
        const std::string& token = declaration[k];
        if (is_tag_keyword(token) && k + 1 < declaration.size() && is_identifier(declaration[k + 1])) {
            tag = k;
            seen_type = true;
            k += 2;
            continue;
        }
        if (!is_word(token) || (is_identifier(token) && seen_type)) break;
        if (is_identifier(token)) type_name = k;
        if (!is_declaration_keyword(token) || is_type_specifier_keyword(token)) seen_type = true;
        // qualified notes a qualifier anywhere among the specifiers, before or after the type
        // name.
        qualified = qualified || is_qualifier(token);
        k++;
    }
    // The declarator, and with it every parameter, is resolved before the type name, so both
    // levels change in one round.
    Tokens specifiers(declaration.begin(), declaration.begin() + k);
    Tokens declarator =
        resolve_declarator(Tokens(declaration.begin() + k, declaration.end()), table);
    // A reserved tag is replaced only by its public name: the keyword becomes "FILE" and the tag
    // token is erased; a reserved tag without a public name stays as written.
    if (tag && is_reserved_identifier(specifiers[*tag + 1])) {
        auto alias = table.public_names.find(specifiers[*tag] + " " + specifiers[*tag + 1]);
        if (alias != table.public_names.end()) {
            specifiers[*tag] = alias->second;
            specifiers.erase(specifiers.begin() + *tag + 1);
        }
    }
    // A public name wins; otherwise a typedef with usable specifiers is expanded, and a name
    // unknown to the table or with empty specifiers stays.
    if (type_name && is_reserved_identifier(specifiers[*type_name])) {
        const std::string& name = specifiers[*type_name];
        auto alias = table.public_names.find(name);
        auto entry = table.typedefs.find(name);
        if (alias != table.public_names.end()) {
            specifiers[*type_name] = alias->second;
        } else if (entry != table.typedefs.end() && !entry->second.specifiers.empty()) {
            const LibraryTypedef& type = entry->second;
            bool has_declarator = !type.before_name.empty() || !type.after_name.empty();
            // A qualifier of a pointer typedef would move onto the pointed-to
            // type: such a declaration keeps its name.
            if (!(qualified && has_declarator)) {
                // The name gives way to the typedef's specifiers at the same place, so the tokens
                // around it keep their order: the parameter "__off_t" becomes "long int".
                specifiers.erase(specifiers.begin() + *type_name);
                specifiers.insert(specifiers.begin() + *type_name, type.specifiers.begin(),
                                  type.specifiers.end());
                // A typedef with its own declarator wraps the declaration's declarator:
                // before_name, the declarator (parenthesised by wrapped where needed), then
                // after_name; for signal that is "( *", "signal (...)", ") ( int )".
                if (has_declarator) {
                    Tokens around = type.before_name;
                    Tokens inner = wrapped(declarator, type.after_name);
                    around.insert(around.end(), inner.begin(), inner.end());
                    around.insert(around.end(), type.after_name.begin(), type.after_name.end());
                    declarator = around;
                }
            }
        }
    }
    specifiers.insert(specifiers.end(), declarator.begin(), declarator.end());
    return specifiers;
}

// True when a word of text is a reserved identifier and no keyword.
bool names_reserved(std::string_view text) {
    // A first check, so that a declaration without a reserved non-keyword word is returned as it
    // came, without being tokenized.
    for (const DeclarationToken& token : declaration_tokens(text)) {
        std::string_view word = token.in(text);
        if (token.is_word && is_reserved_identifier(word) && !is_declaration_keyword(word))
            return true;
    }
    return false;
}

}  // namespace

TypedefTable read_typedefs(std::string_view source) {
    TypedefTable table;
    Tokens tokens = tokens_of(source);
    // Statements end at a ';' outside parentheses and brackets; a brace group is skipped whole.
    for (size_t i = 0; i < tokens.size();) {
        size_t start = i;
        int depth = 0;
        for (; i < tokens.size(); i++) {
            const std::string& token = tokens[i];
            if (token == "(" || token == "[") depth++;
            if (token == ")" || token == "]") depth--;
            if (depth == 0 && token == ";") break;
            if (token != "{") continue;
            // A '{' right after a top-level ')' is a function body, such as the inline f of the
            // tests, and it ends the statement without a ';'.
            bool body = depth == 0 && i > start && tokens[i - 1] == ")";
            i = past_group(tokens, i, tokens.size()) - 1;
            // A function's body ends its definition.
            if (body) break;
        }
        // end is the ';' or the body's '}', which the statement excludes, or tokens.size() when
        // the scan ran off the end.
        size_t end = std::min(i, tokens.size());
        size_t first = start;
        while (first < end && tokens[first] == "__extension__") first++;
        if (first < end && tokens[first] == "typedef") read_typedef(tokens, first + 1, end, table);
        // Steps past the terminator; a statement that is not a typedef is passed over.
        i = end + 1;
    }
    // Public names are chosen only after every typedef is filed, since the candidates for a name
    // can be spread across the whole source.
    find_public_names(table);
    return table;
}

std::string resolve_reserved_types(std::string_view declaration, const TypedefTable& table) {
    if (!names_reserved(declaration)) return std::string(declaration);
    std::string_view body = declaration;
    // Only a ';' that is the very last character is set aside, to be put back after rewriting.
    bool has_semicolon = body.ends_with(";");
    if (has_semicolon) body.remove_suffix(1);
    Tokens tokens;
    for (const DeclarationToken& token : declaration_tokens(body)) tokens.emplace_back(token.in(body));
    bool changed = false;
    // Each round resolves one more level, so a reserved typedef defined through another reserved
    // one needs two rounds; the loop stops early once a round changes nothing.
    for (int round = 0; round < most_rounds; round++) {
        Tokens resolved = resolve_declaration(tokens, table);
        if (resolved == tokens) break;
        tokens = std::move(resolved);
        changed = true;
    }
    // Reserved parameter names alone leave the text as the compiler wrote it.
    if (!changed) return std::string(declaration);
    // Changed text is respaced by joined, whereas unchanged text keeps its own spacing, like the
    // double space of the printf case in the tests.
    return joined(tokens) + (has_semicolon ? ";" : "");
}

std::string resolve_listing(std::string_view listing, const TypedefTable& table) {
    std::string result;
    result.reserve(listing.size());
    for_each_line(listing, [&](std::string_view line) {
        // parse_listing_line sees the line without its feed, while the copying below works on
        // line, feed included.
        std::string_view without_feed = line.substr(0, line.find('\n'));
        std::optional<ListingLine> fields = parse_listing_line(without_feed);
        size_t semicolon =
            fields ? without_feed.find(';', fields->text_begin + 7) : std::string_view::npos;
        // A line that does not parse, or has no ';' there, is copied whole, feed included.
        if (semicolon == std::string_view::npos) {
            result += line;
            return;
        }
        std::string_view prototype = line.substr(fields->text_begin, semicolon + 1 - fields->text_begin);
        result += line.substr(0, fields->text_begin);
        result += resolve_reserved_types(prototype, table);
        // Everything after the ';', trailer and feed included, is copied as it was.
        result += line.substr(semicolon + 1);
    }, LineFeed::kept);
    return result;
}
