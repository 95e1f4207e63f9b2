// The reader's handling of one declaration line of an aux-info listing: the
// record it files. Every scan here stops at the line feed that ends the
// line; a line that ends before what is sought is corrupted.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "listing/records.h"
#include "support/declarator.h"

// The parts of a declaration line that differ in use between the programs,
// handed to the running program's fill_tail.
struct AuxDeclaration {
    char style;             // 'N', 'O' or 'I'
    const char* prototype;  // first character of "extern ..." or "static ..."
    const char* semicolon;  // the ';' that ends the prototype
    const char* line_end;   // the line feed that ends the line
    const std::vector<ParamList>* lists;  // the declarator's lists, rightmost first
};

// Thrown by ListingReader::corrupted for a listing found lying about, which
// is likely what a broken-off run left: its reader takes back what it filed
// and has it made anew.
struct CorruptedListing {
    int line_number;
};

// The state of reading one listing.
struct ListingReader {
    Declarations& declarations;
    const char* listing_name;  // as the messages name it
    bool is_syscalls;          // the library-prototype listing
    std::string compile_directory;  // base of the relative file names; ends in '/'
    int line_number = 0;            // the listing line being examined; 1 is the header

    // The last file named, since listings name the same file on long runs.
    std::string last_field;
    SourceFile* last_file = nullptr;
    std::vector<ParamList> lists;  // scratch for each line
    // The listing was made by this run (a fault of the driver), rather than
    // found (perhaps cut short by an earlier run, and then removed).
    bool made = false;
    // Where the records filed are noted, in order, so that a listing found
    // corrupted can be taken back; null when none is noted.
    std::vector<DeclRecord*>* filed = nullptr;
    // The declaration line being examined, and the end of the listing's text.
    const char* line = nullptr;
    const char* text_end = nullptr;

    // For a line that is whole only with the next one (the compiler writes a
    // file name with a line feed as it is), ends the program with 33 after
    // saying so. Else, for a listing found lying about (not the library's),
    // throws CorruptedListing. Else prints "aux info file `NAME' corrupted at line
    // N", and what becomes of the listing, and ends the program with 33.
    [[noreturn]] void corrupted() const;
    void expect(bool condition) const {
        if (!condition) corrupted();
    }
};

// A fresh copy of the line through its line feed, with every expansion the
// compiler writes for a typedef ("struct _iobuf") put back as the typedef
// name ("FILE"); null when the line holds none.
char* restore_typedef_names(const char* line);

// True when the file a declaration line names was modified after aux_time,
// to the nanosecond (the seconds compared unsigned; a file whose status
// cannot be read counts as newer).
bool line_file_is_newer(ListingReader& reader, const char* line, const struct timespec& aux_time);

// Files one DeclRecord for a declaration line, or passes over it: a line
// that is no function declaration, a duplicate, or a record the running
// program does not keep. Ends the program on a corrupted line or on a second
// text for the same declaration.
void parse_aux_line(ListingReader& reader, const char* line);
