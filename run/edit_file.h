// Converting one source file and rewriting it in place.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "check/declared_types.h"
#include "check/unknown_lists.h"
#include "listing/compile.h"

struct DeclRecord;
struct EditedFile;
struct SourceFile;

// What a program does with the files it edits.
class RecordConverter {
public:
    virtual ~RecordConverter() = default;

    // True when the file holds something this program changes.
    virtual bool needs_conversion(const SourceFile& file) const = 0;

    // True when files in the system's include directories that are not
    // converted go without a message.
    virtual bool silent_on_system_headers() const { return false; }

    // True when the program's conversions take prototypes away, so that the
    // compiler's check reads a list emptied in a pointer declarator as meant.
    virtual bool empties_prototypes() const { return false; }

    // Converts one record of file, given the first position of its line;
    // first_definition is set for the file's first definition. Conversions
    // add their edits through run_conversion.
    virtual void convert_record(EditedFile& file, DeclRecord* record, const char* line_start,
                                bool first_definition) = 0;

    // Called once every record of file is converted: puts in the edits that
    // belong to no record.
    virtual void finish_file(EditedFile&) {}
};

struct EditSettings {
    bool nochange;  // say what would be converted, change nothing
    bool nosave;    // make no save copy
    std::vector<const char*> directories;  // where files may be converted
    std::vector<const char*> excludes;     // -x patterns
    bool diff = false;  // print the changes as a unified diff, change nothing
    bool check = false;  // name each conversion that would change a file, change nothing
    // How the driver runs, for the compiler's check of every rewritten
    // text; null: no check.
    const CompileCommand* verify_with = nullptr;
    // The commands of the sources whose listing was made with their own (a
    // compilation database's), by absolute name; the check uses them too.
    const OwnCommands* own_commands = nullptr;
    int jobs = 1;  // the check's compiles run at once
    // The functions the run makes void: the check takes void for their int.
    const VoidReturns* made_void = nullptr;
    // The lists the run filled into old-style definitions' listings.
    const std::vector<WrittenList>* filled_lists = nullptr;
};

// What the edit pass did, for the summary.
struct EditTally {
    int files = 0;         // files converted (or that would be)
    int definitions = 0;   // definitions converted
    int declarations = 0;  // declarations converted
    int inserted = 0;      // declarations inserted
    int refused = 0;       // conversions refused, and functions the check kept back
    bool unchecked = false;  // a prediction made without the compiler's check
};

// Converts every file of files that needs it and may be converted. A
// function's edits are kept only where every record of it in the run was
// converted and, under verify_with, the compiler found every rewritten text
// sound; then each file is rewritten (or, under -n, only named; under
// --diff, its changes printed on standard output; under --check, each
// conversion named at its line). Returns the tally.
EditTally edit_source_files(const std::vector<SourceFile*>& files, const EditSettings& settings,
                            RecordConverter& converter);

// Runs edit_source_files on one file.
void edit_source_file(SourceFile* file, const EditSettings& settings, RecordConverter& converter);

// The summary line of a run's tally, such as "3 files converted: 5
// definitions, 2 declarations, 1 inserted; 1 refused"; a prediction made
// without the compiler's check says so, and errors, when there are any, end
// it.
std::string summary_text(const EditTally& tally, bool nochange, int errors);
