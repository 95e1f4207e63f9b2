// Declaring the functions a file calls without a declaration in scope, from
// the prototype linked to each implicit declaration: at the start of each
// function body that calls them (-l) or before the file's first definition
// (-g). A declaration goes in only where it compiles: the tags it names are
// declared at file scope first, and one that needs a type the file has not
// declared there, or names a reserved identifier, is reported instead.
#pragma once

#include <string>
#include <vector>

#include "ansify/ansify_settings.h"

struct Declarations;
struct DeclRecord;
struct EditedFile;
struct SourceFile;

// What the insertions of one file share from record to record, and what
// they consult.
struct InsertionContext {
    AnsifySettings settings;
    Declarations* declarations = nullptr;  // every record read, the headers' among them
    const SourceFile* file = nullptr;      // the file the fields below describe
    std::vector<std::string> file_scope_tags;  // tags the insertions declared at file scope
    // The lines of the last function body that got declarations, 0 when none.
    int body_first_line = 0;
    int body_last_line = 0;
};

// The declaration written for the implicit record: the linked prototype
// text, without its "extern " when the function is defined in the record's
// own file.
std::string inserted_text(const DeclRecord* record);

// Under -g or -l, at the file's first definition, whose line starts at
// line_start: inserts before its first token the declarations of the tags
// that the file's insertions need and the file lacks there, and under -g
// the declarations of all the file's implicitly declared functions, once
// each. Refuses when the header found there does not name the definition's
// function.
void insert_global_declarations(EditedFile& file, const DeclRecord* first_definition,
                                const char* line_start, InsertionContext& context);

// Under -l, at a function's definition, whose line starts at line_start:
// declares at the start of its body each implicitly declared function of
// the file that the body calls without a declaration in scope, once: where
// the function's first call lies in the body, or where the body follows
// that call and calls the function by name.
void insert_local_declarations(EditedFile& file, const DeclRecord* definition,
                               const char* line_start, InsertionContext& context);

// Under -l, at an implicit record: reports that its declaration was not
// inserted when its call lies in no function body that got declarations.
void report_uncovered_call(EditedFile& file, const DeclRecord* record,
                           const InsertionContext& context);
