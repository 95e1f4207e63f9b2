#include "check/compiler_check.h"

#include <cstdlib>
#include <memory>

#include "check/attribution.h"
#include "check/check_failure.h"
#include "check/check_compile.h"
#include "check/check_state.h"
#include "check/holds.h"
#include "support/diagnostics.h"
#include "support/progress.h"
#include "support/subprocess.h"

namespace {

// The real name of path, or empty with errno set.
std::string real_name_of(const char* path) {
    char* real = realpath(path, nullptr);
    if (!real) return "";
    std::string name = real;
    free(real);
    return name;
}

// The units of the check: every source, and every header no source of the
// run includes.
std::vector<CheckUnit> make_units(CheckState& check) {
    // What the run's conversion left: only the headers converted are the run's.
    check.headers.clear();
    check.bridges.clear();
    std::set<std::string> included;
    for (CheckedFile* file : check.files) {
        const char* path = file->file->path;
        check.by_path[path] = file;
        if (!std::string_view(path).ends_with(".c")) {
            std::string real = real_name_of(path);
            if (!real.empty()) {
                check.headers[real] = file;
            } else {
                error("can't find the real name of `%s': %s\n", file->file->shown_name,
                      error_text(errno));
            }
            continue;
        }
        IncludeSearch search = include_search(command_of(check, *file));
        for (const std::string& header : included_files(file->old_text(), path, search))
            included.insert(header);
    }
    std::vector<CheckUnit> units;
    for (CheckedFile* file : check.files) {
        const char* path = file->file->path;
        bool source = std::string_view(path).ends_with(".c");
        bool hosted = false;
        for (const auto& [real, header] : check.headers)
            hosted = hosted || (header == file && included.count(real));
        if (!source && hosted) continue;
        CheckUnit unit;
        unit.file = file;
        units.push_back(std::move(unit));
    }
    return units;
}

// A unit's compile of one round.
struct UnitCompile {
    bool started = false;
    std::string text;
    std::vector<CheckedFile*> inlined;
    CheckCompile run;
};

// True when neither the unit's file nor a header it inlines is changed.
bool unchanged(const CheckUnit& unit, const UnitCompile& compile) {
    if (unit.file->file->new_text() != unit.file->old_text()) return false;
    for (const CheckedFile* header : compile.inlined)
        if (header->file->new_text() != header->old_text()) return false;
    return true;
}

// Asks the driver, once, which classes GCC 14 makes errors it knows, with
// a copy of an empty text beside path; false when that compile failed, as
// reported.
bool error_classes_known(CheckState& check, const char* path) {
    if (!check.classes_asked) {
        check.classes_asked = true;
        check.classes = known_error_classes(*check.settings.compile, path, &check.classes_failed);
        for (const std::string& name : check.classes) check.flags.push_back("-Werror=" + name);
    }
    return !check.classes_failed;
}

// The compiles started while the run converted that are still running.
int early_running(const CheckState& check) {
    int running = 0;
    for (const auto& [path, early] : check.early)
        if (early.run.pid >= 0 && !child_has_ended(early.run.pid)) running++;
    return running;
}

// Starts the compile of a converted source's unit when every header of the
// run it inlines is converted; otherwise sets *header to the real name of
// one that is not and returns false. A unit that changes nothing is not
// compiled.
bool start_early_compile(CheckState& check, CheckedFile& file, std::string* header) {
    CheckUnit unit;
    unit.file = &file;
    UnitCompile compile;
    compile.text = unit_text(check, unit, false, &compile.inlined, header);
    if (!header->empty()) return false;
    if (unchanged(unit, compile) || !error_classes_known(check, file.file->path)) return true;
    EarlyCompile& early = check.early[file.file->path];
    early.text = std::move(compile.text);
    early.run = start_check_compile(command_of(check, file), file.file->path, early.text,
                                    check.flags, CheckRules::command);
    return true;
}

// Starts the compiles of the waiting sources that may start: up to jobs
// running, in the order of their conversion, each once the header it
// waited for is converted or known to stay as it is.
void start_waiting_compiles(CheckState& check) {
    int free_jobs = check.settings.jobs - early_running(check);
    for (auto waiting = check.waiting.begin(); waiting != check.waiting.end() && free_jobs > 0;) {
        auto header = check.headers.find(waiting->header);
        if (!waiting->header.empty() && header != check.headers.end() && !header->second) {
            ++waiting;
            continue;
        }
        waiting->header.clear();
        if (!start_early_compile(check, *waiting->file, &waiting->header)) {
            ++waiting;
            continue;
        }
        waiting = check.waiting.erase(waiting);
        free_jobs = check.settings.jobs - early_running(check);
    }
}

// Waits for the compiles started while the run converted that nothing
// took over, and forgets them.
void forget_early_compiles(CheckState& check) {
    for (auto& [path, early] : check.early) abandon_check_compile(early.run);
    check.early.clear();
    check.waiting.clear();
}

// Takes over, for each unit due, the compile started while the run
// converted when it compiles the text due; a compile of another text is
// waited for and forgotten. Returns how many it took over, all running.
int take_early_compiles(CheckState& check, const std::vector<CheckUnit>& units,
                        std::vector<UnitCompile>& compiles, const std::vector<bool>& due) {
    int taken = 0;
    for (size_t i = 0; i < units.size(); i++) {
        auto early = check.early.find(units[i].file->file->path);
        if (early == check.early.end() || !due[i] || early->second.text != compiles[i].text)
            continue;
        compiles[i].run = std::move(early->second.run);
        compiles[i].started = true;
        check.early.erase(early);
        taken++;
    }
    forget_early_compiles(check);
    return taken;
}

// One round: compiles every unit whose text changed since it last passed,
// up to jobs at once, and applies the holds their outcomes call for. True
// when every unit passed.
bool check_round(CheckState& check, std::vector<CheckUnit>& units, bool last) {
    std::vector<UnitCompile> compiles(units.size());
    std::vector<bool> due(units.size());
    for (size_t i = 0; i < units.size(); i++) {
        compiles[i].text = unit_text(check, units[i], false, &compiles[i].inlined);
        due[i] = compiles[i].text != units[i].passed && !unchanged(units[i], compiles[i]);
    }
    // What was held back before this round: a hold another unit made in
    // this round is no sign that holding stopped helping.
    const Held before = check.held;
    size_t next = 0;
    int running = take_early_compiles(check, units, compiles, due);
    // Starts the compiles due from next on, unit i's at least, while fewer
    // than jobs run.
    auto start_more = [&](size_t i) {
        for (; next < units.size() && (next <= i || running < check.settings.jobs); next++) {
            if (!due[next] || compiles[next].started) continue;
            compiles[next].run = start_check_compile(command_of(check, *units[next].file),
                                                     units[next].file->file->path,
                                                     compiles[next].text, check.flags,
                                                     CheckRules::command);
            compiles[next].started = true;
            running++;
        }
    };
    bool passed = true;
    for (size_t i = 0; i < units.size(); i++) {
        if (!due[i]) continue;
        show_progress("checking", units[i].file->file->shown_name);
        start_more(i);
        wait_for_check_compile(compiles[i].run);
        running--;
        // Its compiler is done: the next compile runs while its outcome is read.
        start_more(i);
        CheckOutcome outcome = finish_check_compile(compiles[i].run);
        std::vector<Hold> holds =
            judge(check, units[i], outcome, compiles[i].text, compiles[i].inlined);
        if (holds.empty()) {
            units[i].passed = compiles[i].text;
            units[i].unprototyped = std::move(outcome.unprototyped);
            continue;
        }
        passed = false;
        bool held_more = false;
        for (const Hold& hold : holds) {
            apply(check, hold);
            held_more = held_more || !is_held(before, hold);
        }
        // Nothing more to hold back, or no more rounds: the file goes whole.
        if (!held_more || last) {
            std::string reason = last ? "the compiler's check found no end"
                                      : holds.front().reason;
            apply(check, {"", units[i].file, reason});
            for (CheckedFile* header : compiles[i].inlined)
                if (last) apply(check, {"", header, reason});
        }
    }
    drop_all_held(check);
    return passed;
}

}  // namespace

