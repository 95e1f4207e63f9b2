#include "ansify/parameter_lists/source_parameters.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "ansify/parameter_lists/parameter_spelling.h"
#include "editing/edited_file.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "support/text.h"

namespace {

// Words that say how a parameter is stored or qualified, never its type.
// The tables hold views, so that a comparison costs no strlen.
bool is_storage_or_qualifier(std::string_view word) {
    static constexpr std::string_view words[] = {
        "register", "auto",       "const",  "volatile", "restrict", "__restrict",
        "__const",  "__volatile", "static", "extern",   "inline"};
    return std::ranges::find(words, word) != std::end(words);
}

// Words that name a type or begin one.
bool is_type_keyword(std::string_view word) {
    static constexpr std::string_view words[] = {
        "void",     "char",       "short",    "int",    "long",      "float",    "double",
        "signed",   "unsigned",   "struct",   "union",  "enum",      "_Bool",    "_Complex",
        "__signed", "__signed__", "__int128", "typeof", "__typeof__"};
    return std::ranges::find(words, word) != std::end(words);
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_white_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_white_space(text.back())) text.remove_suffix(1);
    return text;
}

bool holds_identifier(std::string_view text, std::string_view name) {
    return find_identifier(text.data(), text.data() + text.size(), name) != nullptr;
}

// The clean-copy stretch [from, to) without the blanks at either end.
Span trimmed_span(const char* from, const char* to) {
    while (from < to && is_white_space(*from)) from++;
    while (to > from && is_white_space(to[-1])) to--;
    return {from, to};
}

// The name a declarator declares: the last identifier before the first
// '[', ')', or '(' that follows an identifier; empty when there is none.
std::string_view declared_name(const char* from, const char* to) {
    std::string_view name;
    for (std::string_view t = next_token(&from, to); !t.empty(); t = next_token(&from, to)) {
        if (is_identifier_token(t)) {
            if (!is_storage_or_qualifier(t)) name = t;
            continue;
        }
        if (is_ident_char(t[0])) continue;  // a number
        if (t == "[" || t == ")" || (t == "(" && !name.empty())) break;
    }
    return name;
}

}  // namespace

std::vector<std::string_view> split_listed_parameters(const char* listed) {
    std::vector<std::string_view> parameters;
    for_each_element(listed, listed + strlen(listed), Braces::plain,
                     [&](const char* from, const char* to) {
                         parameters.emplace_back(from, to - from);
                     });
    return parameters;
}

void use_listed_parameters(SourceParameters* parameters, const char* listed) {
    parameters->text = listed;
    parameters->parameters.clear();
    for_each_element(listed, listed + strlen(listed), Braces::plain,
                     [&](const char* from, const char* to) {
                         parameters->parameters.push_back(
                             {static_cast<size_t>(from - listed), static_cast<size_t>(to - listed)});
                     });
}

// Calls visit(offset, directive, rest) for each "#define" and "#undef"
// line of text, rest being what follows the directive's name.
template <typename Visit>
static void visit_macro_lines(const std::string& text, Visit&& visit) {
    for_each_line(text, [&](std::string_view line) {
        Directive directive = directive_of(line);
        if (directive.name == "define" || directive.name == "undef")
            visit(static_cast<size_t>(line.data() - text.data()), directive.name, directive.rest);
    });
}

// The rest of a directive line after name, or null when it is about
// another name.
static const char* after_name(std::string_view rest, const std::string& name) {
    if (rest.substr(0, name.size()) != name) return nullptr;
    if (rest.size() > name.size() && is_ident_char(rest[name.size()])) return nullptr;
    return rest.data() + name.size();
}

std::vector<std::string> macro_bodies(const std::string& text, const std::string& name) {
    std::vector<std::string> bodies;
    visit_macro_lines(text, [&](size_t, std::string_view directive, std::string_view rest) {
        const char* after = after_name(rest, name);
        if (directive != "define" || !after) return;
        std::string_view body(after, rest.data() + rest.size() - after);
        if (!body.empty() && body.front() == '(') return;
        body = trimmed(body);
        bool plain = body.find("/*") == std::string_view::npos &&
                     body.find("//") == std::string_view::npos &&
                     (body.empty() || body.back() != '\\');
        bodies.emplace_back(plain ? body : "?");
    });
    return bodies;
}

