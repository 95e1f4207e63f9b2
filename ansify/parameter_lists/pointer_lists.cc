/*
 * Finds the empty lists of pointers to functions in the sources and headers a run may edit,
 * together with the old-style definitions, and the declarations of them, that the probes rewrite.
 * It also builds the texts that the probes compile. read_sources fills a PointerRun, giving each
 * list an index into run.lists. The headers each source includes, the definitions written in
 * prototype form and the declarations kept are worked out only after every file is read, since
 * they look across all sources. with_lists turns one text per list into a source's compiled text
 * with its headers inlined, and fill_listed_list writes a chosen list back into a definition's
 * listing.
 */
#include "ansify/parameter_lists/pointer_lists.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>

#include "ansify/parameter_lists/declaration_conversion.h"
#include "ansify/parameter_lists/definition_conversion.h"
#include "ansify/parameter_lists/listed_text.h"
#include "ansify/parameter_lists/promotion_warning.h"
#include "check/check_compile.h"
#include "check/probe_compile.h"
#include "editing/edited_file.h"
#include "editing/file_selection.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "run/options.h"
#include "support/declarator.h"
#include "support/diagnostics.h"
#include "support/file_io.h"
#include "support/record_arena.h"
#include "support/text.h"

namespace {

// True when the declaration around p, in the clean copy from begin, is a
// typedef.
bool in_typedef(const char* begin, const char* p) {
    // Walks back to the previous ';', '{' or '}', which starts the declaration, and looks for the
    // word "typedef" only between there and p.
    const char* start = p;
    while (start > begin && start[-1] != ';' && start[-1] != '{' && start[-1] != '}') start--;
    return find_identifier(start, p, "typedef") != nullptr;
}

// Adds to source the old-style definitions of its file that can be walked,
// and its declarations of functions with old-style definitions.
void read_old_style(ProbedSource& source) {
    EditedFile& file = *source.file;
    DeclaredNameIndex index;
    for (DeclRecord* r = file.records->decls; r; r = r->next_in_file) {
        // Only old-style definitions are read, along with explicit declarations without a
        // prototype whose definition is also old-style.
        bool definition = r->is_definition && !r->is_prototyped;
        bool declaration = !r->is_definition && !r->is_implicit && !r->is_prototyped &&
                           r->definition && !r->definition->is_prototyped;
        if (!definition && !declaration) continue;
        recovery_point(file, [&] {
            const char* line_start = file.advance_to_line(r->line);
            if (declaration) {
                const char* open = find_declared_open(file, index, line_start, r->func->key);
                // A declaration whose list cannot be found is left out.
                if (!open) return;
                OldDeclaration d{r->definition, {}};
                // Each list after the name is kept, leftmost first, by its offsets in the file, so
                // that the later edits can be keyed by position.
                for (const ParamList& list : lists_forward(open, file.clean_end))
                    d.lists.push_back({file.offset_of(list.open), file.offset_of(list.close)});
                source.declarations.push_back(std::move(d));
                return;
            }
            const char* close = find_header_close(file, line_start);
            HeaderLists header = locate_header_lists(file, close, r->formals_count);
            // The first of the header's lists is the identifier list; the declarations after close
            // give its names their types.
            const ParamList& names = header.lists.front();
            OldDefinition d{r,         file.offset_of(names.open), file.offset_of(names.close),
                            file.offset_of(close), file.offset_of(find_body_open(file, close)),
                            header,    ""};
            // Fills d.list with the list the conversion writes from the source; it stays empty
            // when the conversion cannot write one.
            own_parameter_text(file, r, line_start, &d.list);
            source.definitions.push_back(std::move(d));
        });
    }
}

// list, a parameter list of definition, with the empty list of each of its
// parameters' pointers that run probes given texts[i] of that pointer.
std::string with_parameter_lists(const PointerRun& run, const DeclRecord* definition,
                                 std::string list, const std::vector<std::string>& texts) {
    // These are the list's own empty pointer lists, by offsets into list itself. They are replaced
    // from the last back, so a replacement never moves the offsets of those before it. For "int
    // (*cmp)(), n" with texts[i] "char *, char *" for a probed parameter list named cmp, the
    // result is "int (*cmp)(char *, char *), n".
    std::vector<EmptyPointerList> own = empty_pointer_lists(list.data(), list.data() + list.size());
    for (auto at = own.rbegin(); at != own.rend(); ++at)
        for (size_t i = 0; i < run.lists.size(); i++) {
            const EmptyPointerList& probed = run.lists[i].list;
            // Only the parameter lists (returned 0) of this definition match, and they match by
            // the pointer's name.
            if (probed.definition == definition && probed.returned == 0 && probed.name == at->name)
                list.replace(at->open + 1, at->close - at->open - 1, texts[i]);
        }
    return list;
}

// True when run probes a list of definition: the returned one numbered
// returned, or (0) one of its parameters'.
bool probes(const PointerRun& run, const DeclRecord* definition, int returned) {
    for (const PointerList& probed : run.lists)
        if (probed.list.definition == definition && probed.list.returned == returned) return true;
    return false;
}

// True when the probes write the parameters of definition in prototype
// form: they hold a probed list, or a type the promotions change, which a
// pointer given a list must name for the function to be stored in it.
bool writes_parameters(const PointerRun& run, const DeclRecord* definition) {
    return probes(run, definition, 0) || has_promoted_parameter(definition);
}

// The list that follows the declarator "(*name)" in text, a listed
// declaration or parameter; none when it is not there.
ParamList pointer_list_in(std::string_view text, std::string_view name) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    for (const char* at = find_identifier(begin, end, name); at;
         at = find_identifier(at + name.size(), end, name)) {
        // Going back from the name over white space, the text must give '*' and then '('; going
        // forward it must give ')' and then the list's '('. The test star - begin < 2 leaves room
        // for both characters before the name. In "int (*cmp) (char *, char *)" the list of cmp
        // runs from the '(' before char to the last ')'.
        const char* star = at;
        while (star > begin && is_white_space(star[-1])) star--;
        if (star - begin < 2 || star[-1] != '*') continue;
        const char* group = star - 1;
        while (group > begin && is_white_space(group[-1])) group--;
        if (group == begin || group[-1] != '(') continue;
        const char* close = skip_white_space(at + name.size(), end);
        if (close == end || *close != ')') continue;
        const char* open = skip_white_space(close + 1, end);
        if (open == end || *open != '(') continue;
        if (const char* list_close = match_close_paren(open, end)) return {open, list_close};
    }
    return {nullptr, nullptr};
}

