// One line of an aux-info listing: the format the compiler driver writes and
// the reader's handling of each line. A declaration line reads
//   /* FILE:LINE:SK */ extern|static PROTOTYPE; TRAILER
// where S is the style (N prototype, O old style, I implicit) and K the kind
// (F definition, C declaration). Every scan here stops at the line feed that
// ends the line; a line that ends before what is sought is corrupted.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct DeclRecord;

// Base of the relative file names of the listing being read; ends in '/'.
extern char* compile_directory;
// Number of the listing line being examined (1 is the header); the
// corrupted-file message names it.
extern int aux_line_number;

// The parts of a declaration line that differ in use between the programs,
// handed to the running program's fill_record_tail.
struct AuxDeclaration {
    char style;             // 'N', 'O' or 'I'
    const char* prototype;  // first character of "extern ..." or "static ..."
    const char* semicolon;  // the ';' that ends the prototype
    const char* line_end;   // the line feed that ends the line
    // '(' and ')' of each parameter list of the declarator, rightmost first.
    const std::vector<std::pair<const char*, const char*>>* lists;
};

// Prints "aux info file corrupted at line N" and ends the program with 33.
[[noreturn]] void aux_info_corrupted();

// Calls aux_info_corrupted unless the condition holds.
inline void corrupt_unless(bool condition) {
    if (!condition) aux_info_corrupted();
}

// The end of a field that starts at p: the first ':' before line_end that is
// not followed by '/' or '\\' (a drive colon belongs to the field).
const char* field_end(const char* p, const char* line_end);

// The '(' that matches the ')' at close, searching back no further than
// limit; null when there is none.
const char* find_open_paren(const char* close, const char* limit);

// A fresh copy of the line through its line feed, with every expansion the
// compiler writes for a typedef ("struct _iobuf") put back as the typedef
// name ("FILE"); null when the line holds none.
char* restore_typedef_names(const char* line);

// True when the file a declaration line names was modified after aux_time
// (compared unsigned; a file whose status cannot be read counts as newer).
bool line_file_is_newer(const char* line, uint32_t aux_time);

// Files one DeclRecord for a declaration line, or passes over it: a line
// that is no function declaration, a duplicate, or a record the running
// program does not keep. Ends the program on a corrupted line or on a second
// text for the same declaration.
void parse_aux_line(const char* line, int is_syscalls);
