// Where the insertions of -g, -l and --headers go among the lines before
// the file's first definition, which the compiler sees as blank: white
// space, comments and preprocessing lines.
#pragma once

struct SourceText;

// The place of the #include lines of standard headers: the start of the
// line after the file's last leading #include line (for one inside a
// conditional, after the #endif that closes it), before first, the file's
// first token. Without one, the start of the first line that is neither
// blank nor a comment, or first when that line holds first behind a
// comment. Sets *after_include when an #include line precedes the place.
const char* header_place(const SourceText& file, const char* first, bool* after_include);

// The place of the block of declarations put before first, the token of
// the definition or of what precedes it, which follows start: the start of
// the comment block directly above first's line when first begins its line
// (the start of first's line when no comment is there), else first itself.
const char* block_place(const SourceText& file, const char* start, const char* first);

// True when place starts a line whose line above is blank or absent.
bool follows_blank_line(const SourceText& file, const char* place);
