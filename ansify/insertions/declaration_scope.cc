#include "ansify/insertions/declaration_scope.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "check/probe_compile.h"
#include "editing/edited_file.h"
#include "listing/compile.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "support/captured_run.h"
#include "support/text.h"

namespace {

// True when words (one identifier, or a tag keyword and its name) occurs
// in text at from with no identifier character joined to either end.
bool words_at(std::string_view text, size_t from, std::string_view words) {
    if (from > 0 && is_ident_char(text[from - 1])) return false;
    size_t end = from + words.size();
    return end >= text.size() || !is_ident_char(text[end]);
}

// True when words occurs in text as whole identifiers; with file_scope_only,
// only where no brace or parenthesis is open.
bool occurs_in(std::string_view text, std::string_view words, bool file_scope_only) {
    int depth = 0;
    for (size_t at = 0; at < text.size(); at++) {
        char c = text[at];
        if (c == '{' || c == '(') depth++;
        if ((c == '}' || c == ')') && depth > 0) depth--;
        if (c != words[0] || (file_scope_only && depth > 0)) continue;
        if (text.compare(at, words.size(), words) == 0 && words_at(text, at, words)) return true;
    }
    return false;
}

// True when a record of one of headers has words in its text.
bool in_header_records(std::string_view words, const std::vector<std::string>& headers,
                       Declarations& declarations) {
    if (headers.empty()) return false;
    bool found = false;
    visit_entries(declarations.files, [&](NameEntry* entry) {
        if (found) return;
        std::string_view name(entry->key);
        bool included = false;
        for (const std::string& header : headers)
            included = included || (name.ends_with(header) && name.size() > header.size() &&
                                    name[name.size() - header.size() - 1] == '/');
        if (!included) return;
        for (const DeclRecord* r = entry->file->decls; r && !found; r = r->next_in_file)
            found = occurs_in(r->text, words, false);
    });
    return found;
}

// The name the copy's #line directives give each question's line, so that
// the compiler's diagnostics name it whatever #line directives the file
// itself holds.
const char question_file[] = "(inserted declaration)";

// The lines the #line directives give the questions: question i's is step
// times i + 1, step being more than the copy's lines, so that the lines of
// the file that follow one question never reach the next one's.
long question_step(std::string_view text, size_t questions) {
    return static_cast<long>(std::count(text.begin(), text.end(), '\n') + 3 * questions + 2);
}

// The copy of text with the questions at their places.
std::string text_with_questions(std::string_view text, const std::vector<ScopeQuestion>& questions,
                                long step) {
    std::vector<size_t> order(questions.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return questions[a].offset < questions[b].offset; });
    std::string copy;
    size_t copied = 0;
    for (size_t i : order) {
        size_t offset = std::min(questions[i].offset, text.size());
        copy.append(text.substr(copied, offset - copied));
        copied = offset;
        copy += "\n#line " + std::to_string(step * static_cast<long>(i + 1)) + " \"" + question_file + "\"\n";
        copy += questions[i].text + "\n";
    }
    copy.append(text.substr(copied));
    return copy;
}

// The identifier quoted after "unknown type name" in a diagnostic's text,
// whichever quotes the compiler's locale uses; empty when there is none.
std::string unknown_type_name(std::string_view message) {
    const std::string_view phrase = "unknown type name ";
    size_t at = message.find(phrase);
    if (at == std::string_view::npos) return "";
    at += phrase.size();
    while (at < message.size() && !is_ident_char(message[at])) at++;
    size_t end = at;
    while (end < message.size() && is_ident_char(message[end])) end++;
    return std::string(message.substr(at, end - at));
}

// A line of the compiler's diagnostics about a question's line.
struct QuestionDiagnostic {
    size_t question;
    std::string_view message;  // after the line and column
};