// text with the list of a definition's listing that the unknown mark fills
// at list (between its parentheses) made parameters, in the arena.
char* filled(std::string_view text, ParamList list, const std::string& parameters) {
    // Keeps text up to and including the list's '(' and from its ')' on, with parameters between
    // them; the copy is put in the arena so that a record can point at it.
    std::string out(text.substr(0, list.open + 1 - text.data()));
    out += parameters;
    out.append(list.close, text.data() + text.size());
    return arena_copy(out.c_str(), out.size());
}

// True when list, in a listed text, holds the unknown mark alone.
bool is_unknown(ParamList list) {
    // A missing list (open null) does not count as unknown.
    return list.open &&
           std::string_view(list.open + 1, list.close - list.open - 1) == unknown_list_marker;
}

// The returned pointers' lists of the old-style definitions, that their
// conversion writes from the listing: those the author left empty.
std::vector<EmptyPointerList> returned_lists(EditedFile& file,
                                             const std::vector<OldDefinition>& definitions) {
    std::vector<EmptyPointerList> lists;
    for (const OldDefinition& d : definitions) {
        const FormalsList* formals = d.record->formals;
        // Walks the header's lists and the listing's formals side by side. List 0 is the
        // identifier list, so only the lists after it can be returned ones. For "int
        // (*getcmp(n))() int n; {", list 1 is the empty "()", and it is kept when its formals hold
        // the unknown mark.
        for (size_t k = 0; k < d.header.lists.size() && formals; k++, formals = formals->next) {
            const ParamList& list = d.header.lists[k];
            if (k == 0 || std::string_view(formals->text) != unknown_list_marker ||
                skip_white_space(list.open + 1, list.close) != list.close)
                continue;
            // The list is named by the function's key; fill_listed_list finds that key in the
            // definition's text to reach the returned lists.
            lists.push_back({d.record->func->key, file.offset_of(list.open),
                             file.offset_of(list.close), file.line_number_at(list.open), false,
                             d.record, static_cast<int>(k)});
        }
    }
    return lists;
}

