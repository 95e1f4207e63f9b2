#include "ansify/source_parameters.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "ansify/parameter_spelling.h"
#include "editing/edited_file.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "support/text.h"

namespace {

// Words that say how a parameter is stored or qualified, never its type.
bool is_storage_or_qualifier(std::string_view word) {
    static const char* const words[] = {"register", "auto",     "const",    "volatile",
                                        "restrict", "__restrict", "__const", "__volatile",
                                        "static",   "extern",   "inline",   nullptr};
    for (const char* const* w = words; *w; w++)
        if (word == *w) return true;
    return false;
}

// Words that name a type or begin one.
bool is_type_keyword(std::string_view word) {
    static const char* const words[] = {"void",     "char",   "short",   "int",      "long",
                                        "float",    "double", "signed",  "unsigned", "struct",
                                        "union",    "enum",   "_Bool",   "_Complex", "__signed",
                                        "__signed__", "__int128", "typeof", "__typeof__", nullptr};
    for (const char* const* w = words; *w; w++)
        if (word == *w) return true;
    return false;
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

// The parts of [from, to) separated at the commas outside parentheses and
// brackets.
std::vector<Span> split_at_commas(const char* from, const char* to) {
    std::vector<Span> parts;
    int depth = 0;
    const char* start = from;
    for (const char* p = from; p < to; p++) {
        if (*p == '(' || *p == '[') depth++;
        if (*p == ')' || *p == ']') depth--;
        if (*p == ',' && depth == 0) {
            parts.push_back({start, p});
            start = p + 1;
        }
    }
    parts.push_back({start, to});
    return parts;
}

// The identifier tokens of a stretch, with where each starts.
struct Token {
    std::string_view text;
    bool identifier;
};

std::vector<Token> tokens_of(const char* from, const char* to) {
    std::vector<Token> tokens;
    for (const char* p = from; p < to;) {
        if (is_white_space(*p)) {
            p++;
        } else if (is_ident_char(*p)) {
            const char* start = p;
            while (p < to && is_ident_char(*p)) p++;
            tokens.push_back({std::string_view(start, p - start), !is_digit(*start)});
        } else {
            tokens.push_back({std::string_view(p, 1), false});
            p++;
        }
    }
    return tokens;
}

// The name a declarator declares: the last identifier before the first
// '[', ')', or '(' that follows an identifier; empty when there is none.
std::string_view declared_name(const char* from, const char* to) {
    std::string_view name;
    for (const Token& t : tokens_of(from, to)) {
        if (t.identifier) {
            if (!is_storage_or_qualifier(t.text)) name = t.text;
            continue;
        }
        if (t.text == "[" || t.text == ")" || (t.text == "(" && !name.empty())) break;
    }
    return name;
}

}  // namespace

std::vector<std::string> code_tokens(const std::string& text) {
    std::vector<std::string> words;
    for (const Token& t : tokens_of(text.data(), text.data() + text.size()))
        words.emplace_back(t.text);
    return words;
}

std::vector<std::string> split_listed_parameters(const char* listed) {
    std::vector<std::string> parameters;
    for (const Span& part : split_at_commas(listed, listed + strlen(listed)))
        parameters.emplace_back(trimmed(std::string_view(part.from, part.to - part.from)));
    if (parameters.size() == 1 && parameters[0].empty()) parameters.clear();
    return parameters;
}

// Calls visit(offset, directive, rest) for each "#define" and "#undef"
// line of text, rest being what follows the directive's name.
template <typename Visit>
static void visit_macro_lines(const std::string& text, Visit&& visit) {
    for (size_t line = 0; line < text.size();) {
        size_t end = text.find('\n', line);
        if (end == std::string::npos) end = text.size();
        size_t offset = line;
        std::string_view row = trimmed(std::string_view(text).substr(line, end - line));
        line = end + 1;
        if (row.empty() || row.front() != '#') continue;
        row = trimmed(row.substr(1));
        for (std::string_view directive : {std::string_view("define"), std::string_view("undef")})
            if (row.substr(0, directive.size()) == directive && row.size() > directive.size() &&
                is_white_space(row[directive.size()]))
                visit(offset, directive, trimmed(row.substr(directive.size())));
    }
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

struct Derivation {
    EditedFile& file;
    const char* function;
    std::vector<std::string> listed;  // the listing's parameters
    std::vector<std::string_view> names;
    std::vector<std::string> texts;  // per name; empty while undeclared
    bool unexplained = false;        // a specifier word the source does not explain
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

WordKind classify_word(const Derivation& d, std::string_view word, const std::string& listed,
                       int depth);

// What a macro's bodies in the file make of a specifier.
WordKind classify_macro(const Derivation& d, std::string_view word, const std::string& listed,
                        int depth) {
    std::vector<std::string> bodies = macro_bodies(d.file.text, std::string(word));
    if (bodies.empty() || depth > 4) return WordKind::unknown;
    WordKind kind = WordKind::no_type;
    for (size_t i = 0; i < bodies.size(); i++) {
        if (bodies[i] == "?") return WordKind::unknown;
        WordKind body_kind = WordKind::no_type;
        for (const std::string& token : code_tokens(bodies[i])) {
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

WordKind classify_word(const Derivation& d, std::string_view word, const std::string& listed,
                       int depth) {
    if (is_type_keyword(word)) return WordKind::type;
    if (is_storage_or_qualifier(word)) return WordKind::no_type;
    if (d.file.macros.count(std::string(word))) return classify_macro(d, word, listed, depth);
    // The listing keeps typedef names as the source spells them.
    if (holds_identifier(listed, word)) return WordKind::type;
    return WordKind::unknown;
}

// True when word names no parameter of the listing: a macro made it, which
// the compiler saw expanded.
bool unlisted(const Derivation& d, std::string_view word) {
    for (const std::string& listed : d.listed)
        if (holds_identifier(listed, word)) return false;
    return true;
}

// Stops with the refusal that names the macro in the parameter list.
void stop_at_macro(Derivation& d, std::string_view macro) {
    d.stop(SourceParameters::Outcome::refused, "`%2$s' in the parameter list of `%1$s' is a macro",
           macro);
}

// The names of the identifier list; stops when it is not a plain list.
void read_names(Derivation& d, const ParamList& list) {
    if (trimmed_span(list.open + 1, list.close).from == list.close) return;
    for (const Span& part : split_at_commas(list.open + 1, list.close)) {
        Span name = trimmed_span(part.from, part.to);
        std::string_view text(name.from, name.to - name.from);
        std::vector<Token> tokens = tokens_of(name.from, name.to);
        for (const Token& t : tokens)
            if (t.identifier && d.file.macros.count(std::string(t.text)))
                return stop_at_macro(d, t.text);
        if (tokens.size() != 1 || (!is_letter(text[0]) && text[0] != '_')) {
            // A word beside the name that the compiler does not list is a
            // macro of a header (one that expands to nothing, or to a
            // parameter of its own).
            for (const Token& t : tokens)
                if (t.identifier && unlisted(d, t.text)) return stop_at_macro(d, t.text);
            return d.stop(SourceParameters::Outcome::refused,
                          "`%2$s' in the parameter list of `%1$s' is not a parameter name",
                          text);
        }
        d.names.push_back(text);
    }
}

// Checks the names against the listing: as many, each in its place.
void check_names(Derivation& d) {
    size_t count = d.listed.size() == 1 && d.listed[0] == "void" ? 0 : d.listed.size();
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

// The kind of a declaration's specifiers (its leading tokens).
WordKind classify_specifiers(Derivation& d, const std::vector<Token>& specifier_tokens, const std::string& listed) {
    WordKind kind = WordKind::no_type;
    for (const Token& t : specifier_tokens) {
        WordKind k = classify_word(d, t.text, listed, 0);
        if (!is_type_keyword(t.text) && !is_storage_or_qualifier(t.text) &&
            !(d.file.macros.count(std::string(t.text)) == 0 && holds_identifier(listed, t.text)))
            d.unexplained = true;
        if (k == WordKind::splits) return k;
        if (k == WordKind::type) kind = k;
        if (k == WordKind::unknown && kind == WordKind::no_type) kind = k;
    }
    return kind;
}

}  // namespace

namespace {

// The index of name in the identifier list, or -1.
int name_index(const Derivation& d, std::string_view name) {
    for (size_t i = 0; i < d.names.size(); i++)
        if (d.names[i] == name) return static_cast<int>(i);
    return -1;
}

// The text of the clean-copy stretch [from, to) as the source has it.
std::string source_text(const EditedFile& file, const char* from, const char* to) {
    return file.text.substr(file.offset_of(from), to - from);
}

// Gives the declarator at span, of a declaration whose specifiers are
// prefix (with "int" added when they name no type), its parameter's text;
// whole, the stretch of the declaration that text holds, is taken.
void take_declarator(Derivation& d, Span span, const std::string& prefix, Span whole) {
    std::string_view name = declared_name(span.from, span.to);
    int index = name.empty() ? -1 : name_index(d, name);
    if (index < 0 || !d.texts[index].empty())
        return d.stop(SourceParameters::Outcome::listing,
                      "a declarator among the parameter declarations of `%s' declares no "
                      "parameter of its own (`%s')",
                      std::string_view(span.from, span.to - span.from));
    d.texts[index] = collapse_blanks(prefix + source_text(d.file, span.from, span.to));
    d.result.taken.push_back(whole);
    d.result.taken_by.push_back(index);
}

// Reads one declaration, [from, to) without its ';'.
void read_declaration(Derivation& d, const char* from, const char* to) {
    std::vector<Span> parts = split_at_commas(from, to);
    Span first = trimmed_span(parts[0].from, parts[0].to);
    std::vector<Token> tokens = tokens_of(first.from, first.to);
    size_t words = 0;
    while (words < tokens.size() && tokens[words].identifier) words++;
    size_t spec_count = words;
    if (words == tokens.size() || tokens[words].text == "[") spec_count = words - 1;
    else if (tokens[words].text != "*" && tokens[words].text != "(") spec_count = 0;
    if (spec_count == 0 || spec_count >= tokens.size())
        return d.stop(SourceParameters::Outcome::listing,
                      "the parameter declaration `%2$s' of `%1$s' cannot be split",
                      std::string_view(first.from, first.to - first.from));
    std::vector<Token> specifier_tokens(tokens.begin(), tokens.begin() + spec_count);
    const char* spec_end = specifier_tokens.back().text.data() + specifier_tokens.back().text.size();
    std::string_view first_name = declared_name(spec_end, first.to);
    int index = name_index(d, first_name);
    const std::string& listed = index >= 0 ? d.listed[index] : d.listed[0];
    WordKind kind = classify_specifiers(d, specifier_tokens, listed);
    if (kind == WordKind::splits || kind == WordKind::unknown)
        return d.stop(SourceParameters::Outcome::listing,
                      kind == WordKind::splits
                          ? "a macro among the parameter declarations of `%s' may declare more "
                            "than one parameter (`%s')"
                          : "the type of a parameter of `%s' depends on a macro defined "
                            "elsewhere (`%s')",
                      std::string_view(first.from, spec_end - first.from));
    std::string added = kind == WordKind::no_type ? " int" : "";
    std::string written = source_text(d.file, first.from, spec_end) + added;
    take_declarator(d, {spec_end, first.to}, written, first);
    // The specifiers again for each further declarator, without comments.
    std::string prefix;
    for (const Token& t : specifier_tokens) prefix += std::string(t.text) + " ";
    if (!added.empty()) prefix += "int ";
    for (size_t i = 1; i < parts.size() && !d.stopped(); i++) {
        Span part = trimmed_span(parts[i].from, parts[i].to);
        take_declarator(d, part, prefix, part);
    }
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

// Gives each name without a declaration "int"; the listing must agree.
void declare_the_rest(Derivation& d) {
    for (size_t i = 0; i < d.names.size() && !d.stopped(); i++) {
        if (!d.texts[i].empty()) continue;
        std::string text = "int " + std::string(d.names[i]);
        if (d.unexplained || code_tokens(d.listed[i]) != code_tokens(text))
            return d.stop(SourceParameters::Outcome::listing,
                          "a macro among the parameter declarations of `%s' may declare `%s'",
                          d.names[i]);
        d.texts[i] = text;
    }
}

}  // namespace

std::string identifier_list_refusal(EditedFile& file, const DeclRecord* record,
                                    const ParamList& names) {
    Derivation d{file, record->func->key, split_listed_parameters(record->formals->text), {}, {},
                 false, {}};
    read_names(d, names);
    if (!d.stopped()) check_names(d);
    return d.result.reason;
}

SourceParameters derive_source_parameters(EditedFile& file, const DeclRecord* record,
                                          const ParamList& names, const char* declarations,
                                          const char* body_open) {
    Derivation d{file, record->func->key, split_listed_parameters(record->formals->text), {}, {},
                 false, {}};
    read_names(d, names);
    if (!d.stopped()) check_names(d);
    if (d.stopped()) return d.result;
    if (d.names.empty()) {
        d.result.text = record->formals->text;
        return d.result;
    }
    d.texts.resize(d.names.size());
    read_declarations(d, declarations, body_open);
    declare_the_rest(d);
    if (d.stopped()) return d.result;
    for (const std::string& text : d.texts)
        d.result.text += (d.result.text.empty() ? "" : ", ") + text;
    d.result.parameters = std::move(d.texts);
    for (std::string_view name : d.names) d.result.names.push_back({name.data(), name.data() + name.size()});
    return d.result;
}
