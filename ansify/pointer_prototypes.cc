#include "ansify/pointer_prototypes.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include "ansify/definition_header.h"
#include "ansify/void_probe.h"
#include "editing/edited_file.h"
#include "editing/file_selection.h"
#include "editing/temporary_source.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "run/options.h"
#include "support/declarator.h"
#include "support/diagnostics.h"
#include "support/file_io.h"
#include "support/paths.h"
#include "support/text.h"

namespace {

// The tag of the list no function has, given to the pointer numbered after it.
constexpr std::string_view probe_tag = "ansify_pointer_";

// A function the compiler found stored in a pointer: its parameters, and
// what names it in a message.
struct StoredFunction {
    std::string parameters;  // empty: not known
    std::string label;       // the function's name, or its type
    int line;
};

// The text after marker in message up to the quote that closes it, past the
// quote that opens it (ASCII or UTF-8); empty when marker is not there.
std::string_view quoted_after(std::string_view message, std::string_view marker) {
    size_t at = message.find(marker);
    if (at == std::string_view::npos) return {};
    std::string_view rest = message.substr(at + marker.size());
    size_t start = rest.starts_with("'") ? 1 : rest.starts_with("\xE2\x80\x98") ? 3 : 0;
    if (start == 0) return {};
    rest.remove_prefix(start);
    size_t end = start == 1 ? rest.find('\'') : rest.find("\xE2\x80\x99");
    return end == std::string_view::npos ? std::string_view() : rest.substr(0, end);
}

// The line a message of the compiler names in the file reported as path;
// 0 when it names another.
int message_line(std::string_view message, const std::string& path) {
    if (!message.starts_with(path) || message.size() <= path.size() + 1 ||
        message[path.size()] != ':' || !is_digit(message[path.size() + 1]))
        return 0;
    return static_cast<int>(strtol(message.data() + path.size() + 1, nullptr, 10));
}

// Spaces taken out: two lists that read alike are one list.
std::string squeezed(std::string_view text) {
    std::string out;
    for (char c : text)
        if (!is_white_space(c)) out += c;
    return out;
}

// The definitions that list their parameters, by function.
using TypedFunctions = std::unordered_map<std::string, const DeclRecord*>;

TypedFunctions typed_functions(Declarations& declarations) {
    TypedFunctions typed;
    visit_entries(declarations.functions, [&](NameEntry* entry) {
        for (const DeclRecord* r = entry->first_decl; r; r = r->next_same_func)
            if (r->is_definition && r->formals) typed[entry->key] = r;
    });
    return typed;
}

// True when the listed text of function's record declares it to return
// returns (blanks aside).
bool returns_type(const DeclRecord* function, const std::string& name, std::string_view returns) {
    std::string_view text(function->text);
    for (std::string_view storage : {"extern ", "static "})
        if (text.starts_with(storage)) text.remove_prefix(storage.size());
    size_t at = text.find(name + " (");
    return at != std::string_view::npos && squeezed(text.substr(0, at)) == squeezed(returns);
}

// The functions of typed that return returns, named on code, not called
// there, other than skip, with their listed parameters stripped of names.
std::vector<StoredFunction> named_functions(const TypedFunctions& typed, std::string_view code,
                                            const std::string& skip, std::string_view returns,
                                            int line) {
    std::vector<StoredFunction> found;
    const char* end = code.data() + code.size();
    for (const char* p = code.data(); p < end; p++) {
        if (!is_ident_char(*p) || is_digit(*p) || (p > code.data() && is_ident_char(p[-1])))
            continue;
        const char* word_end = p;
        while (word_end < end && is_ident_char(*word_end)) word_end++;
        std::string word(p, word_end);
        const char* after = skip_white_space(word_end, end);
        p = word_end - 1;
        if (word == skip || (after < end && *after == '(')) continue;
        auto function = typed.find(word);
        if (function != typed.end() && returns_type(function->second, word, returns))
            found.push_back({without_names(function->second->formals->text), word, line});
    }
    return found;
}

// The skipped stretches of file: the parameter declarations of its
// old-style definitions, which their conversion rewrites.
std::vector<std::pair<size_t, size_t>> old_parameter_declarations(EditedFile& file) {
    std::vector<std::pair<size_t, size_t>> skipped;
    for (const DeclRecord* r = file.records->decls; r; r = r->next_in_file) {
        if (!r->is_definition || r->is_prototyped) continue;
        recovery_point(file, [&] {
            const char* close = find_header_close(file, file.advance_to_line(r->line));
            skipped.push_back({file.offset_of(close), file.offset_of(find_body_open(file, close))});
        });
    }
    return skipped;
}

// The text of file with each list of lists replaced by texts[i] (none when
// it is empty), its lines reported under path.
std::string with_lists(const EditedFile& file, const std::vector<EmptyPointerList>& lists,
                       const std::vector<std::string>& texts, const char* path) {
    std::string text = line_directive(1, path);
    size_t copied = 0;
    for (size_t i = 0; i < lists.size(); i++) {
        if (texts[i].empty()) continue;
        text.append(file.text, copied, lists[i].open + 1 - copied);
        text += texts[i];
        copied = lists[i].close;
    }
    text.append(file.text, copied, file.offset_of(file.clean_end) - copied);
    return text;
}

// What the driver says of text, compiled syntax only beside path; empty
// (after an error) when the copy cannot be made.
std::string probe_messages(const CompileCommand& compile, const char* path, const std::string& text,
                           const std::vector<std::string>& flags = {}) {
    std::string source = write_temporary_source(path, text, "probe");
    if (source.empty()) {
        error("can't make a temporary copy of `%s' to check: %s\n", shorten_name(path),
              error_text(errno));
        return "";
    }
    CapturedRun run = run_syntax_check(compile, flags, source.c_str());
    remove_temporary(source);
    return run.errors;
}

// What the probe with a list no function has found of each pointer of
// lists: the functions stored in it, and the lines that store in it or
// call through it (which need not name it when it is a typedef's).
struct PointerUses {
    std::vector<std::vector<StoredFunction>> stored;
    std::vector<std::set<int>> lines;
};

PointerUses pointer_uses(const TypedFunctions& typed, const EditedFile& file,
                         const std::vector<EmptyPointerList>& lists,
                         const CompileCommand& compile, bool* probed) {
    std::vector<std::string> impossible(lists.size());
    for (size_t i = 0; i < lists.size(); i++)
        impossible[i] = "struct " + std::string(probe_tag) + std::to_string(i) + " *, char";
    std::string messages =
        probe_messages(compile, file.path, with_lists(file, lists, impossible, file.path));
    *probed = !messages.empty();
    PointerUses uses{std::vector<std::vector<StoredFunction>>(lists.size()),
                     std::vector<std::set<int>>(lists.size())};
    int last_line = 0;
    const std::string path = file.path;
    std::string_view text(file.text);
    for_each_line(messages, [&](std::string_view message) {
        int line = message_line(message, path);
        bool is_note = message.find(": note: ") != std::string_view::npos;
        if (line > 0 && !is_note) last_line = line;
        size_t tag = message.find(probe_tag);
        if (tag == std::string_view::npos) return;
        size_t index = strtoul(message.data() + tag + probe_tag.size(), nullptr, 10);
        if (index >= lists.size() || last_line == 0) return;
        // The pointer's own list, or the first parameter a call through it
        // is given an argument for.
        std::string list = std::string(probe_tag) + std::to_string(index) + " *, char)";
        if (message.find(list) == std::string_view::npos) {
            if (message.find("expected ") < tag) uses.lines[index].insert(last_line);
            return;
        }
        std::string_view type = quoted_after(message, "from incompatible pointer type ");
        if (type.empty()) type = quoted_after(message, "but argument is of type ");
        // A function stored there.
        if (type.find("(*)") == std::string_view::npos) return;
        uses.lines[index].insert(last_line);
        std::vector<StoredFunction>& stored = uses.stored[index];
        std::string parameters = pointer_parameters(type);
        if (!parameters.empty()) {
            stored.push_back({parameters, "`" + std::string(type) + "'", last_line});
            return;
        }
        // Only a function of the stored type's return type can be the one
        // stored: a pointer cast beside another function names that one.
        std::vector<StoredFunction> named =
            named_functions(typed, line_of_text(text, last_line), lists[index].name,
                            type.substr(0, type.find("(*)")), last_line);
        // A function the line does not name: its parameters stay unknown.
        if (named.empty()) named.push_back({"", "", last_line});
        for (StoredFunction& f : named) {
            if (!f.label.empty()) f.label = "`" + f.label + "'";
            stored.push_back(f);
        }
    });
    return uses;
}

// The list every function stored in a pointer has, or empty after saying
// which two disagree.
std::string agreed_list(const EditedFile& file, const EmptyPointerList& list,
                        const std::vector<StoredFunction>& stored) {
    if (stored.empty()) return "";
    for (const StoredFunction& f : stored) {
        if (f.parameters.empty()) return "";
        if (squeezed(f.parameters) == squeezed(stored.front().parameters)) continue;
        info_at(file.shown_name, list.line,
                "`%s' keeps its empty parameter list: %s and %s disagree\n", list.name.c_str(),
                stored.front().label.c_str(), f.label.c_str());
        return "";
    }
    return stored.front().parameters;
}

// The messages of a compile that say a call or a store does not fit.
bool says_mismatch(std::string_view message) {
    static const std::string_view kinds[] = {"incompatible", "too many arguments", "due to prototype",
                                             "too few arguments", "makes pointer from integer",
                                             "makes integer from pointer"};
    for (std::string_view kind : kinds)
        if (message.find(kind) != std::string_view::npos) return true;
    return false;
}

// The messages of a syntax-only compile of file with the lists' texts in
// place that say a call or a store does not fit: an argument the new list
// would convert changes what the call passes.
std::vector<std::string_view> mismatches(const std::string& messages, const std::string& path) {
    std::vector<std::string_view> found;
    for_each_line(messages, [&](std::string_view message) {
        if (message_line(message, path) > 0 &&
            message.find(": note: ") == std::string_view::npos && says_mismatch(message))
            found.push_back(message);
    });
    return found;
}

// Clears text, list's new list, saying that line does not compile with it.
void keep_empty(const EditedFile& file, const EmptyPointerList& list, int line, std::string& text) {
    info_at(file.shown_name, list.line,
            "`%s' keeps its empty parameter list: line %d does not compile with (%s)\n",
            list.name.c_str(), line, text.c_str());
    text.clear();
}

// Drops from lists' texts those whose pointer a line names, or where a
// typedef's pointers are stored or called through, where with the lists in
// place the compiler finds a call or a store that does not fit. A misfit on
// a line of no pointer that the file without the lists does not have drops
// every typedef's: calls through variables of its type name none of them.
void drop_mismatched(const EditedFile& file, const std::vector<EmptyPointerList>& lists,
                     const std::vector<std::set<int>>& lines, std::vector<std::string>& texts,
                     const CompileCommand& compile) {
    const std::vector<std::string> flags = {"-Wtraditional-conversion"};
    const std::string path = file.path;
    std::string messages =
        probe_messages(compile, file.path, with_lists(file, lists, texts, file.path), flags);
    std::string_view text(file.text);
    std::vector<std::string_view> unplaced;
    for (std::string_view message : mismatches(messages, path)) {
        int line = message_line(message, path);
        std::string_view code = line_of_text(text, line);
        bool placed = false;
        for (size_t i = 0; i < lists.size(); i++) {
            if (texts[i].empty()) continue;
            if (!find_identifier(code.data(), code.data() + code.size(), lists[i].name) &&
                !(lists[i].in_typedef && lines[i].count(line)))
                continue;
            keep_empty(file, lists[i], line, texts[i]);
            placed = true;
        }
        if (!placed) unplaced.push_back(message);
    }
    bool typedefs = false;
    for (size_t i = 0; i < lists.size(); i++)
        typedefs = typedefs || (lists[i].in_typedef && !texts[i].empty());
    if (unplaced.empty() || !typedefs) return;
    std::string before = probe_messages(
        compile, file.path,
        with_lists(file, lists, std::vector<std::string>(lists.size()), file.path), flags);
    std::vector<std::string_view> old = mismatches(before, path);
    for (std::string_view message : unplaced) {
        if (std::find(old.begin(), old.end(), message) != old.end()) continue;
        for (size_t i = 0; i < lists.size(); i++)
            if (lists[i].in_typedef && !texts[i].empty())
                keep_empty(file, lists[i], message_line(message, path), texts[i]);
        return;
    }
}

// The new lists of one source's pointers outside skipped, into edits.
void prototype_pointers(const TypedFunctions& typed, EditedFile& file,
                        const std::vector<std::pair<size_t, size_t>>& skipped,
                        const CompileCommand& compile, DeferredEdits& edits) {
    std::vector<EmptyPointerList> lists = empty_pointer_lists(file.clean_begin, file.clean_end, skipped);
    // A comment between the parentheses is the author's: the list stays.
    std::erase_if(lists, [&](const EmptyPointerList& list) {
        for (size_t i = list.open + 1; i < list.close; i++)
            if (!is_white_space(file.text[i])) return true;
        return false;
    });
    if (lists.empty()) return;
    bool probed = false;
    PointerUses uses = pointer_uses(typed, file, lists, compile, &probed);
    if (!probed) return;
    std::vector<std::string> texts(lists.size());
    bool any = false;
    for (size_t i = 0; i < lists.size(); i++) {
        texts[i] = agreed_list(file, lists[i], uses.stored[i]);
        any = any || !texts[i].empty();
    }
    if (!any) return;
    drop_mismatched(file, lists, uses.lines, texts, compile);
    for (size_t i = 0; i < lists.size(); i++)
        if (!texts[i].empty())
            edits[file.path].edits.push_back(
                {lists[i].line, lists[i].open + 1, lists[i].close - lists[i].open - 1, texts[i]});
}

// True when the declaration around p, in the clean copy from begin, is a
// typedef.
bool in_typedef(const char* begin, const char* p) {
    const char* start = p;
    while (start > begin && start[-1] != ';' && start[-1] != '{' && start[-1] != '}') start--;
    return find_identifier(start, p, "typedef") != nullptr;
}

}  // namespace