CompilerCheck::CompilerCheck(const CheckSettings& settings,
                             const std::vector<const char*>& to_convert)
    : check_(std::make_unique<CheckState>(settings)) {
    // A header the run is still to convert: sources that include it wait.
    for (const char* path : to_convert) {
        std::string real = std::string_view(path).ends_with(".c") ? "" : real_name_of(path);
        if (!real.empty()) check_->headers[real] = nullptr;
    }
}

CompilerCheck::~CompilerCheck() { forget_early_compiles(*check_); }

void CompilerCheck::converted(CheckedFile& file) {
    const char* path = file.file->path;
    if (std::string_view(path).ends_with(".c")) {
        check_->waiting.push_back({&file, ""});
    } else if (std::string real = real_name_of(path); !real.empty()) {
        check_->headers[real] = &file;
    }
    start_waiting_compiles(*check_);
}

void CompilerCheck::not_converted(const char* path) {
    if (!std::string_view(path).ends_with(".c")) check_->headers.erase(real_name_of(path));
    start_waiting_compiles(*check_);
}

int CompilerCheck::check_edits(std::vector<CheckedFile*>& files, std::set<std::string>& held) {
    CheckState& check = *check_;
    check.files = files;
    check.held.functions = held;
    std::vector<CheckUnit> units = make_units(check);
    if (units.empty()) {
        forget_early_compiles(check);
        return 0;
    }
    if (!error_classes_known(check, units.front().file->file->path)) {
        forget_early_compiles(check);
        // The error is reported: without the classes no text is checked.
        for (CheckedFile* file : check.files) apply(check, {"", file, "it could not be checked"});
        held = check.held.functions;
        return check.count;
    }
    // A few rounds settle what breaks; more would only repeat the compiles.
    const int rounds = 6;
    for (int round = 1; round <= rounds && !check_has_failed(); round++)
        if (check_round(check, units, round == rounds) && !hold_unprototyped_calls(check, units))
            break;
    held = check.held.functions;
    return check.count;
}