bool macro_defined_before(const std::string& text, const std::string& name, size_t offset) {
    bool defined = false;
    bool undefined = false;
    visit_macro_lines(text, [&](size_t at, std::string_view directive, std::string_view rest) {
        if (!after_name(rest, name)) return;
        if (directive == "undef") undefined = true;
        if (directive == "define" && at < offset) defined = true;
    });
    return defined && !undefined;
}

namespace {

// What a word of the specifiers tells about the parameter's type.
enum class WordKind {
    no_type,   // a storage class or qualifier, or a macro made only of such words
    type,      // a type keyword, a typedef name, or a macro that gives a type
    unknown,   // a word whose meaning the source does not show
    splits,    // a macro that may end a declarator or a declaration
};

// Where the new text of one parameter comes from: stretches of the clean
// copy, written from the source only once the whole list is known, so that
// nothing is copied for a definition that is not converted.
struct ParameterText {
    enum class Form {
        undeclared,  // no declaration names it yet
        first,       // its declaration's first declarator: the specifiers as written
        further,     // a further declarator: the specifiers' words, each and a blank
        plain_int,   // declared nowhere: "int name"
    };
    Form form = Form::undeclared;
    Span specifiers{};     // the declaration's specifiers
    bool add_int = false;  // the specifiers name no type, so "int" is added
    Span declarator{};     // the declarator (of a first one, with the blanks before it)
};

struct Derivation {
    EditedFile& file;
    const char* function;
    std::vector<std::string_view> listed;  // the listing's parameters
    std::vector<std::string_view> names;
    std::vector<ParameterText> texts;  // per name
    bool unexplained = false;          // a specifier word the source does not explain
    SourceParameters result;

