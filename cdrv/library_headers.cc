#include "cdrv/library_headers.h"

#include <optional>
#include <set>

#include "listing/listing_line.h"
#include "support/text.h"

namespace {

// A file being read in the preprocessed text, and the name the #include
// line that entered it wrote ("" when none did).
struct Inclusion {
    std::string path;
    std::string name;
};

// A line marker: # LINE "PATH" FLAGS, where flag 1 enters a file and flag 2
// returns to one.
struct LineMarker {
    std::string path;
    bool enters = false;
    bool returns = false;
};

std::optional<LineMarker> line_marker(std::string_view line) {
    if (line.size() < 3 || line[0] != '#' || line[1] != ' ' || !is_digit(line[2])) return {};
    size_t open = line.find('"');
    size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
    if (close == std::string_view::npos) return {};
    LineMarker marker;
    marker.path = line.substr(open + 1, close - open - 1);
    std::string_view flags = line.substr(close + 1);
    marker.enters = flags.starts_with(" 1");
    marker.returns = flags.starts_with(" 2");
    return marker;
}

// The header an #include or #include_next line names, as written between
// the angle brackets or quotes.
std::optional<std::string> included_name(std::string_view line) {
    if (!line.starts_with("#include")) return {};
    size_t open = line.find_first_of("<\"");
    if (open == std::string_view::npos) return {};
    size_t close = line.find(line[open] == '<' ? '>' : '"', open + 1);
    if (close == std::string_view::npos) return {};
    return std::string(line.substr(open + 1, close - open - 1));
}

bool is_blank(std::string_view line) {
    for (char c : line)
        if (!is_white_space(c)) return false;
    return true;
}

// Walks the preprocessed text, calling visit with each line that is not a
// marker, the header it includes when it is an #include line, and the chain
// of files it lies in, outermost first (the first marker names the main
// file).
template <typename Visit>
void walk_marked(std::string_view marked, Visit&& visit) {
    std::vector<Inclusion> chain;
    std::string pending;  // the name of the last #include line, until its file is entered
    for_each_line(marked, [&](std::string_view line) {
        if (std::optional<LineMarker> marker = line_marker(line)) {
            if (marker->enters || chain.empty()) {
                chain.push_back({marker->path, pending});
                pending.clear();
            } else if (marker->returns) {
                while (!chain.empty() && chain.back().path != marker->path) chain.pop_back();
                if (chain.empty()) chain.push_back({marker->path, ""});
            } else {
                chain.back().path = marker->path;
            }
            return;
        }
        std::optional<std::string> included = included_name(line);
        if (included) pending = *included;
        visit(line, included, chain);
    });
}

}  // namespace

LibrarySource strip_line_markers(std::string_view marked) {
    // The standard headers are those the main file includes itself, which
    // another header may have entered first.
    std::set<std::string> standard;
    std::optional<LineMarker> first = line_marker(marked.substr(0, marked.find('\n')));
    std::string main_path = first ? first->path : "";
    walk_marked(marked, [&](std::string_view, const std::optional<std::string>& included,
                            const std::vector<Inclusion>& chain) {
        if (included && chain.size() == 1 && chain.front().path == main_path)
            standard.insert(*included);
    });
    LibrarySource source;
    walk_marked(marked, [&](std::string_view line, const std::optional<std::string>& included,
                            const std::vector<Inclusion>& chain) {
        if (included || is_blank(line)) return;
        source.text += line;
        source.text += '\n';
        std::string header;
        for (auto file = chain.rbegin(); file != chain.rend() && header.empty(); ++file)
            if (standard.count(file->name)) header = file->name;
        source.headers.push_back(header);
    });
    return source;
}

std::string note_headers(std::string_view listing, const std::vector<std::string>& headers) {
    std::string result;
    result.reserve(listing.size() + listing.size() / 4);
    for_each_line(listing, [&](std::string_view line) {
        result += line;
        std::optional<ListingLine> fields = parse_listing_line(line);
        if (fields && fields->line <= static_cast<int32_t>(headers.size()) &&
            !headers[fields->line - 1].empty())
            result += " /* <" + headers[fields->line - 1] + "> */";
        result += '\n';
    });
    return result;
}
