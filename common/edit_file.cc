/*
 * Defines edit_source_file with a body that does nothing with its entry.
 */
#include "common/edit_file.h"

void edit_source_file(NameEntry*) {}
