#include "ansify/modern_c/void_probe.h"

#include <cstdlib>
#include <optional>

#include "check/probe_compile.h"
#include "support/declarator.h"
#include "support/text.h"

namespace {

// What the compilers say of a void value used, returned or passed
// (GCC's texts, then clang's).
const std::string_view void_complaints[] = {
    "void value not ignored",
    "invalid use of void expression",
    "with a value, in function returning void",
    "incompatible types when",
    "should not return a value",
    "incompatible type 'void'",
};

// What they say of a void function's address where an int one's was
// wanted, or of declarations left int beside the void ones.
const std::string_view type_complaints[] = {
    "incompatible pointer type",
    "incompatible function pointer type",
    "conflicting types",
};

bool says_any(std::string_view message, const std::string_view* complaints, size_t count) {
    for (size_t i = 0; i < count; i++)
        if (message.find(complaints[i]) != std::string_view::npos) return true;
    return false;
}

}  // namespace

std::vector<ValueUse> void_value_uses(const CompileCommand& compile, const char* path,
                                      std::string_view probe_text, std::string_view file_text,
                                      const std::vector<std::string>& candidates,
                                      const std::vector<std::string>& flags,
                                      std::optional<std::string>* messages) {
    std::vector<ValueUse> uses;
    auto all_used = [&](int line) {
        for (const std::string& name : candidates) uses.push_back({name, line});
    };
    CapturedRun run = probe_compile(compile, path, probe_text, flags);
    if (!run.started) {
        all_used(0);
        return uses;
    }
    *messages = run.errors;
    // The probe's lines are reported under the file's own name.
    const std::string prefix = std::string(path) + ":";
    for_each_line(run.errors, [&](std::string_view message) {
        if (!message.starts_with(prefix) || !is_digit(message[prefix.size()])) return;
        bool void_value = says_any(message, void_complaints, std::size(void_complaints));
        if (!void_value && !says_any(message, type_complaints, std::size(type_complaints))) return;
        int line = static_cast<int>(strtol(message.data() + prefix.size(), nullptr, 10));
        std::string_view code = line_of_text(file_text, line);
        bool named = false;
        for (const std::string& name : candidates) {
            if (!find_identifier(code.data(), code.data() + code.size(), name)) continue;
            uses.push_back({name, line});
            named = true;
        }
        if (!named && void_value) all_used(line);
    });
    return uses;
}
