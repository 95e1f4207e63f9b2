/*
 * Implements ansify's hooks on the shared Program driver. Its own options fill settings_, and
 * load_more_listings adds the library listing. link_declarations runs the analyses that span the
 * whole run (void returns, handler parameters, pointer prototypes, implicit ints under -g,
 * definition texts, promotion probes) and keeps their results in members. During editing,
 * convert_record handles each record: it asks plan_conversion what to do, after first writing the
 * deferred edits that lie before the record's line, and finish_file writes the rest.
 * convert_record reads made_void_ and insertion_, which only link_declarations sets.
 */
#include "ansify/ansify_program.h"

#include "ansify/cplusplus_rename.h"
#include "ansify/definition_lookup.h"
#include "ansify/insertions/implicit_declarations.h"
#include "ansify/library_listing.h"
#include "ansify/modern_c/implicit_int.h"
#include "ansify/modern_c/pointer_prototypes.h"
#include "ansify/modern_c/signal_handlers.h"
#include "ansify/parameter_lists/declaration_conversion.h"
#include "ansify/parameter_lists/definition_conversion.h"
#include "ansify/record_tail.h"
#include "editing/file_selection.h"
#include "listing/aux_info.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "run/run.h"
#include "support/paths.h"

// The code of --headers, which has no letter.
static const int headers_code = long_option_base + 64;

// Each long option maps to the code apply_option switches on. --headers has no letter, so it uses
// headers_code. The all-null entry ends the table, as getopt_long requires.
static const struct option ansify_long_options[] = {
    {"local", no_argument, nullptr, 'l'},
    {"headers", no_argument, nullptr, headers_code},
    {"global", no_argument, nullptr, 'g'},
    {"c++", no_argument, nullptr, 'C'},
    {"syscalls-dir", required_argument, nullptr, 'B'},
    {nullptr, 0, nullptr, 0},
};

static const char ansify_usage[] =
    "%s: usage '%s [ -VqnkNlgC ] [ -B <dirname> ] [ --headers ] [ -c <options> ] [ -p <driver> ]"
    " [ -d <dirname> ] [ -x <filename> ] [ -j <jobs> ] [ --diff ] [ --check ]"
    " [ --listing-types ] [ --no-verify ] [ --std <standard> ] [ --compile-commands <file> ]"
    " [ --no-wait ] [ --help ] [ filename ... ]'\n";

static const char ansify_option_help[] =
    "  -l, --local                 declare implicitly declared functions in the calling block\n"
    "  -g, --global                declare them before the first function definition\n"
    "      --headers               include library functions' standard headers, not declarations\n"
    "  -C, --c++                   rename the converted .c files to .cc\n"
    "  -B, --syscalls-dir=DIR      read the library listing SYSCALLS.cX from DIR\n";

// In "B:Cgl", the colon gives -B an argument, and -C, -g and -l take none.
AnsifyProgram::AnsifyProgram()
    : Program("B:Cgl", ansify_long_options, ansify_usage, ansify_option_help,
              fill_ansify_tail) {}

// Returns false for codes ansify doesn't know, leaving them to the caller. The -B argument pointer
// is stored, not copied.
bool AnsifyProgram::apply_option(int letter, const char* argument) {
    switch (letter) {
        case 'l':
            settings_.local = true;
            return true;
        case 'g':
            settings_.global = true;
            return true;
        case 'C':
            settings_.cplusplus = true;
            return true;
        case 'B':
            settings_.syscalls_dir = argument;
            return true;
        case headers_code:
            settings_.headers = true;
            return true;
        default:
            return false;
    }
}

// A file needs converting when it has deferred edits to write, or when it has an unprototyped
// record that is a definition or is linked to one.
bool AnsifyProgram::needs_conversion(const SourceFile& file) const {
    if (is_syscalls_file(&file)) return false;
    // A pointer's list or an implicit int to write.
    auto deferred = deferred_edits_.find(file.entry->key);
    if (deferred != deferred_edits_.end() && !deferred->second.edits.empty()) return true;
    // A declaration linked to no definition has no lists to receive, so it alone does not make the
    // file need converting.
    for (const DeclRecord* r = file.decls; r; r = r->next_in_file)
        if (!r->is_prototyped && (r->is_definition || r->definition)) return true;
    return false;
}

void AnsifyProgram::load_more_listings(Run& run) {
    // The path comes from the -B directory when given, otherwise from the program's own directory.
    syscalls_path_ = build_syscalls_path(settings_.syscalls_dir, program_directory().c_str());
    // The library listing is never made and never deleted; a missing one is
    // only warned about.
    read_aux_info(run.declarations, syscalls_path_, nullptr, true);
}

