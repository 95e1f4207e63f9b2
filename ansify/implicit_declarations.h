// Declaring the functions a file calls without a declaration in scope, from
// the prototype linked to each implicit declaration: at the start of the
// calling block (-l) or before the file's first definition (-g).
#pragma once

#include <string>

#include "ansify/ansify_settings.h"

struct DeclRecord;
struct EditedFile;

// The declaration written for the implicit record: the linked prototype
// text, without its "extern " when the function is defined in the record's
// own file.
std::string inserted_text(const DeclRecord* record);

// Under -l, inserts the declaration of the implicit record, which has a
// definition link, after the first '{' of its line (which starts at
// line_start), on a line of its own indented like the next one.
// Refuses when that brace does not open a block.
void insert_local_declaration(EditedFile& file, const DeclRecord* record, const char* line_start,
                              const AnsifySettings& settings);

// Inserts the declarations of all implicitly declared functions of the file
// of first_definition, once each, before the first token of that
// definition, whose line starts at line_start (the -g insertion). Refuses
// when the header found there does not name the definition's function.
void insert_global_declarations(EditedFile& file, const DeclRecord* first_definition,
                                const char* line_start);
