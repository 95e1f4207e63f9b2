// The clean copy of a source text: comments (of both kinds), the contents of literals,
// preprocessing directives and the backslashes of line continuations become
// spaces; every newline stays, so positions and line numbers agree with the
// text.
#pragma once

// Cleans [begin, end) in place. Nothing outside the range is read or written.
// Returns false when the text ends inside a literal or a comment, whose rest
// up to end is then blanked.
bool build_clean_copy(char* begin, char* end);