    // Ends the derivation with outcome and a message of format, which takes
    // the function's name and then detail.
    void stop(SourceParameters::Outcome outcome, const char* format, std::string_view detail) {
        char message[512];
        snprintf(message, sizeof message, format, function, std::string(detail).c_str());
        result.outcome = outcome;
        result.reason = message;
    }
    bool stopped() const { return result.outcome != SourceParameters::Outcome::derived; }
};

// True when word is a macro of the file; most files have none to look up.
bool is_macro(const SourceText& file, std::string_view word) {
    return !file.macros.empty() && file.macros.count(std::string(word)) != 0;
}

WordKind classify_word(const Derivation& d, std::string_view word, std::string_view listed,
                       int depth);

// What a macro's bodies in the file make of a specifier.
WordKind classify_macro(const Derivation& d, std::string_view word, std::string_view listed,
                        int depth) {
    std::vector<std::string> bodies = macro_bodies(d.file.text, std::string(word));
    if (bodies.empty() || depth > 4) return WordKind::unknown;
    WordKind kind = WordKind::no_type;
    for (size_t i = 0; i < bodies.size(); i++) {
        if (bodies[i] == "?") return WordKind::unknown;
        WordKind body_kind = WordKind::no_type;
        const char* p = bodies[i].data();
        const char* end = p + bodies[i].size();
        for (std::string_view token = next_token(&p, end); !token.empty();
             token = next_token(&p, end)) {
            if (token == ";" || token == "," || token == "{" || token == "}")
                return WordKind::splits;
            WordKind k = is_ident_char(token[0]) ? classify_word(d, token, listed, depth + 1)
                                                  : WordKind::unknown;
            if (k == WordKind::splits) return k;
            if (k == WordKind::unknown || (k == WordKind::type && body_kind != WordKind::unknown))
                body_kind = k;
        }
        // The configurations of the code must agree on it.
        if (i > 0 && body_kind != kind) return WordKind::unknown;
        kind = body_kind;
    }
    return kind;
}

WordKind classify_word(const Derivation& d, std::string_view word, std::string_view listed,
                       int depth) {
    if (is_type_keyword(word)) return WordKind::type;
    if (is_storage_or_qualifier(word)) return WordKind::no_type;
    if (is_macro(d.file, word)) return classify_macro(d, word, listed, depth);
    // The listing keeps typedef names as the source spells them.
    if (holds_identifier(listed, word)) return WordKind::type;
    return WordKind::unknown;
}

// True when word names no parameter of the listing: a macro made it, which
// the compiler saw expanded.
bool unlisted(const Derivation& d, std::string_view word) {
    for (std::string_view listed : d.listed)
        if (holds_identifier(listed, word)) return false;
    return true;
}

// Stops with the refusal that names the macro in the parameter list.
void stop_at_macro(Derivation& d, std::string_view macro) {
    d.stop(SourceParameters::Outcome::refused, "`%2$s' in the parameter list of `%1$s' is a macro",
           macro);
}

// Reads one element [from, to) of the identifier list: a name, or a stop.
void read_name(Derivation& d, const char* from, const char* to) {
    std::string_view text(from, to - from);
    size_t count = 0;
    const char* p = from;
    for (std::string_view t = next_token(&p, to); !t.empty(); t = next_token(&p, to)) {
        count++;
        if (is_identifier_token(t) && is_macro(d.file, t)) return stop_at_macro(d, t);
    }
    if (count == 1 && (is_letter(text[0]) || text[0] == '_')) {
        d.names.push_back(text);
        return;
    }
    // A word beside the name that the compiler does not list is a macro of a
    // header (one that expands to nothing, or to a parameter of its own).
    p = from;
    for (std::string_view t = next_token(&p, to); !t.empty(); t = next_token(&p, to))
        if (is_identifier_token(t) && unlisted(d, t)) return stop_at_macro(d, t);
    d.stop(SourceParameters::Outcome::refused,
           "`%2$s' in the parameter list of `%1$s' is not a parameter name", text);
}

// The names of the identifier list; stops when it is not a plain list.
void read_names(Derivation& d, const ParamList& list) {
    for_each_element(list.open + 1, list.close, Braces::plain,
                     [&](const char* from, const char* to) {
                         if (!d.stopped()) read_name(d, from, to);
                     });
}

// Checks the names against the listing: as many, each in its place.
void check_names(Derivation& d) {
    size_t count = d.listed.size() == 1 && d.listed[0] == "void" ? 0 : d.listed.size();
    // The common case at one look per name: each listed in its place.
    bool in_place = count == d.names.size();
    for (size_t i = 0; i < count && in_place; i++)
        in_place = holds_identifier(d.listed[i], d.names[i]);
    if (in_place) return;
    for (std::string_view name : d.names)
        if (unlisted(d, name)) return stop_at_macro(d, name);
    if (count != d.names.size())
        return d.stop(SourceParameters::Outcome::refused,
                      "the parameter list of `%s' holds a macro: it names %s",
                      std::to_string(d.names.size()) + " parameters, the compiler lists " +
                          std::to_string(count));
    for (size_t i = 0; i < count; i++)
        if (!holds_identifier(d.listed[i], d.names[i])) return stop_at_macro(d, d.names[i]);
}

// The kind of a declaration's specifiers, the words of the stretch.
WordKind classify_specifiers(Derivation& d, Span specifiers, std::string_view listed) {
    WordKind kind = WordKind::no_type;
    const char* p = specifiers.from;
    for (std::string_view t = next_token(&p, specifiers.to); !t.empty();
         t = next_token(&p, specifiers.to)) {
        WordKind k = classify_word(d, t, listed, 0);
        if (!is_type_keyword(t) && !is_storage_or_qualifier(t) &&
            !(!is_macro(d.file, t) && holds_identifier(listed, t)))
            d.unexplained = true;
        if (k == WordKind::splits) return k;
        if (k == WordKind::type) kind = k;
        if (k == WordKind::unknown && kind == WordKind::no_type) kind = k;
    }
    return kind;
}

// The index of name in the identifier list, or -1.
int name_index(const Derivation& d, std::string_view name) {
    for (size_t i = 0; i < d.names.size(); i++)
        if (d.names[i] == name) return static_cast<int>(i);
    return -1;
}

// The text of the clean-copy stretch span as the source has it.
std::string_view source_text(const SourceText& file, Span span) {
    return std::string_view(file.text).substr(file.offset_of(span.from), span.to - span.from);
}

// Gives the declarator at span, of a declaration whose specifiers text
// tells, its parameter's text; whole, the stretch of the declaration that
// text holds, is taken.
void take_declarator(Derivation& d, Span span, ParameterText text, Span whole) {
    std::string_view name = declared_name(span.from, span.to);
    int index = name.empty() ? -1 : name_index(d, name);
    if (index < 0 || d.texts[index].form != ParameterText::Form::undeclared)
        return d.stop(SourceParameters::Outcome::listing,
                      "a declarator among the parameter declarations of `%s' declares no "
                      "parameter of its own (`%s')",
                      std::string_view(span.from, span.to - span.from));
    text.declarator = span;
    d.texts[index] = text;
    d.result.taken.push_back(whole);
    d.result.taken_by.push_back(index);
}

// The end of the specifiers of a declaration's first part: the words up to
// a '*' or '(', or all of them but the last before a '[' or the end; null
// when the part cannot be split so.
const char* specifiers_end(Span first) {
    size_t words = 0;
    const char* last_end = nullptr;
    const char* before_last_end = nullptr;
    const char* p = first.from;
    std::string_view next = next_token(&p, first.to);
    for (; is_identifier_token(next); next = next_token(&p, first.to)) {
        words++;
        before_last_end = last_end;
        last_end = next.data() + next.size();
    }
    if (next.empty() || next == "[") return words >= 2 ? before_last_end : nullptr;
    if (next == "*" || next == "(") return words >= 1 ? last_end : nullptr;
    return nullptr;
}

// Reads the first part of a declaration: its specifiers and first
// declarator. Returns how a further declarator's text begins.
ParameterText read_first_declarator(Derivation& d, Span first) {
    const char* spec_end = specifiers_end(first);
    if (!spec_end) {
        d.stop(SourceParameters::Outcome::listing,
               "the parameter declaration `%2$s' of `%1$s' cannot be split",
               std::string_view(first.from, first.to - first.from));
        return {};
    }
    Span specifiers{first.from, spec_end};
    int index = name_index(d, declared_name(spec_end, first.to));
    std::string_view listed = index >= 0 ? d.listed[index] : d.listed[0];
    WordKind kind = classify_specifiers(d, specifiers, listed);
    if (kind == WordKind::splits || kind == WordKind::unknown) {
        d.stop(SourceParameters::Outcome::listing,
               kind == WordKind::splits
                   ? "a macro among the parameter declarations of `%s' may declare more "
                     "than one parameter (`%s')"
                   : "the type of a parameter of `%s' depends on a macro defined "
                     "elsewhere (`%s')",
               std::string_view(first.from, spec_end - first.from));
        return {};
    }
    bool add_int = kind == WordKind::no_type;
    take_declarator(d, {spec_end, first.to}, {ParameterText::Form::first, specifiers, add_int, {}},
                    first);
    return {ParameterText::Form::further, specifiers, add_int, {}};
}

// Reads one declaration, [from, to) without its ';'.
void read_declaration(Derivation& d, const char* from, const char* to) {
    bool first = true;
    ParameterText further;
    for_each_element(from, to, Braces::plain, [&](const char* begin, const char* end) {
        if (d.stopped()) return;
        if (first) {
            first = false;
            further = read_first_declarator(d, {begin, end});
            return;
        }
        take_declarator(d, {begin, end}, further, {begin, end});
    });
}

// Reads the parameter declarations [from, to); to is the body's '{'.
void read_declarations(Derivation& d, const char* from, const char* to) {
    int depth = 0;
    const char* start = from;
    for (const char* p = from; p < to && !d.stopped(); p++) {
        if (*p == '(' || *p == '[') depth++;
        if (*p == ')' || *p == ']') depth--;
        if (*p != ';' || depth != 0) continue;
        if (trimmed_span(start, p).from < p) read_declaration(d, start, p);
        start = p + 1;
    }
}

// True when the listed parameter reads "int name".
bool lists_plain_int(std::string_view listed, std::string_view name) {
    const char* p = listed.data();
    const char* end = p + listed.size();
    return next_token(&p, end) == "int" && next_token(&p, end) == name &&
           next_token(&p, end).empty();
}

// Gives each name without a declaration "int"; the listing must agree.
void declare_the_rest(Derivation& d) {
    for (size_t i = 0; i < d.names.size() && !d.stopped(); i++) {
        if (d.texts[i].form != ParameterText::Form::undeclared) continue;
        if (d.unexplained || !lists_plain_int(d.listed[i], d.names[i]))
            return d.stop(SourceParameters::Outcome::listing,
                          "a macro among the parameter declarations of `%s' may declare `%s'",
                          d.names[i]);
        d.texts[i].form = ParameterText::Form::plain_int;
    }
}

// Appends the text of parameter i, its blanks collapsed, to out.
void write_parameter(const Derivation& d, size_t i, std::string* out) {
    const ParameterText& t = d.texts[i];
    if (t.form == ParameterText::Form::plain_int) {
        *out += "int ";
        *out += d.names[i];
        return;
    }
    BlankCollapser collapsed{out};
    if (t.form == ParameterText::Form::first) {
        collapsed.feed(source_text(d.file, t.specifiers));
        if (t.add_int) collapsed.feed(" int");
    } else {
        // The specifiers again, without comments.
        for_each_token(std::string_view(t.specifiers.from, t.specifiers.to - t.specifiers.from),
                       [&](std::string_view word) {
                           collapsed.feed(word);
                           collapsed.feed(" ");
                       });
        if (t.add_int) collapsed.feed("int ");
    }
    collapsed.feed(source_text(d.file, t.declarator));
}

// A derivation of record's definition in file, its identifier list names
// read and checked against the listing.
Derivation names_checked(EditedFile& file, const DeclRecord* record, const ParamList& names) {
    Derivation d{file, record->func->key, split_listed_parameters(record->formals->text), {}, {},
                 false, {}};
    read_names(d, names);
    if (!d.stopped() && !(d.names.empty() && record->parameter_added)) check_names(d);
    return d;
}

}  // namespace

std::string_view SourceParameters::parameter(size_t i) const {
    return std::string_view(text).substr(parameters[i].from,
                                         parameters[i].to - parameters[i].from);
}

std::string identifier_list_refusal(EditedFile& file, const DeclRecord* record,
                                    const ParamList& names) {
    return names_checked(file, record, names).result.reason;
}

SourceParameters derive_source_parameters(EditedFile& file, const DeclRecord* record,
                                          const ParamList& names, const char* declarations,
                                          const char* body_open) {
    Derivation d = names_checked(file, record, names);
    if (d.stopped()) return std::move(d.result);
    if (d.names.empty()) {
        d.result.text = record->formals->text;
        return std::move(d.result);
    }
    d.texts.resize(d.names.size());
    read_declarations(d, declarations, body_open);
    declare_the_rest(d);
    if (d.stopped()) return std::move(d.result);
    for (size_t i = 0; i < d.names.size(); i++) {
        if (i > 0) d.result.text += ", ";
        size_t from = d.result.text.size();
        write_parameter(d, i, &d.result.text);
        d.result.parameters.push_back({from, d.result.text.size()});
        d.result.names.push_back({d.names[i].data(), d.names[i].data() + d.names[i].size()});
    }
    return std::move(d.result);
}
