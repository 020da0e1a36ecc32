#include "overview/folder_size.hpp"

#include "platform/dir_walk.hpp"

namespace pelmora::overview {
namespace {

struct FolderSizeVisitor {
    using Acc = FolderSize;
    const ScanControl& control;

    // Only regular files count, so nothing else is worth a metadata read.
    bool want(const platform::WalkEntry& e) const { return e.type == platform::EntryType::Regular; }
    void file(Acc& acc, const platform::WalkEntry& e) const {
        if (e.type != platform::EntryType::Regular || !e.stat) return;
        acc.bytes += e.stat->size;
        acc.files += 1;
        control.file_seen(e.path);
    }
    void child(Acc& acc, Acc&& sub, const platform::WalkEntry&, bool) const { merge(acc, std::move(sub)); }
    void merge(Acc& acc, Acc&& later) const {
        acc.bytes += later.bytes;
        acc.files += later.files;
    }
};

}  // namespace

FolderSize get_directory_size(const std::filesystem::path& path, const ScanControl& control,
                              platform::SeenFiles* seen) {
    platform::SeenFiles own;
    platform::WalkOptions options;
    options.seen_files = seen ? seen : &own;
    options.follow_root_link = true;
    options.follow_links = false;
    options.file_stat = platform::StatDetail::Basic;
    options.cancel = control.cancel;
    options.unreadable = control.unreadable;
    options.leave_out = control.rules;
    return platform::walk_tree(path, options, FolderSizeVisitor{control}).acc;
}

}  // namespace pelmora::overview
