/*
 * Implements EditedFile's scanning helpers and the bookkeeping of conversions. Scans move a
 * forward-only line cursor and get line numbers from a memo that counts newlines on from its last
 * answer. Any surprise goes through expect_sane to give_up_confused, which throws to the innermost
 * recovery_point. Each conversion collects its edits in its own pending set, tagged with owner
 * functions, kind and number. finish_conversion then either merges them into the file's edits or
 * drops them and records a refusal for every owner, so new_text only ever shows the edits of
 * completed conversions.
 */
#include "editing/edited_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "listing/name_table.h"
#include "listing/records.h"
#include "support/declarator.h"
#include "support/diagnostics.h"
#include "support/paths.h"
#include "support/text.h"

EditedFile::EditedFile(const char* path, SourceFile* records, std::string source)
    : SourceText(path, std::move(source)), records(records) {
    cursor_pos = clean_begin;
    counted_up_to = clean_begin;
}

int EditedFile::line_number_at(const char* position) {
    if (position < clean_begin) return 1;
    const char* through = std::min(position + 1, clean_end);
    if (through >= counted_up_to) {
        counted_newlines += std::count(counted_up_to, through, '\n');
    } else {
        // A question behind the last one takes back the newlines between the two answers instead
        // of recounting from clean_begin.
        counted_newlines -= std::count(through, counted_up_to, '\n');
    }
    counted_up_to = through;
    return static_cast<int>(counted_newlines + 1);
}

const char* EditedFile::advance_to_line(int line) {
    if (line < cursor_line) abort();
    while (cursor_line < line) {
        // Running out of text before reaching line, or meeting a last line with no newline, gives
        // up naming the cursor's line, since no position is passed.
        expect_sane(cursor_pos < clean_end);
        const void* newline = memchr(cursor_pos, '\n', clean_end - cursor_pos);
        expect_sane(newline != nullptr);
        cursor_pos = static_cast<const char*>(newline) + 1;
        cursor_line++;
    }
    // Every line of the text holds at least its newline or, the last line
    // without one, a character: a line starting at clean_end is not in it.
    expect_sane(cursor_pos < clean_end);
    return cursor_pos;
}

void EditedFile::give_up_confused(const char* position) {
    // With nothing to catch the give-up there is no conversion to abandon:
    // the caller broke the protocol.
    if (recovery_depth == 0) abort();
    int line = position ? line_number_at(position) : cursor_line;
    warning_at(shown_name, line, "source too confusing\n");
    throw SourceConfusion();
}

const char* EditedFile::skip_blanks_after(const char* position) {
    const char* p = position + 1;
    while (is_white_space(*p)) {
        p++;
        // The bound is checked after each step, so blanks that run to the end of the text give up
        // rather than read past it.
        expect_sane(p < clean_end);
    }
    return p;
}

const char* EditedFile::match_open_paren(const char* position) {
    // A '(' at clean_begin has nothing before it and is taken for confusion.
    const char* open = ::match_open_paren(position, clean_begin + 1);
    expect_sane(open != nullptr);
    return open;
}

const char* EditedFile::last_edited() const {
    size_t end = edits.end();
    if (running) end = std::max(end, running->pending.end());
    // Both ends are offsets one past the last edited character; with no edits either one is 0 and
    // the result is clean_begin - 1.
    return clean_begin + end - 1;
}

void EditedFile::start_conversion(RunningConversion& conversion) {
    running = &conversion;
    // Numbers start at 1 and keep counting across the file's conversions. With no record being
    // converted, the conversion keeps no owners, so giving up refuses no function.
    conversion.number = ++conversions;
    if (!converting) return;
    conversion.owners.push_back(converting->func->key);
    if (converting->is_implicit) {
        conversion.kind = EditKind::insertion;
    } else {
        conversion.kind = converting->is_definition ? EditKind::definition : EditKind::declaration;
    }
}

RunningConversion& EditedFile::conversion() {
    if (!running) abort();
    return *running;
}

bool EditedFile::has_edits() const {
    return !edits.empty() || (running && !running->pending.empty());
}

void EditedFile::begin_global_insertion(const SourceFile* source) {
    std::vector<const char*>& owners = conversion().owners;
    owners.clear();
    conversion().kind = EditKind::insertion;
    for (const DeclRecord* r = source->decls; r; r = r->next_in_file) {
        if (!r->is_implicit || !r->definition) continue;
        const char* name = r->definition->func->key;
        // The linear search keeps each function once, however many implicit records name it.
        if (std::find(owners.begin(), owners.end(), name) == owners.end()) owners.push_back(name);
    }
}

void EditedFile::begin_insertion(const char* function) {
    conversion().owners.assign(1, function);
    conversion().kind = EditKind::insertion;
}

void EditedFile::begin_untied_conversion() {
    conversion().owners.clear();
    conversion().kind = EditKind::other;
}

void EditedFile::insert_untied(const char* position, std::string text) {
    // The conversion's own tags come back even when the insertion gives up.
    struct Restore {
        RunningConversion& conversion;
        std::vector<const char*> owners;
        EditKind kind;
        ~Restore() {
            conversion.owners = std::move(owners);
            conversion.kind = kind;
        }
    } restore{conversion(), std::move(conversion().owners), conversion().kind};
    begin_untied_conversion();
    // Set after begin_untied_conversion, which would otherwise leave the kind at other.
    conversion().kind = EditKind::return_type;
    insert(position, std::move(text));
}

void EditedFile::record_refusal(const char* function, int line) {
    EditKind refused = EditKind::declaration;
    if (converting) refused = converting->is_definition ? EditKind::definition : EditKind::declaration;
    refusals.push_back({function, line, refused});
}

void EditedFile::replace(const char* from, const char* to, std::string new_text) {
    RunningConversion& running = conversion();
    // The edit is tagged with the conversion's owners, kind and number and with the record being
    // converted.
    Replacement replacement{offset_of(from), static_cast<size_t>(to - from), std::move(new_text),
                            running.owners,  running.kind, running.number, converting};
    // Completed edits are checked here, and the conversion's own pending edits by add; either
    // failure gives up naming the line of from.
    expect_sane(!edits.overlaps(replacement), from);
    expect_sane(running.pending.add(std::move(replacement)), from);
}

std::string EditedFile::new_text() const {
    // Pending edits of a running conversion are not applied.
    return edits.apply(std::string_view(text.data(), clean_end - clean_begin));
}

bool finish_conversion(EditedFile& file, const char* not_converted, const char* name,
                       bool completed) {
    RunningConversion& conversion = file.conversion();
    if (completed) {
        file.edits.merge(std::move(conversion.pending));
        return true;
    }
    // A failed conversion leaves no edit behind.
    conversion.pending.clear();
    if (!conversion.refusal_reported) note(not_converted, name);
    // Refusals carry the line of the record being converted, or the cursor's line outside the walk
    // over the records. There is one entry per owner, so an untied conversion refuses nothing.
    int line = file.converting ? file.converting->line : file.cursor_line;
    for (const char* owner : conversion.owners) file.refusals.push_back({owner, line, conversion.kind});
    return false;
}
