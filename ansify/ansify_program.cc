#include "ansify/ansify_program.h"

#include "ansify/cplusplus_rename.h"
#include "ansify/declaration_conversion.h"
#include "ansify/definition_conversion.h"
#include "ansify/definition_lookup.h"
#include "ansify/implicit_declarations.h"
#include "ansify/library_listing.h"
#include "ansify/record_tail.h"
#include "run/file_selection.h"
#include "listing/records.h"
#include "run/settings.h"

static const struct option long_options[] = {
    {"version", no_argument, nullptr, 'V'},
    {"file_name", required_argument, nullptr, 'p'},
    {"quiet", no_argument, nullptr, 'q'},
    {"silent", no_argument, nullptr, 'q'},
    {"force", no_argument, nullptr, 'f'},
    {"keep", no_argument, nullptr, 'k'},
    {"nosave", no_argument, nullptr, 'N'},
    {"nochange", no_argument, nullptr, 'n'},
    {"compiler-options", required_argument, nullptr, 'c'},
    {"exclude", required_argument, nullptr, 'x'},
    {"directory", required_argument, nullptr, 'd'},
    {"local", no_argument, nullptr, 'l'},
    {"global", no_argument, nullptr, 'g'},
    {"c++", no_argument, nullptr, 'C'},
    {"syscalls-dir", required_argument, nullptr, 'B'},
    {nullptr, 0, nullptr, 0},
};

static bool apply_option(int letter, const char* argument) {
    switch (letter) {
        case 'l':
            opt_local = 1;
            return true;
        case 'g':
            opt_global = 1;
            return true;
        case 'C':
            opt_cplusplus = 1;
            return true;
        case 'B':
            syscalls_dir = argument;
            return true;
        default:
            return false;
    }
}

static bool ansify_needs_conversion(const SourceFile* file) {
    if (is_syscalls_file(file)) return false;
    for (const DeclRecord* r = file->decls; r; r = r->next_in_file)
        if (!r->is_prototyped && (r->is_definition || r->definition)) return true;
    return false;
}

AnsifyPlan plan_conversion(const DeclRecord* record, bool first_definition) {
    AnsifyPlan plan{opt_global && first_definition, AnsifyConversion::none};
    if (record->is_prototyped) return plan;
    if (record->is_definition) {
        plan.conversion = AnsifyConversion::definition;
    } else if (!record->definition) {
        // Nothing supplies the parameter lists.
    } else if (record->is_implicit) {
        plan.conversion = AnsifyConversion::local_insertion;
    } else {
        plan.conversion = AnsifyConversion::declaration;
    }
    return plan;
}

static void convert_record(DeclRecord* record, const char* line_start, bool first_definition) {
    AnsifyPlan plan = plan_conversion(record, first_definition);
    if (plan.insert_globals_first) insert_global_declarations(record, line_start);
    switch (plan.conversion) {
        case AnsifyConversion::none:
            break;
        case AnsifyConversion::definition:
            convert_definition(record, line_start);
            break;
        case AnsifyConversion::local_insertion:
            insert_local_declaration(record, line_start);
            break;
        case AnsifyConversion::declaration:
            convert_declaration(record, line_start);
            break;
    }
}

const ProgramVariant ansify_program = {
    .short_options = "B:c:Cd:gklnNp:qvVx:",
    .long_options = long_options,
    .usage_format = "%s: usage '%s [ -VqfnkNlgC ] [ -B <dirname> ] [ filename ... ]'\n",
    .apply_option = apply_option,
    .needs_conversion = ansify_needs_conversion,
    .fill_record_tail = fill_ansify_tail,
    .load_library_listing = load_library_listing,
    .link_declarations = connect_declarations,
    .rename_file = rename_to_cplusplus,
    .silent_on_system_headers = false,
    .convert_record = convert_record,
};
