#include "overview/folder_size.hpp"

#include "platform/dir_walk.hpp"

namespace pelmora::overview {
namespace {

struct FolderSizeVisitor {
    using Acc = FolderSize;
    const ScanControl& control;
    platform::FreedFiles* freed = nullptr;  // set: every name is met, each file counts once all are

    // Only regular files count, so nothing else is worth a metadata read.
    bool want(const platform::WalkEntry& e) const { return e.type == platform::EntryType::Regular; }
    void file(Acc& acc, const platform::WalkEntry& e) const {
        if (e.type != platform::EntryType::Regular || !e.stat) return;
        acc.bytes += freed ? freed->bytes_freed_by(*e.stat) : e.stat->size;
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

namespace {

platform::WalkOptions size_walk(const ScanControl& control, platform::SeenFiles* seen) {
    platform::WalkOptions options;
    options.seen_files = seen;
    options.follow_root_link = true;
    options.follow_links = false;
    options.file_stat = platform::StatDetail::Basic;
    options.cancel = control.cancel;
    options.unreadable = control.unreadable;
    options.leave_out = control.rules;
    return options;
}

}  // namespace

FolderSize get_directory_size(const std::filesystem::path& path, const ScanControl& control,
                              platform::SeenFiles* seen) {
    platform::SeenFiles own;
    return platform::walk_tree(path, size_walk(control, seen ? seen : &own), FolderSizeVisitor{control}).acc;
}

FolderSize get_freed_size(const std::filesystem::path& path, platform::FreedFiles& freed) {
    const ScanControl control;
    return platform::walk_tree(path, size_walk(control, nullptr), FolderSizeVisitor{control, &freed}).acc;
}

}  // namespace pelmora::overview