// The lists of file's pointers: those its text declares (given to the
// definition whose parameter declarations hold them) and those its
// definitions return.
std::vector<EmptyPointerList> source_lists(EditedFile& file,
                                           const std::vector<OldDefinition>& definitions) {
    // Offsets found in the clean copy also index file.text, so a list stands at the same position
    // in both.
    std::vector<EmptyPointerList> lists = empty_pointer_lists(file.clean_begin, file.clean_end);
    for (EmptyPointerList& list : lists)
        for (const OldDefinition& d : definitions)
            if (list.open > d.close && list.open < d.body_open) list.definition = d.record;
    std::vector<EmptyPointerList> returned = returned_lists(file, definitions);
    lists.insert(lists.end(), returned.begin(), returned.end());
    // A comment between the parentheses is the author's: the list stays.
    std::erase_if(lists, [&](const EmptyPointerList& list) {
        // Lists found empty in the clean copy are tested in file.text, where a comment between the
        // parentheses still shows.
        for (size_t i = list.open + 1; i < list.close; i++)
            if (!is_white_space(file.text[i])) return true;
        return false;
    });
    return lists;
}

// The headers of run that source includes by quoted names, and those they
// include, each once.
std::vector<size_t> included_headers(const PointerRun& run, const ProbedSource& source) {
    // Works through a list of files still to visit, starting from the source. Each quoted include
    // is matched by real name against the run's headers, which are the sources without a command,
    // and each header taken is pushed so that its own includes are followed too. Checking whether
    // a header is already taken keeps each once and stops include cycles.
    std::vector<size_t> headers;
    std::vector<const ProbedSource*> pending = {&source};
    while (!pending.empty()) {
        const ProbedSource* file = pending.back();
        pending.pop_back();
        for (const std::string& real : quoted_includes(file->file->text, file->file->path))
            for (size_t h = 0; h < run.sources.size(); h++) {
                if (run.sources[h].compile || run.sources[h].real != real ||
                    std::find(headers.begin(), headers.end(), h) != headers.end())
                    continue;
                headers.push_back(h);
                pending.push_back(&run.sources[h]);
            }
    }
    return headers;
}

}  // namespace

std::vector<EmptyPointerList> empty_pointer_lists(const char* begin, const char* end) {
    // Tests every '(' for the pattern '(' '*' name ')' '(' ')', with white space allowed between
    // the parts; open and close are the offsets of the second pair. For "double (*fun)();" the
    // name is fun and the list is the final "()".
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
        // A name must be made of identifier characters and must not start with a digit.
        if (name_end == name || is_digit(*name)) continue;
        const char* close = skip_white_space(name_end, end);
        if (close == end || *close != ')') continue;
        const char* open = skip_white_space(close + 1, end);
        if (open == end || *open != '(') continue;
        const char* list_close = skip_white_space(open + 1, end);
        if (list_close == end || *list_close != ')') continue;
        size_t offset = open - begin;
        // Lines are counted on from where the last count stopped, so the whole scan counts each
        // line break once; line is that of the first '('.
        for (; counted < p; counted++)
            if (*counted == '\n') line++;
        lists.push_back({std::string(name, name_end), offset, static_cast<size_t>(list_close - begin),
                         line, in_typedef(begin, p)});
    }
    return lists;
}

std::string listed_pointer_list(std::string_view listed, std::string_view name) {
    ParamList list = pointer_list_in(listed, name);
    // The result is empty both when the listing lacks the pointer and when its list holds the
    // unknown mark.
    if (!list.open || is_unknown(list)) return "";
    return std::string(list.open + 1, list.close);
}

