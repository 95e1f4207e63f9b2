// The state the compiler's check keeps from round to round: what it holds
// back and why, the units it compiles, the compiles it begins while the run
// still converts, and the text it compiles for a unit.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "check/check_compile.h"
#include "check/compiler_check.h"

// What the check holds back for a reason: a function in every file, the
// insertion of a function's declaration in one file, or a whole file.
struct Hold {
    std::string function;  // empty: the whole file
    CheckedFile* file = nullptr;  // of an insertion, or the file held whole
    std::string reason;
    // An insertion that stays without its prototype: a call in its file does
    // not fit the prototype, and keeps passing what its author wrote.
    bool unprototyped = false;
};

// One text the check compiles: a source with the new texts of the headers
// of the run it includes, or a header no source of the run includes, alone.
struct CheckUnit {
    CheckedFile* file = nullptr;
    std::string passed;  // the text that last passed; empty: none yet
    bool baseline_made = false;
    bool baseline_failed = false;  // its compile failed, as reported
    // The old text's diagnostics of the classes GCC 14 makes errors:
    // (absolute file name, class, message) and the old lines they stand on.
    std::map<std::tuple<std::string, std::string, std::string>, std::vector<int>> baseline;
    bool old_types_made = false;
    std::optional<TextTypes> old_types;  // a header alone's, from its old text
    // Where the text that last passed uses functions without a prototype.
    std::vector<UnprototypedUse> unprototyped;
};

// What is held back: functions in every file, insertions of declarations
// in one file, and whole files.
struct Held {
    std::set<std::string> functions;
    std::map<CheckedFile*, std::set<std::string>> insertions;
    // Of those insertions, the ones kept without their prototype.
    std::map<CheckedFile*, std::set<std::string>> unprototyped;
    std::set<CheckedFile*> whole;
};

// A compile of a source's unit started while the run still converted.
struct EarlyCompile {
    std::string text;
    CheckCompile run;
};

// A converted source whose compile has not started yet, and the real name
// of the header of the run it waits for (empty: a free job).
struct WaitingSource {
    CheckedFile* file = nullptr;
    std::string header;
};

// The state of the whole check.
struct CheckState {
    explicit CheckState(const CheckSettings& settings) : settings(settings) {}

    const CheckSettings& settings;
    std::vector<CheckedFile*> files;
    Held held;
    std::unordered_map<std::string, CheckedFile*> by_path;  // by absolute name
    std::unordered_map<std::string, CheckedFile*> headers;  // by real name
    // Whether a header outside the run includes one of the run's, by real
    // name, and its text when it does.
    std::unordered_map<std::string, std::optional<std::string>> bridges;
    std::vector<std::string> classes;  // of GCC 14's errors, that the driver knows
    std::vector<std::string> flags;    // that make them errors
    bool classes_asked = false;
    bool classes_failed = false;  // the compile that asks for them failed, as reported
    int count = 0;  // functions, insertions and files held back

    // While the run converts: the converted sources whose compile has not
    // started, and the compiles started, by source.
    std::vector<WaitingSource> waiting;
    std::map<std::string, EarlyCompile> early;
};

// The command that compiles file's units: its own, when its listing was
// made with one; otherwise the run's.
const CompileCommand& command_of(const CheckState& check, const CheckedFile& file);

// The text the check compiles for unit, and the headers of the run it
// inlines. A header outside the run that includes one of them is inlined
// too, so that no old text of the run's headers is read from the disk.
// While the run converts, a header of the run not converted yet has no new
// text: its real name goes to *pending, and the text is not the unit's.
std::string unit_text(CheckState& check, const CheckUnit& unit, bool old,
                      std::vector<CheckedFile*>* inlined, std::string* pending = nullptr);
