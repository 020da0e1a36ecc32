/*
 * Connects the explorer and usage answers to the scan history. Each answer is flattened into a
 * ScanSummary of path, size and file count, root first, and passed to compare_and_remember. The
 * earlier sizes it returns are then written back onto the same answer by path. The explorer walks
 * its TreemapNode tree, and usage walks the JSON records through each_usage_record.
 */
#include "history/compared_scans.hpp"

#include <functional>

#include "base/json_write.hpp"

namespace pelmora::history {
namespace {

// Root first, then each child with everything below it: the order the answer
// lists them, which keeps neighbouring paths together in the stored summary.
void summarise_node(const disk_explorer::TreemapNode& node, ScanSummary& out) {
    // Nodes carry no file count; only the root gets one, set by the caller.
    out.push_back({node.path, node.size, std::nullopt});
    if (node.children)
        for (const auto& child : *node.children) summarise_node(child, out);
}

void annotate_node(disk_explorer::TreemapNode& node, const SizesByPath* sizes) {
    // Cleared first, so a node never keeps a size from another comparison; with null `sizes` every
    // node ends with none.
    node.previous_size.reset();
    if (sizes) {
        if (auto found = sizes->find(node.path); found != sizes->end()) node.previous_size = found->second;
    }
    if (node.children)
        for (auto& child : *node.children) annotate_node(child, sizes);
}

// The records of a usage answer, the root first, each before its entries.
void each_usage_record(Json& record, const std::function<void(Json&)>& visit) {
    // A non-object record is skipped together with everything below it.
    if (!record.is_object()) return;
    visit(record);
    auto children = record.find("children");
    if (children == record.end() || !children->is_array()) return;
    for (Json& child : *children) each_usage_record(child, visit);
}

uint64_t usage_count(const Json& record, const char* key) {
    auto found = record.find(key);
    // A missing count, or one that is negative, fractional or not a number, is read as 0.
    return found != record.end() && found->is_number_unsigned() ? found->get<uint64_t>() : 0;
}

HistoryRequest request_for(std::string_view source, const std::string& target, const HistoryChoice& choice) {
    return HistoryRequest{.source = source,
                          .target = target,
                          .compare_with = choice.compare_with,
                          .keep = choice.keep,
                          .settings = choice.settings};
}

}  // namespace

Result<void> check_comparable(std::string_view source, const std::string& target,
                              const HistoryChoice& choice) {
    // Without remembering there is no comparison, so any choice passes.
    if (!choice.remember) return {};
    return check_comparable(request_for(source, target, choice));
}

void compare_explorer_scan(disk_explorer::ExplorerResult& result, const std::string& target,
                           const HistoryChoice& choice) {
    // Both are cleared so the result never carries values from another scan; the settings are
    // named only when the scan is remembered.
    result.previous_scan_time.reset();
    result.scan_settings.reset();
    std::optional<EarlierScan> earlier;
    if (choice.remember) {
        result.scan_settings = choice.settings;
        ScanSummary summary;
        summarise_node(result.root, summary);
        // The root is the front because summarise_node pushes it first, and the summary is never
        // empty since the root is always pushed.
        summary.front().file_count = result.total_files;
        earlier =
            compare_and_remember(request_for(kExplorerSource, target, choice), summary, result.total_files);
    }
    // Runs even when nothing was remembered, so every node's previous_size is cleared.
    annotate_node(result.root, earlier ? &earlier->sizes : nullptr);
    if (earlier) result.previous_scan_time = earlier->scan.time;
}

void compare_usage_answer(Json& answer, const std::string& target, const HistoryChoice& choice) {
    // The answer is left exactly as it is here, with no null fields added.
    if (!choice.remember || !answer.is_object()) return;
    ScanSummary summary;
    each_usage_record(answer, [&](Json& record) {
        auto path = record.find("path");
        // A record without a string path is not summarised and, below, keeps a null previous_size.
        if (path == record.end() || !path->is_string()) return;
        summary.push_back(
            {path->get<std::string>(), usage_count(record, "size"), usage_count(record, "file_count")});
    });
    // With no paths there is nothing to store, and the answer stays unchanged.
    if (summary.empty()) return;
    // The answer's own file_count is the total files of the scan.
    const uint64_t files = usage_count(answer, "file_count");
    std::optional<EarlierScan> earlier =
        compare_and_remember(request_for(kUsageSource, target, choice), summary, files);
    each_usage_record(answer, [&](Json& record) {
        // Null first, so an entry with no earlier size still gets the field.
        set_member(record, "previous_size", nullptr);
        if (!earlier) return;
        auto path = record.find("path");
        if (path == record.end() || !path->is_string()) return;
        if (auto found = earlier->sizes.find(path->get<std::string>()); found != earlier->sizes.end())
            set_member(record, "previous_size", found->second);
    });
    set_member(answer, "previous_scan_time", earlier ? Json(earlier->scan.time) : Json(nullptr));
}

}  // namespace pelmora::history