namespace {

// The text of source's file with each list of run that it holds given
// texts[i], as with_lists writes it, without naming its lines.
std::string edited_text(const PointerRun& run, const ProbedSource& source,
                        const std::vector<std::string>& texts) {
    const EditedFile& file = *source.file;
    // Each edit replaces the given length of text from its offset. The map keeps the edits in
    // offset order for the copy at the end, and a later edit at the same offset replaces an
    // earlier one.
    std::map<size_t, std::pair<size_t, std::string>> edits;  // by offset: length, text
    auto edit_list = [&](size_t open, size_t close, std::string text) {
        // Only the characters between the parentheses are replaced.
        edits[open + 1] = {close - open - 1, std::move(text)};
    };
    for (size_t i : source.lists)
        if (!texts[i].empty()) edit_list(run.lists[i].list.open, run.lists[i].list.close, texts[i]);
    for (size_t d = 0; d < source.definitions.size(); d++) {
        if (!source.prototyped[d]) continue;
        const OldDefinition& definition = source.definitions[d];
        // The lines stay where they were.
        std::string lines;
        // The identifier list and the declarations after close are both replaced, so their line
        // breaks are gathered and all put after close; the rest of the header keeps its own. For
        // "f(a, b)\n\tint a;\n\tchar *b;\n{", the three line breaks after ')' come back as
        // "\n\n\n" and the '{' stays on its line.
        for (size_t at = definition.names_open; at < definition.body_open; at++)
            if (file.text[at] == '\n' && (at < definition.names_close || at > definition.close))
                lines += '\n';
        // Edits of lists inside the declarations would overlap the replacement of that whole
        // stretch, so they are dropped; with_parameter_lists writes those lists into the new
        // header instead.
        std::erase_if(edits, [&](const auto& edit) {
            return edit.first > definition.close && edit.first < definition.body_open;
        });
        edit_list(definition.names_open, definition.names_close,
                  with_parameter_lists(run, definition.record, definition.list, texts));
        // Everything strictly between close and body_open becomes the gathered line breaks.
        edits[definition.close + 1] = {definition.body_open - definition.close - 1, lines};
    }
    for (const OldDeclaration& declaration : source.declarations) {
        const DeclRecord* definition = declaration.definition;
        const FormalsList* formals = definition->formals;
        for (size_t k = 0; k < declaration.lists.size() && formals; k++, formals = formals->next) {
            auto [open, close] = declaration.lists[k];
            // The first list, the parameters', is rewritten when the probes write the parameters;
            // a later list is rewritten only when the probes hold that returned list.
            if (k == 0 ? !writes_parameters(run, definition)
                       : !probes(run, definition, static_cast<int>(k)))
                continue;
            // The parameters come from the listing's formals, with their pointers' lists filled as
            // in the definition. A returned list takes the text of its probe, and stays empty when
            // none matches.
            std::string text = k == 0 ? with_parameter_lists(run, definition,
                                                             writable_list_text(formals->text), texts)
                                      : "";
            for (size_t i = 0; i < run.lists.size() && k > 0; i++)
                if (run.lists[i].list.definition == definition &&
                    run.lists[i].list.returned == static_cast<int>(k))
                    text = texts[i];
            edit_list(open, close, text);
        }
    }
    std::string text;
    size_t copied = 0;
    for (const auto& [offset, edit] : edits) {
        // Copies the untouched text before each edit and then skips the length that the edit
        // replaces; the copy stops at the clean copy's end.
        text.append(file.text, copied, offset - copied);
        text += edit.second;
        copied = offset + edit.first;
    }
    text.append(file.text, copied, file.offset_of(file.clean_end) - copied);
    return text;
}

}  // namespace

std::string with_lists(const PointerRun& run, const ProbedSource& source,
                       const std::vector<std::string>& texts) {
    // When an include's real name is one of the source's headers, the callback gives check_text
    // the header's path and its edited text; for any other name it gives nothing.
    auto inlined = [&](const std::string& real) -> std::optional<InlinedHeader> {
        for (size_t h : source.headers)
            if (run.sources[h].real == real)
                return InlinedHeader{run.sources[h].file->path,
                                     edited_text(run, run.sources[h], texts)};
        return std::nullopt;
    };
    return check_text(source.file->path, edited_text(run, source, texts), {}, inlined);
}

std::vector<size_t> probed_files(const PointerRun& run, size_t s) {
    // The source comes first, then its headers in the order included_headers found them.
    std::vector<size_t> files = {s};
    files.insert(files.end(), run.sources[s].headers.begin(), run.sources[s].headers.end());
    return files;
}

std::vector<size_t> written_lists(const PointerRun& run, size_t s) {
    std::vector<size_t> written;
    auto add = [&](size_t i) {
        // Keeps each list once, in the order it is first met.
        if (std::find(written.begin(), written.end(), i) == written.end()) written.push_back(i);
    };
    for (size_t f : probed_files(run, s)) {
        const ProbedSource& file = run.sources[f];
        for (size_t i : file.lists) add(i);
        for (const OldDeclaration& declaration : file.declarations)
            for (size_t i = 0; i < run.lists.size(); i++)
                if (run.lists[i].list.definition == declaration.definition) add(i);
    }
    return written;
}

