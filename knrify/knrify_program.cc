/*
 * KnrifyProgram adapts the shared Program driver to converting prototyped functions into old-style
 * ones. It takes its -i indent, decides which files have work, fills kept_ once declarations are
 * linked, and sends each record to the definition or declaration converter unless kept_ keeps that
 * function.
 */
#include "knrify/knrify_program.h"

#include "knrify/declaration_conversion.h"
#include "knrify/definition_conversion.h"
#include "knrify/record_tail.h"
#include "listing/records.h"
#include "run/run.h"

static const struct option knrify_long_options[] = {
    {"indent", required_argument, nullptr, 'i'},
    {nullptr, 0, nullptr, 0},
};

static const char knrify_usage[] =
    "%s: usage '%s [ -VqnkN ] [ -i <istring> ] [ -c <options> ] [ -p <driver> ]"
    " [ -d <dirname> ] [ -x <filename> ] [ -j <jobs> ] [ --diff ] [ --check ]"
    " [ --listing-types ] [ --no-verify ] [ --std <standard> ] [ --compile-commands <file> ]"
    " [ --no-wait ] [ --help ] [ filename ... ]'\n";

static const char knrify_option_help[] =
    "  -i, --indent=TEXT           indent the parameter declarations with TEXT\n";

KnrifyProgram::KnrifyProgram()
    : Program("i:", knrify_long_options, knrify_usage, knrify_option_help, fill_knrify_tail) {}

bool KnrifyProgram::apply_option(int letter, const char* argument) {
    if (letter != 'i') return false;
    // Stores the argument pointer itself, not a copy of its text.
    indent_ = argument;
    return true;
}

// A file needs converting when at least one of its records is prototyped; a file with no records
// gives false.
bool KnrifyProgram::needs_conversion(const SourceFile& file) const {
    for (const DeclRecord* r = file.decls; r; r = r->next_in_file)
        if (r->is_prototyped) return true;
    return false;
}

void KnrifyProgram::link_declarations(Run& run) {
    kept_.find(run.compile, run.own_commands, run.options, run.declarations);
}

// Every record knrify files is one it converts, unless its function keeps
// its prototype: definitions and declarations each go to their own
// converter.
void KnrifyProgram::convert_record(EditedFile& file, DeclRecord* record, const char* line_start,
                                   bool) {
    // Kept functions are left untouched in both definitions and declarations; keeps warns only the
    // first time a name is asked about.
    if (kept_.keeps(record->func->key)) return;
    if (record->is_definition) {
        unprototype_definition(file, record, line_start, {indent_, options->listing_types});
    } else {
        unprototype_declaration(file, record, line_start);
    }
}
