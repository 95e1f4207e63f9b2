// The rules a listing compile follows: whatever the compiler's defaults and
// the command's options, the compiler accepts old code and reads "()" as
// the author meant it, so that the listing records the code as written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The options that may lower the errors GCC 14 makes of old code to
// warnings: "-fpermissive", then "-Wno-error=CLASS" for each class.
std::vector<std::string> permissive_candidates();

// Of permissive_candidates, those the compiler takes, from its messages
// about a compile of an empty source with all of them: those it names it
// does not take.
std::vector<std::string> taken_permissive_options(std::string_view messages);

// The text that keeps permissive (options a probe found taken) for the
// rest of a run.
std::string permissive_cache_text(const std::vector<std::string>& permissive);

// The options kept in text written by permissive_cache_text; nothing when
// text is not such a text (the probe has not been made yet, or the file is
// not ours).
std::optional<std::vector<std::string>> read_permissive_cache(std::string_view text);

// The compiler's arguments for a listing compile of arguments: -Werror is
// left out, -Werror=CLASS becomes -WCLASS and -pedantic-errors -Wpedantic
// (warnings that stay warnings), a standard of C23 or later, or none, gives
// way to listing_standard's, and permissive follows.
std::vector<std::string> listing_arguments(const std::vector<std::string>& arguments,
                                           const std::vector<std::string>& permissive);
