#include "editing/unified_diff.h"

#include <algorithm>
#include <vector>

#include "support/text.h"

namespace {

// The lines of a text, each with its line feed (the last one may lack it).
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    for_each_line(text, [&](std::string_view line) { lines.push_back(line); }, LineFeed::kept);
    return lines;
}

// One step of the edit script: a line kept, removed from the old text or
// added from the new one.
struct Step {
    char mark;  // ' ', '-' or '+'
    std::string_view line;
};

// The shortest edit script from a to b (Myers' greedy walk, with the
// furthest reach of the diagonals of every round kept for the walk back).
std::vector<Step> edit_script(const std::vector<std::string_view>& a,
                              const std::vector<std::string_view>& b) {
    const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
    const int offset = n + m + 1;
    std::vector<int> reach(2 * offset + 1, 0);
    std::vector<std::vector<int>> rounds;
    for (int d = 0; d <= n + m; d++) {
        bool done = false;
        for (int k = -d; k <= d && !done; k += 2) {
            bool down = k == -d || (k != d && reach[offset + k - 1] < reach[offset + k + 1]);
            int x = down ? reach[offset + k + 1] : reach[offset + k - 1] + 1;
            int y = x - k;
            while (x < n && y < m && a[x] == b[y]) x++, y++;
            reach[offset + k] = x;
            done = x >= n && y >= m;
        }
        // Only diagonals -d..d are reached in round d.
        rounds.emplace_back(reach.begin() + offset - d, reach.begin() + offset + d + 1);
        if (done) break;
    }
    std::vector<Step> steps;
    int x = n, y = m;
    for (int d = static_cast<int>(rounds.size()) - 1; d >= 0; d--) {
        int k = x - y;
        int previous_x = 0, previous_y = 0;
        if (d > 0) {
            const std::vector<int>& before = rounds[d - 1];
            auto at = [&](int diagonal) { return before[diagonal + d - 1]; };
            bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
            int previous_k = down ? k + 1 : k - 1;
            previous_x = at(previous_k);
            previous_y = previous_x - previous_k;
        }
        while (x > previous_x && y > previous_y) steps.push_back({' ', a[--x]}), --y;
        if (d == 0) break;
        if (x == previous_x) {
            steps.push_back({'+', b[--y]});
        } else {
            steps.push_back({'-', a[--x]});
        }
    }
    std::reverse(steps.begin(), steps.end());
    return steps;
}

void append_line(std::string& out, char mark, std::string_view line) {
    out += mark;
    out += line;
    if (line.empty() || line.back() != '\n') out += "\n\\ No newline at end of file\n";
}

// "start,count" of a hunk's range; an empty range names the line before it.
std::string range(int first, int count) {
    int start = count == 0 ? first - 1 : first;
    return std::to_string(start) + "," + std::to_string(count);
}

}  // namespace

std::string unified_diff(std::string_view name, std::string_view old_text,
                         std::string_view new_text) {
    if (old_text == new_text) return "";
    std::vector<Step> steps = edit_script(lines_of(old_text), lines_of(new_text));
    const int context = 3;
    const int total = static_cast<int>(steps.size());
    std::string out = "--- a/" + std::string(name) + "\n+++ b/" + std::string(name) + "\n";
    int old_line = 1, new_line = 1;  // numbers of the lines at steps[i]
    for (int i = 0; i < total;) {
        if (steps[i].mark == ' ') {
            old_line++, new_line++, i++;
            continue;
        }
        // A hunk: the change at i with its context, joined with the next
        // change while fewer than twice the context lines part them.
        int begin = std::max(0, i - context);
        int end = i;
        for (int kept = 0; end < total && kept <= 2 * context; end++)
            kept = steps[end].mark == ' ' ? kept + 1 : 0;
        while (end > i && steps[end - 1].mark == ' ') end--;
        end = std::min(total, end + context);
        int old_first = old_line - (i - begin), new_first = new_line - (i - begin);
        int old_count = 0, new_count = 0;
        std::string body;
        for (int j = begin; j < end; j++) {
            if (steps[j].mark != '+') old_count++;
            if (steps[j].mark != '-') new_count++;
            append_line(body, steps[j].mark, steps[j].line);
        }
        out += "@@ -" + range(old_first, old_count) + " +" + range(new_first, new_count) + " @@\n";
        out += body;
        for (int j = i; j < end; j++) {
            if (steps[j].mark != '+') old_line++;
            if (steps[j].mark != '-') new_line++;
        }
        i = end;
    }
    return out;
}
