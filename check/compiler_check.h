// The compiler's check of a run's edits, and the rule that a function is
// converted in every file of the run or in none.
//
// The check compiles units: each source of the run, with the new text of
// every header of the run it includes, found as the driver finds it, put in
// place of the include between "#line"s (so the compiler names the
// header's own lines), a header outside the run that includes one of them
// inlined too, and each header that no source of the run includes, alone. The
// compiles carry the -Werror= options of the classes GCC 14 makes errors by
// default that the driver knows, and run up to jobs at once.
//
// In rounds, every unit whose text changed since it last passed is
// compiled. Each error is laid to what made it: the edits on its line and
// on the lines its notes name, the functions it quotes that the run
// converts, and the inserted declarations on its line or of a function it
// quotes in its file; an error of one of those classes that the old text
// had at the same place is no reason. A function is held back in every
// file, an insertion in its file only, and an error laid to nothing holds
// its file back whole, naming each function and insertion that goes back
// with it. A unit that compiles must declare every function with the type
// its old text gave, its own parameter list without a prototype matching
// any (the lists nested in pointer declarators match as unknown_lists.h
// says). Once every unit passes, a function whose parameters the
// default promotions change is held back when a file of the run, as it
// will be, calls it without a declaration or declares it without its
// prototype, and the rounds go on. The round's holds are said once each, with the
// compiler's first diagnostic, and their edits dropped; after a few rounds,
// or when holding back no longer changes a failing unit, its files go
// back whole.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "check/declared_types.h"
#include "check/unknown_lists.h"
#include "editing/edited_file.h"
#include "listing/compile.h"

// One edited file of the run, as the check sees it.
struct CheckedFile {
    std::unique_ptr<EditedFile> file;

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
    // Every file of the run's listings: those the check does not compile
    // are taken as their records give them.
    const std::vector<SourceFile*>* all_files = nullptr;
    // The run takes prototypes away (knrify): the lists it empties are its own.
    bool empties_prototypes = false;
    // The functions the run makes void: void stands for their int.
    const VoidReturns* made_void = nullptr;
    // The lists the run filled into the listings of old-style definitions'
    // pointers declared with an empty list.
    const std::vector<WrittenList>* filled_lists = nullptr;
};

// Holds back, in every file, every function that a conversion refused, and
// says so once per function whose other records had changed; an inserted
// declaration of such a function stays, without a prototype, unless the
// run makes its int void (made_void). Returns the number of refusals.
int hold_refused(std::vector<CheckedFile*>& files, std::set<std::string>& held,
                 const VoidReturns* made_void);

struct CheckState;

// The check of a run's edits, begun while the run converts its files: the
// compile of a source's unit starts as soon as the source and every header
// of the run it includes are converted, up to jobs at once beside the
// conversion, so that the compiles overlap the conversion of the files
// after it. The first round takes over each such compile whose text is
// still the one it would compile (the holds of refused conversions may
// have changed it).
class CompilerCheck {
  public:
    // to_convert: the absolute names of the files the run is to convert.
    CompilerCheck(const CheckSettings& settings, const std::vector<const char*>& to_convert);
    ~CompilerCheck();

    // The conversion of file ended: its edits stand until the check's holds.
    void converted(CheckedFile& file);
    // The file of path, one of to_convert, is left as it is.
    void not_converted(const char* path);

    // Checks every file's edits with the compiler until all pass, holding
    // back the functions of rejected edits in every file (and adding them
    // to held). Returns the number of functions it held back.
    int check_edits(std::vector<CheckedFile*>& files, std::set<std::string>& held);

  private:
    std::unique_ptr<CheckState> check_;
};
