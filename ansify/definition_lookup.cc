#include "ansify/definition_lookup.h"

void connect_declarations(NameEntry*) {}
