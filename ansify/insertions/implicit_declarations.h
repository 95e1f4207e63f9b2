// Declaring the functions a file calls without a declaration in scope, from
// the prototype linked to each implicit declaration: at the start of each
// function body that calls them (-l) or before the file's first definition
// (-g). A declaration goes in only where it compiles: the tags it names are
// declared at file scope first, and the compiler says whether the types it
// names are in scope there. A library function whose declaration cannot go
// in (or, under --headers, any library function) gets the standard header
// that declares it instead; any other declaration that cannot go in, or
// that names a reserved identifier, is reported.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ansify/ansify_settings.h"
#include "ansify/insertions/declaration_scope.h"
#include "listing/compile.h"

struct Declarations;
struct DeclRecord;
struct EditedFile;
struct NameEntry;
struct SourceFile;

// What the insertions of one file share from record to record, and what
// they consult.
struct InsertionContext {
    AnsifySettings settings;
    Declarations* declarations = nullptr;  // every record read, the headers' among them
    // The command the compiler's scope check compiles a file with: the
    // file's own of own_commands, else compile. Null: no check, and every
    // declaration counts as fitting its place.
    const CompileCommand* compile = nullptr;
    const OwnCommands* own_commands = nullptr;
    const SourceFile* file = nullptr;      // the file the fields below describe
    std::vector<std::string> file_scope_tags;  // tags the insertions declared at file scope
    // What the compiler said of each declaration at its place, by the
    // place's offset and the record that supplies the declaration.
    std::map<std::pair<size_t, const DeclRecord*>, ScopeAnswer> answers;
    bool unchecked = false;  // the check could not be run: no declaration goes in
    // The functions that the standard headers included at file scope declare.
    std::vector<const NameEntry*> by_header;
    // The lines of the last function body that got declarations, 0 when none.
    int body_first_line = 0;
    int body_last_line = 0;
};

// The declaration written for the implicit record: the linked prototype
// text, without its "extern " when the function is defined in the record's
// own file.
std::string inserted_text(const DeclRecord* record);

// Under -g, -l or --headers, at the file's first definition, whose line
// starts at line_start: asks the compiler where the declarations to insert
// fit; inserts before the definition (and before the comments above it)
// the declarations of the tags that the file's insertions need and the
// file lacks there, and under -g the declarations of all the file's
// implicitly declared functions, once each; and after the file's leading
// #include lines the standard headers of the library functions declared
// by header. Refuses when the header found there does not name the
// definition's function.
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
