// knrify's side of the shared code: its options, its own setting and the
// converters its records go to.
#pragma once

#include "knrify/kept_prototypes.h"
#include "run/program.h"

class KnrifyProgram : public Program {
public:
    KnrifyProgram();

    bool apply_option(int letter, const char* argument) override;
    bool needs_conversion(const SourceFile& file) const override;
    bool silent_on_system_headers() const override { return true; }
    bool empties_prototypes() const override { return true; }
    // Finds the functions whose prototypes the program's meaning needs.
    void link_declarations(Run& run) override;
    bool writes_old_style() const override { return true; }
    void convert_record(EditedFile& file, DeclRecord* record, const char* line_start,
                        bool first_definition) override;

private:
    // -i: what each parameter declaration of a converted definition starts with.
    const char* indent_ = "     ";
    // The functions left as they are, for the calls or parameters that
    // need their prototypes.
    KeptPrototypes kept_;
};
