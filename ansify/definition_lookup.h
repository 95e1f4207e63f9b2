// Choosing, for every old-style declaration, the record whose prototype
// supplies its parameter lists.
#pragma once

struct NameEntry;
struct DeclRecord;

// Sets the definition link of every record of one function name: itself for
// a prototyped record, the shared extern supplier for extern declarations,
// the file's static definition for static ones, else null.
void connect_declarations(NameEntry* entry);

// The record that supplies the parameter lists of the extern declarations
// of a name, given its chain's first record and one declaration, or null.
// Reports conflicting definitions and the fallbacks it takes.
DeclRecord* find_extern_definition(DeclRecord* first, DeclRecord* declaration);

// The one static definition of the declaration's name in its own file, or
// null (with a warning when there is none, a message when there are several).
DeclRecord* find_static_definition(DeclRecord* declaration);
