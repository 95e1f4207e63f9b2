// The output buffer of the file being edited: the new text is assembled from
// stretches of the old text, copied by clean-copy position, and the
// replacement texts the conversions append. clean_mark tells how far the old
// text has been dealt with.
#pragma once

#include <cstddef>

#include "support/diagnostics.h"
#include "editing/scanning.h"
#include "run/settings.h"

// The text of the file: the byte of clean-copy position P is
// orig_begin[P - clean_begin]. orig_end is one past the last byte, the
// newline appended to a file that lacks a final one included.
extern const char* orig_begin;
extern const char* orig_end;

// The last clean-copy position copied to the output or dropped;
// clean_begin - 1 before anything was.
extern const char* clean_mark;

// The output: out_begin up to and including out_last (out_begin - 1 when
// empty); the buffer grows when out_last comes near out_limit. The byte
// before out_begin belongs to the buffer.
extern char* out_begin;
extern char* out_limit;
extern char* out_last;

// The positions remember_positions took.
extern const char* saved_clean_mark;
extern char* saved_out_last;

// Gives the output buffer, afresh, room for about capacity bytes, empties it
// and sets clean_mark to clean_begin - 1. Call after set_clean_copy.
void start_output(size_t capacity);

// Releases the output buffer.
void release_output();

// Appends count bytes to the output; returns count.
size_t emit_bytes(const char* bytes, size_t count);

// Appends a NUL-terminated text to the output.
void emit_text(const char* text);

// Appends the text of the positions after clean_mark through position, and
// moves clean_mark there.
void emit_through(const char* position);

// Remembers clean_mark and the end of the output.
void remember_positions();

// Goes back to the remembered positions: the output appended since is
// discarded and the text it covered will be copied again.
void rewind_positions();

// Runs one conversion the only way conversions run: remembers the positions
// and runs body under the recovery point. When body gives up, or returns
// false to refuse, its output is discarded and not_converted is printed with
// program_name and name. Returns true when body completed.
template <typename Body>
bool run_conversion(const char* not_converted, const char* name, Body&& body) {
    remember_positions();
    bool completed = false;
    if (recovery_point([&] { completed = body(); }) && completed) return true;
    rewind_positions();
    report(not_converted, program_name, name);
    return false;
}
