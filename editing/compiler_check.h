// The compiler's check of a run's edits, and the rule that a function is
// converted in every file of the run or in none.
//
// The check, in rounds: every file whose edits as they stand have not
// passed is compiled in its new text (a header within an edited source that
// includes it by a quoted name, in that source's old text; otherwise
// alone), up to jobs compiles at once. A file passes when its new text
// compiles and declares every function with the type its old text gave,
// parameter lists without a prototype matching any. Otherwise the functions
// whose edits made the lines the compiler rejected, or whose type changed,
// are held back in every file; when the rejection cannot be narrowed to
// functions, every edit of the file is. The files whose text that changed
// are checked again in the next round, until every file passes.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "editing/declared_types.h"
#include "editing/edited_file.h"
#include "listing/compile.h"

// One edited file of the run, as the check sees it.
struct CheckedFile {
    std::unique_ptr<EditedFile> file;
    bool verified = false;  // the edits as they stand passed the compiler's check
    bool old_types_made = false;
    std::optional<TextTypes> old_types;  // of the old text, once made
    // For a header: the edited source that includes it, in whose old text
    // it is checked, and the command that compiles that source.
    const CheckedFile* host = nullptr;
    const CompileCommand* host_command = nullptr;
    // The old types are those of the run's records: made when needed, not kept.
    bool old_from_records = false;

    // The file's text as it was read.
    std::string_view old_text() const {
        return std::string_view(file->text.data(), file->clean_end - file->clean_begin);
    }
};

// How the check compiles.
struct CheckSettings {
    const CompileCommand* compile = nullptr;  // the run's command
    // The commands of the sources whose listing was made with their own.
    const OwnCommands* own_commands = nullptr;
    int jobs = 1;  // compiles at once
};

// True when the edit r of file changes its text.
bool changes_text(const EditedFile& file, const Replacement& r);

// Holds back, in every file, every function that a conversion refused, and
// says so once per function whose other records had changed. Returns the
// number of refusals.
int hold_refused(std::vector<CheckedFile*>& files, std::set<std::string>& held);

// Checks every file's edits with the compiler until all pass, holding back
// the functions of rejected edits in every file (and adding them to held).
// Returns the number of functions it held back.
int check_edits(std::vector<CheckedFile*>& files, const CheckSettings& settings,
                std::set<std::string>& held);
