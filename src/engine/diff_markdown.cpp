// The Markdown side of `diff`: each changed document analysed at both
// revisions, and the `--fail-on` gates over the results.
#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <utility>

#include <fmt/format.h>

#include "core/parser_console.hpp"
#include "core/utf8.hpp"
#include "engine/diff.hpp"
#include "engine/log.hpp"
#include "languages/markdown/analyzer.hpp"

namespace zarnu_engine::diff {

namespace {

using zarnu_markdown::LinkClass;
using zarnu_markdown::MarkdownMetrics;

constexpr double kDmiDrop = 3.0;
constexpr double kFillerHigh = 0.6;

// Where a document's relative targets are looked up: its directory in the
// work tree, never beyond the work tree's top. Without a work tree (a bare
// repository) nothing is looked up: the folder zarnu runs in holds git's own
// files, not the documents' neighbours.
zarnu_markdown::BaseDirectory base_directory(std::string_view path, const std::optional<std::string>& work_tree) {
    if (!work_tree) return zarnu_markdown::BaseDirectory::nowhere();
    const std::filesystem::path top(*work_tree);
    return zarnu_markdown::BaseDirectory(top / std::filesystem::path(path).parent_path(), top);
}

// Unresolved links of a record, counted by class and destination.
std::map<std::pair<LinkClass, std::string_view>, std::uint64_t> unresolved_links(const MarkdownMetrics& record) {
    std::map<std::pair<LinkClass, std::string_view>, std::uint64_t> out;
    for (const auto& link : record.link_records) {
        if (link.resolved.has_value() && !*link.resolved) ++out[{link.link_class, link.destination}];
    }
    return out;
}

bool has_new_broken_link(const DocDiffFile& doc) {
    const auto now = unresolved_links(*doc.current);
    const auto before = doc.baseline ? unresolved_links(*doc.baseline) : decltype(now){};
    for (const auto& [key, count] : now) {
        auto it = before.find(key);
        if (count > (it == before.end() ? 0 : it->second)) return true;
    }
    return false;
}

}  // namespace

std::vector<DocDiffFile> compare_markdown_files(const std::vector<zarnu_git::ChangedFile>& files,
                                                const SideReader& read, const std::optional<std::string>& work_tree,
                                                bool& analyzer_failed, std::optional<std::size_t> jobs,
                                                const SideSizer& size) {
    std::vector<DocDiffFile> documents(files.size());
    if (!work_tree && !files.empty()) {
        log::warn(kDiffTarget, "No work tree: links and paths in Markdown documents are not looked up and count as "
                               "not found");
    }
    // Sides the file does not have at their revision after all, and sides
    // that are Git LFS pointers.
    std::vector<std::array<bool, 2>> absent(files.size(), {false, false});
    std::vector<std::array<bool, 2>> pointer(files.size(), {false, false});
    for_each_side(files.size(), jobs, [&](std::size_t i, Side side, bool& failed) {
        const zarnu_git::ChangedFile& file = files[i];
        if (side == Side::Baseline && file.status == zarnu_git::ChangeStatus::Added) return;
        if (side == Side::Current && file.status == zarnu_git::ChangeStatus::Deleted) return;
        const int s = static_cast<int>(side);
        const GoneSide gone(file, side, failed);
        std::optional<std::string> bytes = read_side(read, side, file.path, gone.failed, true, &absent[i][s]);
        if (!bytes) return;
        if (is_lfs_pointer(*bytes)) {
            note_lfs_pointer(side, file.path);
            pointer[i][s] = true;
            return;
        }
        // As for source files: text that is not UTF-8 is not measured.
        if (!zarnu_core::utf8::is_valid(*bytes)) {
            log::error(kDiffTarget, "Skipping {} for {}: not valid UTF-8", side_word(side), file.path);
            gone.failed = true;
            return;
        }
        const std::string& text = *bytes;
        // The parsers of fenced code report as they do for source files:
        // records naming the document and side, held in file order.
        const std::string_view word = side_word(side);
        const zarnu_core::ParserConsole console([&file, word](std::string_view line) {
            log::warn(kParserReportTarget, "{} ({}): {}", file.path, word, line);
        });
        // Each side its own lookups: the two may run at once.
        zarnu_markdown::BaseDirectory base = base_directory(file.path, work_tree);
        (side == Side::Baseline ? documents[i].baseline : documents[i].current) =
            zarnu_markdown::analyzer::analyze_markdown(file.path, text, base);
    }, analyzer_failed, size ? std::function<std::uint64_t(std::size_t)>([&](std::size_t i) {
        return change_cost(files[i], size);
    }) : nullptr);
    std::vector<DocDiffFile> out;
    out.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        // A pointer stands for a file the repository does not hold.
        if (pointer[i][0] || pointer[i][1]) continue;
        DocDiffFile& doc = documents[i];
        const zarnu_git::ChangeStatus status = files[i].status;
        doc.path = files[i].path;
        doc.is_new = status == zarnu_git::ChangeStatus::Added && !doc.baseline;
        doc.is_deleted = status == zarnu_git::ChangeStatus::Deleted;
        // A side the file has that gave no record: not UTF-8, too large, or
        // the repository could not be read.
        doc.baseline_failed = status != zarnu_git::ChangeStatus::Added && !doc.baseline && !absent[i][0];
        doc.current_failed = status != zarnu_git::ChangeStatus::Deleted && !doc.current && !absent[i][1];
        out.push_back(std::move(doc));
    }
    return out;
}

std::vector<std::string> evaluate_fail_on(const std::vector<FailOn>& fail_on, const std::vector<DocDiffFile>& documents) {
    bool dmi = false, links = false, filler = false;
    for (FailOn gate : fail_on) {
        dmi |= gate == FailOn::DmiDrop || gate == FailOn::All;
        links |= gate == FailOn::NewBrokenLink || gate == FailOn::All;
        filler |= gate == FailOn::FillerHigh || gate == FailOn::All;
    }
    std::vector<std::string> hits;
    if (!dmi && !links && !filler) return hits;
    if (std::none_of(documents.begin(), documents.end(), [](const DocDiffFile& d) { return d.current.has_value(); })) {
        std::vector<std::string_view> names;
        if (dmi) names.push_back("\"dmi-drop\"");
        if (links) names.push_back("\"new-broken-link\"");
        if (filler) names.push_back("\"filler-high\"");
        log::warn(kDiffTarget,
                  "--fail-on [{}] has no Markdown files in the diff; no doc-metric thresholds were evaluated",
                  fmt::join(names, ", "));
        return hits;
    }
    for (const DocDiffFile& doc : documents) {
        if (!doc.current) continue;
        // The record that lists the hits escapes what is not UTF-8.
        const std::string& path = doc.path;
        if (dmi && doc.baseline) {
            const double drop = doc.baseline->maintainability.documentation_maintainability_index -
                                doc.current->maintainability.documentation_maintainability_index;
            if (drop >= kDmiDrop) hits.push_back("dmi-drop:" + path);
        }
        // Against a baseline that could not be analysed every unresolved
        // link would count as new.
        if (links && !doc.baseline_failed && has_new_broken_link(doc)) hits.push_back("new-broken-link:" + path);
        if (filler && doc.current->ai_era.filler_lazy_structure_risk >= kFillerHigh) hits.push_back("filler-high:" + path);
    }
    return hits;
}

}  // namespace zarnu_engine::diff