std::vector<EmptyPointerList> empty_pointer_lists(
    const char* begin, const char* end, const std::vector<std::pair<size_t, size_t>>& skipped) {
    std::vector<EmptyPointerList> lists;
    int line = 1;
    const char* counted = begin;
    for (const char* p = begin; p < end; p++) {
        if (*p != '(') continue;
        const char* star = skip_white_space(p + 1, end);
        if (star == end || *star != '*') continue;
        const char* name = skip_white_space(star + 1, end);
        const char* name_end = name;
        while (name_end < end && is_ident_char(*name_end)) name_end++;
        if (name_end == name || is_digit(*name)) continue;
        const char* close = skip_white_space(name_end, end);
        if (close == end || *close != ')') continue;
        const char* open = skip_white_space(close + 1, end);
        if (open == end || *open != '(') continue;
        const char* list_close = skip_white_space(open + 1, end);
        if (list_close == end || *list_close != ')') continue;
        size_t offset = open - begin;
        bool inside = false;
        for (const auto& [from, to] : skipped) inside = inside || (offset > from && offset < to);
        if (inside) continue;
        for (; counted < p; counted++)
            if (*counted == '\n') line++;
        lists.push_back({std::string(name, name_end), offset, static_cast<size_t>(list_close - begin),
                         line, in_typedef(begin, p)});
    }
    return lists;
}