void fill_listed_list(DeclRecord* definition, const EmptyPointerList& list,
                      const std::string& parameters) {
    std::string_view text(definition->text);
    // For a parameter's list, the pointer is found by name in both the definition's text and its
    // first formals text. Both lists must hold the unknown mark, or nothing changes.
    if (list.returned == 0) {
        ParamList in_text = pointer_list_in(text, list.name);
        ParamList in_formals = pointer_list_in(definition->formals->text, list.name);
        if (!is_unknown(in_text) || !is_unknown(in_formals)) return;
        definition->text = filled(text, in_text, parameters);
        definition->formals->text = filled(definition->formals->text, in_formals, parameters);
        return;
    }
    // For a returned list, the '(' right after the function's name starts the lists, and the
    // formals walked list.returned steps on belong to the list in that place. For returned 1,
    // lists[1] is the list after the parameters' list.
    const char* name = find_identifier(text.data(), text.data() + text.size(), list.name);
    const char* open = name ? skip_white_space(name + list.name.size(), text.data() + text.size())
                            : nullptr;
    if (!open || *open != '(') return;
    std::vector<ParamList> lists = lists_forward(open, text.data() + text.size());
    FormalsList* formals = definition->formals;
    for (int k = 0; k < list.returned && formals; k++) formals = formals->next;
    if (static_cast<int>(lists.size()) <= list.returned || !formals ||
        !is_unknown(lists[list.returned]))
        return;
    definition->text = filled(text, lists[list.returned], parameters);
    // The formals of a returned list hold only its contents, so they become parameters.
    formals->text = arena_copy(parameters.c_str(), parameters.size());
}

void read_sources(Declarations& declarations, const Options& options,
                  const CompileCommand& compile, const OwnCommands& own_commands,
                  PointerRun& run) {
    // By name; the entries' keys outlive the run.
    std::map<std::string, NameEntry*> files;
    // Only the listing's entries that have a file can be read.
    visit_entries(declarations.files, [&](NameEntry* entry) {
        if (entry->file) files[entry->key] = entry;
    });
    bool was_quiet = is_quiet();
    auto add = [&](const std::string& path, const CompileCommand* command) {
        auto found = files.find(path);
        std::string text;
        // A file is skipped when the listing lacks it, when it may not be edited, or when it
        // cannot be read; a failing realpath skips it too.
        if (found == files.end() ||
            !may_be_edited(options.directories, options.excludes, path.c_str()) ||
            read_whole_file(path.c_str(), &text) != 0)
            return;
        char* real = realpath(path.c_str(), nullptr);
        if (!real) return;
        ProbedSource source{
            std::make_unique<EditedFile>(found->second->key, found->second->file, std::move(text)),
            command, real, {}, {}, {}, {}, {}};
        // The real name has already been copied into source, so the buffer that realpath allocated
        // can be freed.
        free(real);
        // The walks over the headers give up silently.
        set_quiet(true);
        read_old_style(source);
        // Quiet goes back to what it was before, rather than being switched off.
        set_quiet(was_quiet);
        for (EmptyPointerList& list : source_lists(*source.file, source.definitions)) {
            // Each list's index in run.lists is kept in source.lists, and its source is the index
            // this source takes when it is pushed below.
            source.lists.push_back(run.lists.size());
            run.lists.push_back({std::move(list), run.sources.size()});
        }
        run.sources.push_back(std::move(source));
    };
    // Input files are read first, with their commands. Then every other listed file whose name
    // does not end in ".c" is read as a header with no command, except the syscalls file.
    for (const char* path : options.input_files)
        add(path, &command_for(path, compile, &own_commands));
    for (const auto& [path, entry] : files)
        if (!path.ends_with(".c") && !is_syscalls_file(entry->file)) add(path, nullptr);
    // Headers are found only once every file is read, since included_headers searches all of
    // run.sources.
    for (ProbedSource& source : run.sources)
        if (source.compile) source.headers = included_headers(run, source);
    for (ProbedSource& source : run.sources) {
        for (const OldDefinition& d : source.definitions)
            source.prototyped.push_back(writes_parameters(run, d.record) && !d.list.empty());
        // A declaration is kept only when the probes write its parameter list or one of its
        // returned lists. These tests need every source's lists, which is why they run in this
        // last pass.
        std::erase_if(source.declarations, [&](const OldDeclaration& declaration) {
            if (writes_parameters(run, declaration.definition)) return false;
            for (size_t k = 1; k < declaration.lists.size(); k++)
                if (probes(run, declaration.definition, static_cast<int>(k))) return false;
            return true;
        });
    }
}
