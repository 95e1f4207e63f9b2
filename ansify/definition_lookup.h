// Choosing, for every old-style declaration, the record whose prototype
// supplies its parameter lists.
#pragma once

struct NameEntry;

// Sets the definition link of every record of one function name.
void connect_declarations(NameEntry* entry);