void AnsifyProgram::prepare_input(Run& run, const char* name) {
    if (!may_be_edited(run.options.directories, run.options.excludes, name)) return;
    NameEntry* entry = find_entry(run.declarations.files, name);
    if (entry && entry->file) derive_own_lists_ahead(entry->file);
}

void AnsifyProgram::link_declarations(Run& run) {
    visit_entries(run.declarations.functions, connect_declarations);
    // The probes' compiles answer where int is implicit as well.
    ImplicitIntAnswers answers;
    // The set is kept in run. made_void_ points at it so that convert_record can write "void"
    // rather than "int" into converted declarations.
    run.made_void = find_void_returns(run.declarations, run.options, run.compile, run.own_commands,
                                      answers);
    made_void_ = &run.made_void;
    // Runs after find_void_returns because it reads the made_void set.
    add_handler_parameters(run.declarations, run.options, run.made_void);
    run.filled_lists = find_pointer_prototypes(run.declarations, run.options, run.compile,
                                               run.own_commands, deferred_edits_, answers);
    // Declarators that default to int are only looked for under -g.
    if (settings_.global)
        find_implicit_ints(run.options, run.compile, run.own_commands, answers, deferred_edits_);
    // The deferred edits are ordered once, before editing, because convert_record writes them
    // piecemeal, up to each record's line.
    order_deferred_edits(deferred_edits_);
    // insertion_ gets a copy of the settings and pointers into run, for the insertion calls in
    // convert_record.
    insertion_.settings = settings_;
    insertion_.declarations = &run.declarations;
    insertion_.compile = &run.compile;
    insertion_.own_commands = &run.own_commands;
    if (!run.options.listing_types)
        definition_texts_ = collect_definition_texts(run.declarations, run.options);
    probed_promotions_ =
        probe_promotions(run.declarations, run.options, run.compile, run.own_commands);
}

void AnsifyProgram::after_editing(Run& run) {
    // Nothing is renamed without -C, nor when the run changes no files.
    if (!settings_.cplusplus || run.options.changes_nothing()) return;
    // The file names are absolute; a -B directory may not be.
    const char* library_source =
        syscalls_path_ ? absolutize_name(nullptr, syscalls_path_) : nullptr;
    visit_entries(run.declarations.files,
                  [&](NameEntry* entry) {
                      // rename_to_cplusplus makes its own checks, so every file entry is offered
                      // to it.
                      rename_to_cplusplus(*entry->file, run.options.directories,
                                          run.options.excludes, library_source);
                  });
}

AnsifyPlan plan_conversion(const DeclRecord* record, bool first_definition,
                           const AnsifySettings& settings) {
    // The insertion flags hold even for prototyped records. Example: a prototyped definition under
    // -l that is not the first gives {false, none, true}.
    AnsifyPlan plan{(settings.global || settings.local || settings.headers) && first_definition,
                    AnsifyConversion::none, settings.local && record->is_definition};
    if (record->is_prototyped) return plan;
    if (record->is_definition) {
        plan.conversion = AnsifyConversion::definition;
    } else if (!record->definition) {
        // Nothing supplies the parameter lists.
    } else if (record->is_implicit) {
        plan.conversion = AnsifyConversion::implicit_call;
    } else {
        plan.conversion = AnsifyConversion::declaration;
    }
    return plan;
}

void AnsifyProgram::convert_record(EditedFile& file, DeclRecord* record, const char* line_start,
                                   bool first_definition) {
    AnsifyPlan plan = plan_conversion(record, first_definition, settings_);
    // The edits before this record go in once the records before it are
    // converted, which may rewrite their places.
    write_deferred_edits(file, deferred_edits_, record->line);
    // The file-level declarations go in before the first definition is converted.
    if (plan.insert_globals_first)
        insert_global_declarations(file, record, line_start, insertion_);
    switch (plan.conversion) {
        case AnsifyConversion::none:
            break;
        case AnsifyConversion::definition:
            convert_definition(file, record, line_start, options && options->listing_types,
                               &probed_promotions_);
            break;
        case AnsifyConversion::implicit_call:
            report_uncovered_call(file, record, insertion_);
            break;
        case AnsifyConversion::declaration:
            // The declaration gets "void" when the function is in the made_void set, otherwise
            // "int". If made_void_ is still null, every declaration gets "int".
            convert_declaration(file, record, line_start,
                                declaration_text(file, record, line_start, definition_texts_),
                                &name_index_, made_void_ && made_void_->count(record->func->key) ? "void" : "int");
            break;
    }
    // Local declarations go in after the record's own conversion.
    if (plan.declare_in_body) insert_local_declarations(file, record, line_start, insertion_);
}

void AnsifyProgram::finish_file(EditedFile& file) { write_deferred_edits(file, deferred_edits_, 0); }
