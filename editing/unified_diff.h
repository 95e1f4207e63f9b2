// The difference of two texts as a unified diff with three lines of context,
// in the form patch -p1 and git apply take.
#pragma once

#include <string>
#include <string_view>

// The unified diff that turns old_text into new_text, headed
// "--- a/NAME" and "+++ b/NAME"; empty when the texts are equal. A last
// line without a line feed is marked as the tools expect.
std::string unified_diff(std::string_view name, std::string_view old_text,
                         std::string_view new_text);
