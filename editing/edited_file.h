// The file being edited: its text as the conversions scan it (a SourceText),
// its records, the line cursor and the edits made so far. A
// scan that meets something it does not expect gives up through
// give_up_confused, which leaves the running conversion for its recovery
// point.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "editing/replacements.h"
#include "editing/running_conversion.h"
#include "editing/source_text.h"

struct DeclRecord;
struct SourceFile;

// A conversion that was refused or declined: the function it belonged to
// stays unconverted in every file of the run.
struct Refusal {
    const char* function;
    int line;  // of the record whose conversion was refused
    EditKind kind;
};

struct EditedFile : SourceText {
    // Takes the text of the file path (an absolute name) whose records are
    // records (null when there are none).
    EditedFile(const char* path, SourceFile* records, std::string text);

    SourceFile* records;  // the file's records, in line order

    // The edits of the conversions that completed.
    Replacements edits;
    // The conversion running on the file, owned by run_conversion; null
    // between conversions.
    RunningConversion* running = nullptr;

    // The line cursor: cursor_pos is the first position of line cursor_line.
    int cursor_line = 1;
    const char* cursor_pos;

    // The last question line_number_at answered: there are counted_newlines
    // newlines in [clean_begin, counted_up_to).
    const char* counted_up_to;
    long counted_newlines = 0;

    int recovery_depth = 0;  // recovery points running

    // The record being converted (null outside the walk over the records),
    // whose function and kind the conversions started for it are tagged
    // with, and the number of conversions started.
    const DeclRecord* converting = nullptr;
    int conversions = 0;
    // The conversions of this file that were refused or declined.
    std::vector<Refusal> refusals;
    // Warnings about the conversions of this file: of parameters whose
    // type the promotions change. Each is said only when its function's
    // conversion stands.
    struct ConversionWarning {
        const char* function;
        int line;
        std::string text;
    };
    std::vector<ConversionWarning> conversion_warnings;

    // Starts conversion as the file's running one: no edits pending, tagged
    // with the function and kind of the record being converted.
    void start_conversion(RunningConversion& conversion);

    // The running conversion; aborts when none runs.
    RunningConversion& conversion();

    // Tells the running conversion, when one runs, that its refusal was
    // printed with its cause: it adds no note of its own.
    void mark_refusal_reported() {
        if (running) running->refusal_reported = true;
    }

    // True when the file has an edit, of a completed conversion or of the
    // running one.
    bool has_edits() const;

    // Marks the running conversion as the insertion of the declarations of
    // the functions source calls implicitly: its edits belong to each.
    void begin_global_insertion(const SourceFile* source);

    // Marks the running conversion as the insertion of a declaration of
    // function: its edits belong to it.
    void begin_insertion(const char* function);

    // Marks the running conversion as one whose edits belong to no function:
    // it refuses none when it gives up.
    void begin_untied_conversion();

    // Inserts text, an int return type the author left implicit, before
    // position as an edit of the running conversion that belongs to no
    // function: it changes no type, and stands whatever becomes of the
    // functions' own edits.
    void insert_untied(const char* position, std::string text);

    // Records that the conversion of function's record at line was
    // declined, so that its other records stay as they are too.
    void record_refusal(const char* function, int line);


    // 1 plus the number of newlines from clean_begin through position; 1 for a
    // position before clean_begin. Counts on from the previous answer, so a
    // forward sweep of calls stays linear.
    int line_number_at(const char* position);

    // Moves the line cursor forward to line, which must exist, and returns its
    // first position. Aborts when line lies behind the cursor.
    const char* advance_to_line(int line);

    // Warns that the source is too confusing (unless -q), naming the line of
    // position, or the cursor's line when position is null, and leaves for the
    // innermost recovery point. Aborts when none is running.
    [[noreturn]] void give_up_confused(const char* position);

    // Gives up, as give_up_confused(position), unless condition holds.
    void expect_sane(bool condition, const char* position = nullptr) {
        if (!condition) give_up_confused(position);
    }

    // The first position after position whose character is not white space.
    const char* skip_blanks_after(const char* position);

    // The '(' matching the ')' at position, found walking backwards; gives up
    // when there is none after clean_begin.
    const char* match_open_paren(const char* position);

    // The last position an edit covers, or clean_begin - 1 when nothing is
    // edited yet: walks back over text stop after it, since text already
    // edited belongs to another declaration.
    const char* last_edited() const;

    // Replaces the clean-copy positions [from, to) with text, as an edit of the
    // running conversion; gives up when it overlaps another edit.
    void replace(const char* from, const char* to, std::string text);

    // Inserts text before position, as replace(position, position, text).
    void insert(const char* position, std::string text) { replace(position, position, std::move(text)); }

    // The file's text with every completed edit applied.
    std::string new_text() const;
};

// Thrown by give_up_confused alone and caught by recovery_point alone.
struct SourceConfusion {};

// Runs scan with a recovery point set for file. Returns true when it
// completed, false when it gave up through give_up_confused; a give-up
// never crosses out of here.
template <typename Scan>
bool recovery_point(EditedFile& file, Scan&& scan) {
    struct Depth {
        int& depth;
        explicit Depth(int& depth) : depth(depth) { depth++; }
        ~Depth() { depth--; }
    } depth(file.recovery_depth);
    try {
        scan();
        return true;
    } catch (const SourceConfusion&) {
        return false;
    }
}

// Ends a conversion: a completed one's edits join the file's; otherwise
// they are dropped and not_converted (a note, given name) is printed, unless
// the conversion reported its refusal itself.
// Returns completed.
bool finish_conversion(EditedFile& file, const char* not_converted, const char* name,
                       bool completed);

// Runs one conversion the only way conversions run: body adds its edits
// under a recovery point, and returns false to refuse. Returns true when
// body completed; see finish_conversion.
template <typename Body>
bool run_conversion(EditedFile& file, const char* not_converted, const char* name, Body&& body) {
    RunningConversion conversion;
    struct Running {
        EditedFile& file;
        RunningConversion* outer;
        ~Running() { file.running = outer; }
    } running{file, file.running};
    file.start_conversion(conversion);
    bool completed = false;
    bool finished = recovery_point(file, [&] { completed = body(); });
    return finish_conversion(file, not_converted, name, finished && completed);
}
