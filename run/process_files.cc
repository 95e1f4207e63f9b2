#include "run/process_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "check/check_failure.h"
#include "editing/file_selection.h"
#include "listing/aux_info.h"
#include "listing/compile_commands.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "run/edit_file.h"
#include "run/program.h"
#include "run/run.h"
#include "support/diagnostics.h"
#include "support/directory_lock.h"
#include "support/file_io.h"
#include "support/paths.h"
#include "support/progress.h"
#include "support/subprocess.h"

namespace {

// One input file of the listing pass.
struct InputListing {
    const char* source = nullptr;  // absolute name
    CompileCommand command;  // how its listing is made
    bool ahead = false;      // its listing is to be made ahead of its reading
    bool started = false;    // that compile has started (or failed to)
    ListingCompile compile;
};

// The listings of the input files, made up to jobs at a time ahead of
// their reading, which follows the order of the command line.
struct ListingPass {
    std::vector<InputListing> inputs;
    size_t jobs = 1;
    size_t window = 1;   // compiles started but not yet read, at most
    size_t next = 0;     // the first input not yet considered for a start
    size_t running = 0;  // compiles started and not yet ended
    size_t processors = 1;
};

// True when the listing of source will surely be made when it is read: it
// is missing, empty, or older than the source. A listing older than a
// header it names is found out only by reading it, and made again then.
bool listing_is_due(const char* source) {
    std::string aux = listing_name(source);
    struct stat aux_status, source_status;
    if (stat(aux.c_str(), &aux_status) != 0) return errno == ENOENT;
    if (aux_status.st_size == 0) return true;
    if (stat(source, &source_status) != 0) return false;
    return is_later(source_status.st_mtim, aux_status.st_mtim);
}

// Starts the compiles the limits allow, from the input after the one being
// read (reading) on.
void start_compiles(ListingPass& pass, size_t reading) {
    for (; pass.next < pass.inputs.size(); pass.next++) {
        if (pass.running >= pass.jobs || pass.next >= reading + pass.window) return;
        InputListing& input = pass.inputs[pass.next];
        if (!input.ahead) continue;
        input.compile = start_listing_compile(input.command, input.source, true);
        input.started = true;
        if (input.compile.pid >= 0) {
            pass.running++;
        } else {
            input.compile.ended = true;
        }
    }
}

// Marks the compile of the child that ended with status as ended.
void collect(ListingPass& pass, int pid, int status) {
    for (InputListing& input : pass.inputs) {
        if (input.started && !input.compile.ended && input.compile.pid == pid) {
            input.compile.ended = true;
            input.compile.status = status;
            pass.running--;
            return;
        }
    }
}

// Waits until the compile of input reading has ended, starting others as
// compiles end so that jobs of them keep running.
void wait_for(ListingPass& pass, size_t reading) {
    while (!pass.inputs[reading].compile.ended) {
        int status = 0;
        int pid = wait_started_child(-1, &status);
        if (pid >= 0) {
            collect(pass, pid, status);
            start_compiles(pass, reading);
            continue;
        }
        // No child can be waited for: each running compile gets the error.
        int failure = errno;
        for (InputListing& input : pass.inputs) {
            if (input.started && !input.compile.ended) {
                input.compile.ended = true;
                input.compile.wait_error = failure;
            }
        }
        pass.running = 0;
    }
}

// The inputs with their compile commands; the listings that are due are
// marked to be made ahead (each source once, since two compiles of one
// source would write the same listing).
std::vector<InputListing> listing_inputs(const Run& run, const CompilationDatabase* database) {
    std::vector<InputListing> inputs;
    std::unordered_set<std::string> marked;
    for (const char* name : run.options.input_files) {
        InputListing input;
        input.source = name;
        input.command = run.compile;
        if (database) {
            if (const DatabaseEntry* entry = find_entry(*database, name))
                input.command = entry_command(run.compile, *entry);
        }
        input.ahead = marked.insert(name).second && listing_is_due(name);
        inputs.push_back(std::move(input));
    }
    return inputs;
}

// Loads the listings of the input files in their order, making them ahead,
// up to jobs at once: even one job then compiles the next file while this
// process reads a listing and, with a processor free, prepares its file.
void read_input_listings(Run& run, const CompilationDatabase* database, Program& program) {
    const Options& options = run.options;
    ListingPass pass;
    pass.processors = processor_count();
    pass.jobs = options.job_count();
    // Each compile started ahead holds two open files until it is read.
    pass.window = 4 * pass.jobs;
    pass.inputs = listing_inputs(run, database);
    size_t total = pass.inputs.size();
    for (const InputListing& input : pass.inputs) expect_progress(shorten_name(input.source));
    for (size_t reading = 0; reading < total; reading++) {
        InputListing& input = pass.inputs[reading];
        show_progress("listing", shorten_name(input.source));
        start_compiles(pass, reading);
        bool made = false;
        if (input.started) {
            wait_for(pass, reading);
            if (!finish_listing_compile(input.compile)) continue;
            made = true;
        }
        read_aux_info(run.declarations, input.source, &input.command, options.keep, made);
        if (pass.running > 0 && pass.running < pass.processors)
            program.prepare_input(run, input.source);
    }
    clear_progress();
}

// Refuses, before anything is compiled, the inputs whose listing name holds
// something other than a regular file (a link, a FIFO, a directory): the
// compiler would write through it, or the reading would block on it. A name
// with a line feed is refused too.
void refuse_irregular_listings(Options& options) {
    std::erase_if(options.input_files, [](const char* name) {
        // The listing names each file on a line of its own.
        if (strchr(name, '\n')) {
            error("file name `%s' holds a line feed, which a listing cannot name; not converted\n",
                  shorten_name(name));
            return true;
        }
        std::string aux = listing_name(name);
        struct stat status;
        if (lstat(aux.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return false;
        error("aux info file `%s' is not a regular file; `%s' not converted\n",
              shorten_name(aux.c_str()), shorten_name(name));
        return true;
    });
}

// Takes the lock of every directory the run may write in: those of the
// listings, beside the inputs, and those whose files may be converted. A
// run that cannot have them (or, under --no-wait, finds one taken) ends
// here, before it has written anything.
void lock_written_directories(const Options& options) {
    std::vector<std::string> directories(options.directories.begin(), options.directories.end());
    for (const char* name : options.input_files) {
        std::string_view path(name);
        size_t slash = path.rfind('/');
        directories.emplace_back(path.substr(0, slash == 0 ? 1 : slash));
    }
    if (!lock_directories(std::move(directories), options.no_wait)) exit(exit_status());
}

bool has_c_suffix(const std::string& name) {
    return name.size() >= 2 && name.ends_with(".c");
}

// Says why a database gave no input file: the run was asked to convert
// what it names and converts nothing, which is no success.
void report_no_database_inputs(const CompilationDatabase& database, size_t c_sources) {
    const char* shown = shorten_name(database.file.c_str());
    if (database.entries.empty())
        error("compilation database `%s' holds no entry with \"directory\", \"file\" and "
              "\"command\" or \"arguments\"; nothing converted\n",
              shown);
    else if (c_sources == 0)
        error("compilation database `%s' names no C source (a file ending in `.c'); nothing "
              "converted\n",
              shown);
    else
        error("compilation database `%s' names no C source below its own directory or in a "
              "-d directory; nothing converted\n",
              shown);
}

// With no file operands, the inputs are the C files of the database that
// lie in the listed directories or below the database's own directory; the
// directories of the latter may then have their files converted too.
void select_database_inputs(Options& options, const CompilationDatabase& database) {
    std::string below = database.directory == "/" ? "/" : database.directory + "/";
    size_t c_sources = 0;
    for (size_t i = 0; i < database.entries.size(); i++) {
        const DatabaseEntry& entry = database.entries[i];
        if (!has_c_suffix(entry.file) || database.by_file.at(entry.file) != i) continue;
        c_sources++;
        bool listed = in_listed_directory(options.directories, entry.file.c_str());
        if (!listed && !entry.file.starts_with(below)) continue;
        options.input_files.push_back(strdup(entry.file.c_str()));
        if (listed) continue;
        std::string directory = entry.file.substr(0, entry.file.rfind('/'));
        if (!in_listed_directory(options.directories, (directory + "/x").c_str()))
            options.directories.push_back(strdup(directory.c_str()));
    }
    if (options.input_files.empty()) report_no_database_inputs(database, c_sources);
}

}  // namespace

void reverse_file_records(NameEntry* entry) {
    SourceFile* file = entry->file;
    DeclRecord* reversed = nullptr;
    for (DeclRecord* record = file->decls; record;) {
        DeclRecord* next = record->next_in_file;
        record->next_in_file = reversed;
        reversed = record;
        record = next;
    }
    file->decls = reversed;
}

EditTally process_files(Run& run, Program& program) {
    CompilationDatabase database;
    if (run.options.compile_commands) {
        database = read_compilation_database(run.options.compile_commands);
        if (run.options.input_files.empty()) select_database_inputs(run.options, database);
    }
    refuse_irregular_listings(run.options);
    lock_written_directories(run.options);
    // The drivers of the run ask their compiler once which options make it
    // accept old code.
    share_driver_probe();
    open_progress(!run.options.quiet && run.options.input_files.size() > 1);
    read_input_listings(run, run.options.compile_commands ? &database : nullptr, program);
    const Options& options = run.options;
    // The checks after the listings compile each file as its listing was.
    if (options.compile_commands)
        for (const char* name : options.input_files)
            if (const DatabaseEntry* entry = find_entry(database, name))
                run.own_commands[name] = entry_command(run.compile, *entry);
    program.load_more_listings(run);
    visit_entries(run.declarations.files, reverse_file_records);
    program.link_declarations(run);
    EditSettings settings{options.nochange, options.nosave, options.directories, options.excludes};
    settings.diff = options.diff;
    settings.check = options.check;
    // --std: the check compiles as the compiler the user moves to will.
    CompileCommand check_compile = run.compile;
    OwnCommands check_own_commands = run.own_commands;
    auto add_standard = [&](CompileCommand& command) {
        if (options.check_standard) {
            command.words.push_back(std::string("-std=") + options.check_standard);
        } else if (program.writes_old_style()) {
            if (const char* standard = listing_standard(command.words))
                command.words.push_back(standard);
        }
    };
    add_standard(check_compile);
    for (auto& [name, command] : check_own_commands) add_standard(command);
    if (options.verify) settings.verify_with = &check_compile;
    settings.own_commands = &check_own_commands;
    settings.made_void = &run.made_void;
    settings.filled_lists = &run.filled_lists;
    settings.jobs = options.job_count();
    std::vector<SourceFile*> files;
    visit_entries(run.declarations.files, [&](NameEntry* entry) { files.push_back(entry->file); });
    // In the order of their names, so that messages and --diff output do
    // not depend on the table's hashing.
    std::sort(files.begin(), files.end(), [](const SourceFile* a, const SourceFile* b) {
        return strcmp(a->entry->key, b->entry->key) < 0;
    });
    EditTally tally = edit_source_files(files, settings, program);
    // After a failure of the compiler's check the run changes nothing, not
    // even a file's name.
    if (!check_has_failed()) program.after_editing(run);
    // A run that found nothing to convert has nothing to sum up.
    if (tally.files > 0 || tally.refused > 0)
        info("%s\n", summary_text(tally, options.changes_nothing(), error_count()).c_str());
    return tally;
}
