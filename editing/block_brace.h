// Telling, in a clean copy, a '{' that opens a compound statement from one
// that opens an initializer, a compound literal or a statement expression.
// ansify puts declarations at the start of a block; cdrv moves the line of an
// implicit declaration to the block's brace.
#pragma once

#include <cstddef>
#include <string_view>

// Whether the '{' at brace of the clean copy clean opens a compound
// statement, where a declaration can go. Looks only at what stands before
// the brace.
bool opens_block(std::string_view clean, size_t brace);
