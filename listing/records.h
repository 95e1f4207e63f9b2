// The per-file record and the per-declaration record filed from the aux-info
// listings. DeclRecord has a common head and a tail for each program; a
// program fills only its own tail.
#pragma once

#include <cstdint>
#include <vector>

#include "listing/name_table.h"
#include "support/hash_index.h"

struct AuxDeclaration;
struct DeclRecord;

struct SourceFile {
    NameEntry* entry;   // entry->key is the file's absolute name
    DeclRecord* decls;  // the file's records, linked by next_in_file
    int32_t mtime;      // 0: not looked up; -1: status unreadable; compared unsigned
    int32_t mtime_nsec;  // the nanoseconds of the modification time
    // The file's records by function and line, for find_filed_decl. One index
    // per file stays small and close at hand while the file's lines are read.
    HashIndex<DeclRecord> filed;
    bool edit_failed = false;  // editing it reported an error: it may still hold its old text
};

// The text between one pair of parentheses of a declarator (ansify).
struct FormalsList {
    FormalsList* next;
    char* text;
};

struct DeclRecord {
    DeclRecord* next_in_file;
    SourceFile* file;  // where the declaration stands
    int32_t line;      // 1-based line in file
    char* text;        // "extern ... ;" or "static ... ;" as listed, typedef names restored
    NameEntry* func;   // func->key is the function name
    bool is_definition;
    DeclRecord* next_same_func;
    int32_t formals_count;  // parenthesised lists in the declarator
    bool is_prototyped;

    // ansify's tail.
    FormalsList* formals;     // formals_count nodes, leftmost list first
    DeclRecord* definition;   // record that supplies the parameter lists, or null
    bool is_static;
    bool is_implicit;  // the compiler declared the function implicitly
    bool emitted;      // scratch mark of declaration insertion
    // A definition without parameters that the run gives the one parameter
    // its uses want (a signal handler's int): its formals list it, its
    // identifier list has none.
    bool parameter_added;
    // The standard header that declares a function of the library listing
    // ("stdio.h", from its line's trailer " /* <stdio.h> */"), or null.
    const char* header;

    // knrify's tail; null for declarations.
    char* formal_names;  // old-style identifier list of a definition
    char* formal_decls;  // old-style parameter declarations, possibly empty
};

// What a program makes of a record read from a listing line.
enum class TailResult {
    keep,     // file it
    drop,     // the program has no use for it
    corrupt,  // the line is corrupted
};

// Fills the running program's own part of a record from its listing line.
using TailFiller = TailResult (*)(DeclRecord* record, const AuxDeclaration& line);

// Everything the listings told: the files and the functions they name.
struct Declarations {
    NameTable files;      // absolute file name -> SourceFile
    NameTable functions;  // function name -> chain of DeclRecords
    TailFiller fill_tail = nullptr;
};

// The record of a file, created on first use. Unless skip_status is set, the
// file's modification time is looked up then (once per run).
SourceFile* find_source_file(Declarations& declarations, const char* name, bool skip_status);

// Links a record whose file and func are set into its function's chain (at
// the head) and its file's list (kept in descending line order).
void file_decl(DeclRecord* record);

// Takes back records filed by file_decl, the latest last in records, as if
// they had never been filed.
void unfile_decls(const std::vector<DeclRecord*>& records);

// The filed record of the same function, file and line as record, or null.
DeclRecord* find_filed_decl(const DeclRecord* record);
