#include "knrify/knrify_program.h"

#include "listing/records.h"
#include "run/settings.h"
#include "knrify/declaration_conversion.h"
#include "knrify/definition_conversion.h"
#include "knrify/record_tail.h"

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
    {"indent", required_argument, nullptr, 'i'},
    {nullptr, 0, nullptr, 0},
};

static bool apply_option(int letter, const char* argument) {
    if (letter != 'i') return false;
    indent_string = argument;
    return true;
}

static bool knrify_needs_conversion(const SourceFile* file) {
    for (const DeclRecord* r = file->decls; r; r = r->next_in_file)
        if (r->is_prototyped) return true;
    return false;
}

// Every record knrify files is one it converts: definitions and declarations
// each go to their own converter.
static void convert_record(DeclRecord* record, const char* line_start, bool) {
    if (record->is_definition) {
        unprototype_definition(record, line_start);
    } else {
        unprototype_declaration(record, line_start);
    }
}

const ProgramVariant knrify_program = {
    .short_options = "c:d:i:knNp:qvVx:",
    .long_options = long_options,
    .usage_format = "%s: usage '%s [ -VqfnkN ] [ -i <istring> ] [ filename ... ]'\n",
    .apply_option = apply_option,
    .needs_conversion = knrify_needs_conversion,
    .fill_record_tail = fill_knrify_tail,
    .load_library_listing = nullptr,
    .link_declarations = nullptr,
    .rename_file = nullptr,
    .silent_on_system_headers = true,
    .convert_record = convert_record,
};
