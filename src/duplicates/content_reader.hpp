#pragma once
// Reading file contents for digests without disturbing them: access times
// stay as they were where the file's owner allows it, so the scan does not
// change the times it reports and sorts by.
#include <cstdint>
#include <optional>
#include <span>

#include "duplicates/sha256.hpp"
#include "platform/dir_entries.hpp"

namespace pelmora::duplicates {

// The metadata read from an open file (birth time included).
using FileFacts = platform::FileStat;

// A file open for reading; closed on destruction.
class ContentFile {
public:
    // Opens without updating the access time when allowed (O_NOATIME needs the
    // file's owner or CAP_FOWNER), with a plain open otherwise; links are followed.
    explicit ContentFile(const char* path);
    ~ContentFile();
    ContentFile(ContentFile&& other) noexcept;
    ContentFile& operator=(ContentFile&& other) noexcept;
    ContentFile(const ContentFile&) = delete;
    ContentFile& operator=(const ContentFile&) = delete;

    bool is_open() const { return fd_ >= 0; }
    // Tells the kernel that the rest of the file from `offset` is read once, in order.
    void advise_sequential(uint64_t offset);
    bool seek(uint64_t offset);
    // Fills `buffer` as far as the file allows; the count read, or nullopt on a read error.
    std::optional<size_t> read_some(std::span<char> buffer);
    // Feeds everything from the current position to the end into `state`;
    // false on a read error.
    bool feed_to_end(Sha256& state, std::span<char> buffer);
    std::optional<FileFacts> facts() const;

private:
    int fd_ = -1;
};

}  // namespace pelmora::duplicates