std::string pointer_parameters(std::string_view type) {
    size_t pointer = type.find("(*)");
    if (pointer == std::string_view::npos || !type.ends_with(")")) return "";
    std::string_view rest = type.substr(pointer + 3);
    size_t open = rest.find('(');
    if (open == std::string_view::npos) return "";
    const char* close = match_close_paren(rest.data() + open, rest.data() + rest.size());
    if (!close || close != rest.data() + rest.size() - 1) return "";
    return std::string(rest.substr(open + 1, close - rest.data() - open - 1));
}

std::string without_names(std::string_view list) {
    std::string out;
    while (!list.empty()) {
        size_t comma = list.find(',');
        std::string_view parameter = list.substr(0, comma);
        if (parameter.find_first_of("()[]") != std::string_view::npos) return "";
        while (!parameter.empty() && is_white_space(parameter.back())) parameter.remove_suffix(1);
        while (!parameter.empty() && is_white_space(parameter.front())) parameter.remove_prefix(1);
        size_t name = parameter.size();
        while (name > 0 && is_ident_char(parameter[name - 1])) name--;
        std::string_view type = parameter.substr(0, name);
        while (!type.empty() && type.back() == ' ') type.remove_suffix(1);
        // "void", "...", or a parameter without a name already.
        if (type.find_first_not_of(" *") == std::string_view::npos) type = parameter;
        if (!out.empty()) out += ", ";
        out += type;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return out;
}

void find_pointer_prototypes(Declarations& declarations, const Options& options,
                             const CompileCommand& compile, const OwnCommands& own_commands,
                             DeferredEdits& edits) {
    bool was_quiet = is_quiet();
    TypedFunctions typed = typed_functions(declarations);
    std::unordered_map<std::string, SourceFile*> sources;
    visit_entries(declarations.files, [&](NameEntry* entry) {
        if (entry->file) sources[entry->key] = entry->file;
    });
    for (const char* path : options.input_files) {
        auto source = sources.find(path);
        std::string text;
        if (source == sources.end() ||
            !may_be_edited(options.directories, options.excludes, path) ||
            read_whole_file(path, &text) != 0)
            continue;
        EditedFile file(path, source->second, std::move(text));
        // The walks over the headers give up silently.
        set_quiet(true);
        std::vector<std::pair<size_t, size_t>> skipped = old_parameter_declarations(file);
        set_quiet(was_quiet);
        prototype_pointers(typed, file, skipped, command_for(path, compile, &own_commands),
                           edits);
    }
}
