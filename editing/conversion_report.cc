#include "editing/conversion_report.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "editing/edited_file.h"
#include "listing/name_table.h"
#include "listing/records.h"
#include "support/declarator.h"
#include "support/diagnostics.h"

namespace {

// The edits of one conversion that change the text.
struct ConversionEdits {
    std::vector<const Replacement*> edits;
    EditKind kind = EditKind::other;
};

// A line of the report: where, and what.
using Finding = std::pair<int, std::string>;

std::string said(const char* what, const char* name, const char* outcome) {
    return std::string(what) + " of function `" + name + "' would be " + outcome;
}

// The lines of the calls of function that the file's listing records as
// implicit declarations.
std::vector<int> implicit_lines(const EditedFile& file, const char* function) {
    std::vector<int> lines;
    for (const DeclRecord* r = file.records ? file.records->decls : nullptr; r; r = r->next_in_file)
        if (r->is_implicit && std::string(r->func->key) == function) lines.push_back(r->line);
    return lines;
}

// What an insertion says: each function its text declares, at each
// implicit declaration of it (or where the text goes, when the listing
// records none in this file).
void insertion_findings(EditedFile& file, const ConversionEdits& conversion,
                        std::set<Finding>& findings) {
    for (const Replacement* r : conversion.edits) {
        const char* from = r->text.data();
        const char* to = from + r->text.size();
        for (const char* owner : r->owners) {
            if (!find_identifier(from, to, owner)) continue;
            std::vector<int> lines = implicit_lines(file, owner);
            if (lines.empty()) lines.push_back(file.line_number_at(file.clean_begin + r->offset));
            for (int line : lines)
                findings.insert({line, said("implicit declaration", owner, "converted")});
        }
    }
}

// What a definition's or a declaration's conversion says, at the line of
// its first change (a definition's listed line may be that of its last
// parameter declaration); an edit of neither kind (a return type alone)
// says "changed".
Finding record_finding(EditedFile& file, const ConversionEdits& conversion) {
    const Replacement* first = conversion.edits.front();
    const DeclRecord* record = first->record;
    int line = file.line_number_at(file.clean_begin + first->offset);
    bool definition = conversion.kind == EditKind::definition ||
                      (conversion.kind == EditKind::other && record && record->is_definition);
    const char* name = record ? record->func->key
                              : (first->owners.empty() ? "?" : first->owners.front());
    return {line, said(definition ? "definition" : "declaration", name,
                       conversion.kind == EditKind::other ? "changed" : "converted")};
}

}  // namespace

void report_conversions(EditedFile& file) {
    std::map<int, ConversionEdits> conversions;  // by number
    for (const Replacement& r : file.edits.entries()) {
        if (!r.changes(file.text)) continue;
        ConversionEdits& conversion = conversions[r.conversion];
        conversion.edits.push_back(&r);
        // A return type written in passing belongs to the conversion it is part of.
        if (r.kind != EditKind::other && r.kind != EditKind::return_type) conversion.kind = r.kind;
    }
    std::set<Finding> findings;
    for (const auto& [number, conversion] : conversions) {
        if (conversion.kind == EditKind::insertion) {
            insertion_findings(file, conversion, findings);
        } else {
            findings.insert(record_finding(file, conversion));
        }
    }
    for (const Finding& finding : findings)
        loud_warning_at(file.shown_name, finding.first, "%s\n", finding.second.c_str());
}