// The question whose line a line of diagnostics names, if it names one.
std::optional<QuestionDiagnostic> about_question(std::string_view line, long step) {
    std::string prefix = std::string(question_file) + ":";
    if (!line.starts_with(prefix)) return {};
    const char* digits = line.data() + prefix.size();
    char* end;
    long number = strtol(digits, &end, 10);
    if (end == digits || number < step || number % step != 0) return {};
    return QuestionDiagnostic{static_cast<size_t>(number / step) - 1,
                              std::string_view(end, line.data() + line.size() - end)};
}

// Files each error the diagnostics report on a question's line with that
// question. A conflict with another question's declaration of the same
// function (one asked at file scope and in a body, the first of them
// refused) is no fault of the later one.
void read_diagnostics(std::string_view errors, long step, std::vector<ScopeAnswer>& answers) {
    std::vector<std::string_view> lines;
    for_each_line(errors, [&](std::string_view line) { lines.push_back(line); });
    for (size_t k = 0; k < lines.size(); k++) {
        std::optional<QuestionDiagnostic> found = about_question(lines[k], step);
        if (!found || found->question >= answers.size() ||
            found->message.find(" error: ") == std::string_view::npos)
            continue;
        if (found->message.find("conflicting types") != std::string_view::npos) {
            bool with_question = false;
            // The notes follow, each perhaps with its source lines.
            for (size_t n = k + 1; n < lines.size(); n++) {
                bool excerpt = lines[n].starts_with(" ");
                if (!excerpt && lines[n].find(" note: ") == std::string_view::npos) break;
                with_question = with_question || (!excerpt && about_question(lines[n], step));
            }
            if (with_question) continue;
        }
        ScopeAnswer& answer = answers[found->question];
        answer.fits = false;
        std::string missing = unknown_type_name(found->message);
        if (!missing.empty() &&
            std::find(answer.missing.begin(), answer.missing.end(), missing) == answer.missing.end())
            answer.missing.push_back(missing);
    }
}

// The clean copy of file before point.
std::string_view clean_before(const SourceText& file, const char* point) {
    return std::string_view(file.clean_begin, point - file.clean_begin);
}

}  // namespace

std::vector<std::string> included_headers(const SourceText& file, const char* point) {
    std::vector<std::string> headers;
    std::string_view text(file.text.data(), file.offset_of(point));
    for_each_line(text, [&](std::string_view line) {
        std::string_view name = included_header(line).name;
        if (!name.empty()) headers.emplace_back(name);
    });
    return headers;
}

bool tag_declared_before(const SourceText& file, const char* point, std::string_view tag,
                         const std::vector<std::string>& headers, Declarations& declarations) {
    // The clean copy may hold the tag keyword and its name apart: "struct  s".
    std::string_view clean = clean_before(file, point);
    size_t space = tag.find(' ');
    std::string_view keyword = tag.substr(0, space), name = tag.substr(space + 1);
    int depth = 0;
    for (size_t at = 0; at < clean.size(); at++) {
        char c = clean[at];
        if (c == '{' || c == '(') depth++;
        if ((c == '}' || c == ')') && depth > 0) depth--;
        if (depth > 0 || clean.compare(at, keyword.size(), keyword) != 0 ||
            !words_at(clean, at, keyword))
            continue;
        size_t next = at + keyword.size();
        while (next < clean.size() && is_white_space(clean[next])) next++;
        if (clean.compare(next, name.size(), name) == 0 && words_at(clean, next, name)) return true;
    }
    return in_header_records(tag, headers, declarations);
}

std::optional<std::vector<ScopeAnswer>> ask_compiler_about_scope(
    const CompileCommand& compile, const char* path, std::string_view text,
    const std::vector<ScopeQuestion>& questions) {
    std::vector<ScopeAnswer> answers(questions.size());
    if (questions.empty()) return answers;
    long step = question_step(text, questions.size());
    CapturedRun run = probe_compile(compile, path, text_with_questions(text, questions, step));
    // The failure is reported as the check's.
    if (!run.started) return std::nullopt;
    read_diagnostics(run.errors, step, answers);
    return answers;
}
