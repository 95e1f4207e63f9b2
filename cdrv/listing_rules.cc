#include "cdrv/listing_rules.h"

#include <algorithm>

#include "cdrv/driver.h"
#include "check/check_diagnostics.h"
#include "listing/compile.h"
#include "support/text.h"

namespace {

// The first line of a cache text, so that a file the run made empty, or
// one that is not ours, is never taken for an answer.
const char cache_header[] = "cdrv: options that accept old code\n";

}  // namespace

std::vector<std::string> permissive_candidates() {
    std::vector<std::string> candidates = {"-fpermissive"};
    for (size_t i = 0; i < error_by_default_count; i++)
        candidates.push_back(std::string("-Wno-error=") + error_by_default_classes[i]);
    return candidates;
}

std::vector<std::string> taken_permissive_options(std::string_view messages) {
    // On an empty source the compiler speaks only of the options it does
    // not take: GCC before 14 warns that -fpermissive is not for C, and
    // rejects a class it does not know, naming the option it was given.
    std::vector<std::string> taken;
    for (const std::string& option : permissive_candidates())
        if (messages.find(option) == std::string_view::npos) taken.push_back(option);
    return taken;
}

std::string permissive_cache_text(const std::vector<std::string>& permissive) {
    std::string text = cache_header;
    for (const std::string& option : permissive) text += option + "\n";
    return text;
}

std::optional<std::vector<std::string>> read_permissive_cache(std::string_view text) {
    if (!text.starts_with(cache_header)) return std::nullopt;
    std::vector<std::string> candidates = permissive_candidates();
    std::vector<std::string> permissive;
    bool valid = true;
    for_each_line(text.substr(sizeof cache_header - 1), [&](std::string_view line) {
        if (std::ranges::find(candidates, line) == candidates.end()) valid = false;
        permissive.emplace_back(line);
    });
    if (!valid) return std::nullopt;
    return permissive;
}

std::vector<std::string> listing_arguments(const std::vector<std::string>& arguments,
                                           const std::vector<std::string>& permissive) {
    const char* standard = listing_standard(arguments);
    std::vector<std::string> result;
    for (size_t i = 0; i < arguments.size(); i++) {
        const std::string& word = arguments[i];
        if (takes_separate_argument(word) && i + 1 < arguments.size()) {
            result.insert(result.end(), {word, arguments[++i]});
            continue;
        }
        if (word == "-Werror" || (standard && is_standard_option(word))) continue;
        if (word.starts_with("-Werror=")) {
            result.push_back("-W" + word.substr(sizeof "-Werror=" - 1));
        } else if (word == "-pedantic-errors" || word == "--pedantic-errors") {
            result.push_back("-Wpedantic");
        } else {
            result.push_back(word);
        }
    }
    if (standard) result.push_back(standard);
    result.insert(result.end(), permissive.begin(), permissive.end());
    return result;
}
