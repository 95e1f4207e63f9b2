// Converting one source file and rewriting it in place.
#pragma once

#include <vector>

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

    // Converts one record of file, given the first position of its line;
    // first_definition is set for the file's first definition. Conversions
    // add their edits through run_conversion.
    virtual void convert_record(EditedFile& file, DeclRecord* record, const char* line_start,
                                bool first_definition) = 0;
};

struct EditSettings {
    bool nochange;  // say what would be converted, change nothing
    bool nosave;    // make no save copy
    std::vector<const char*> directories;  // where files may be converted
    std::vector<const char*> excludes;     // -x patterns
};

// Converts a file that needs it and may be converted, and rewrites it (or,
// under -n, only says it would).
void edit_source_file(SourceFile* file, const EditSettings& settings, RecordConverter& converter);
