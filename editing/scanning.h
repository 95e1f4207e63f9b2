// Scanning the clean copy of the file being edited: line numbers, the
// forward-only line cursor, the primitives every conversion walks with, and
// the give-up of a scan that meets something it does not expect.
#pragma once

// The file being edited, by absolute name; confusion warnings name it.
extern const char* current_path;

// The clean copy occupies [clean_begin, clean_end). The byte before
// clean_begin and the two after clean_end belong to its buffer and may be
// read, but are never text.
extern const char* clean_begin;
extern const char* clean_end;

// The line cursor: cursor_pos is the first character of line cursor_line.
extern int cursor_line;
extern const char* cursor_pos;

// Makes [begin, end) the clean copy that positions refer to, and puts the
// line cursor on line 1.
void set_clean_copy(const char* begin, const char* end);

// 1 plus the number of newlines from clean_begin through position; 1 for a
// position before clean_begin. Counts on from the previous answer, so a
// forward sweep of calls stays linear.
int line_number_at(const char* position);

// Warns that the source is too confusing (unless -q), naming the line of
// position, or the cursor's line when position is null, and leaves for the
// innermost recovery_point. Aborts when no recovery_point is running.
[[noreturn]] void give_up_confused(const char* position);

// Gives up, as give_up_confused(position), unless condition holds.
inline void expect_sane(bool condition, const char* position = nullptr) {
    if (!condition) give_up_confused(position);
}

// Moves the line cursor forward to line, which must exist, and returns its
// first position. Aborts when line lies behind the cursor.
const char* advance_to_line(int line);

// The first position after position whose character is not white space.
const char* skip_blanks_after(const char* position);

// The '(' matching the ')' at position, found walking backwards.
const char* match_open_paren(const char* position);

// Thrown by give_up_confused alone and caught by recovery_point alone.
struct SourceConfusion {};

// Number of recovery_points running; give_up_confused needs one.
extern int recovery_depth;

// Runs scan with the recovery point set. Returns true when it completed,
// false when it gave up through give_up_confused; a give-up never crosses
// out of here.
template <typename Scan>
bool recovery_point(Scan&& scan) {
    struct Depth {
        Depth() { recovery_depth++; }
        ~Depth() { recovery_depth--; }
    } depth;
    try {
        scan();
        return true;
    } catch (const SourceConfusion&) {
        return false;
    }
}
