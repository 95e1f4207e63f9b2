// ansify's side of the shared code: its options, its settings and its
// passes.
#pragma once

#include "ansify/ansify_settings.h"
#include "ansify/insertions/implicit_declarations.h"
#include "ansify/modern_c/deferred_edits.h"
#include "ansify/modern_c/void_returns.h"
#include "ansify/parameter_lists/declaration_conversion.h"
#include "ansify/parameter_lists/definition_texts.h"
#include "ansify/parameter_lists/promotion_warning.h"
#include "run/program.h"

// What editing does with one record: each kind goes to its own converter.
enum class AnsifyConversion { none, definition, implicit_call, declaration };

struct AnsifyPlan {
    // -g, -l or --headers: declarations (of tags, under -l) go before the
    // first definition, standard headers after the leading #include lines
    bool insert_globals_first;
    AnsifyConversion conversion;
    bool declare_in_body;  // -l: the definition's body declares the functions it calls implicitly
};

// The plan for a record of the file being edited; first_definition is set
// for the file's first definition.
AnsifyPlan plan_conversion(const DeclRecord* record, bool first_definition,
                           const AnsifySettings& settings);

class AnsifyProgram : public Program {
public:
    AnsifyProgram();

    bool apply_option(int letter, const char* argument) override;
    bool needs_conversion(const SourceFile& file) const override;
    // Reads the listing of the library's prototypes.
    void load_more_listings(Run& run) override;
    void prepare_input(Run& run, const char* name) override;
    // Links every old-style declaration to the record that supplies its
    // lists, finds the functions that become void, readies the declaration
    // insertions, and finds the lists the definitions' conversions will
    // write, and the types of the pointers to functions declared with "()";
    // under -g, finds the declarators that default to int.
    void link_declarations(Run& run) override;
    // Under -C (and without -n), gives the C sources the C++ suffix.
    void after_editing(Run& run) override;
    void convert_record(EditedFile& file, DeclRecord* record, const char* line_start,
                        bool first_definition) override;
    // Writes the deferred edits after the file's last record.
    void finish_file(EditedFile& file) override;

private:
    AnsifySettings settings_;
    InsertionContext insertion_;  // what the declaration insertions share
    const char* syscalls_path_ = nullptr;  // the library-prototype source, once built
    DefinitionTexts definition_texts_;     // the new headers' lists, for their declarations
    DeclaredNameIndex name_index_;         // the names of the line of the last declaration
    ProbedPromotions probed_promotions_;   // the parameters only the compiler could judge
    const VoidReturns* made_void_ = nullptr;  // the run's functions that return nothing, made void
    // The parameter types of pointers to functions declared with "()", and
    // under -g the ints of declarators that default to int.
    DeferredEdits deferred_edits_;
};
