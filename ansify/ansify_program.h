// ansify's side of the shared code: its options and its passes.
#pragma once

#include "run/program.h"

extern const ProgramVariant ansify_program;

struct DeclRecord;

// What editing does with one record: each kind goes to its own converter.
enum class AnsifyConversion { none, definition, local_insertion, declaration };

struct AnsifyPlan {
    bool insert_globals_first;  // -g: the declarations go before the first definition
    AnsifyConversion conversion;
};

// The plan for a record of the file being edited; first_definition is set
// for the file's first definition.
AnsifyPlan plan_conversion(const DeclRecord* record, bool first_definition);
