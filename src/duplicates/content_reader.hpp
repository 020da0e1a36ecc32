#pragma once
// Reading file contents for digests without disturbing them: access times
// stay as they were where the file's owner allows it, so the scan does not
// change the times it reports and sorts by.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/dir_entries.hpp"

namespace pelmora::duplicates {

// The metadata read from an open file (birth time included).
using FileFacts = platform::FileStat;

// Files at least this long are announced to the kernel as read once in
// order (ContentFile::advise_sequential); shorter ones come in whole with its
// first read-ahead anyway, and the call would cost more than it saves.
inline constexpr uint64_t kSequentialAdviceFrom = 256 * 1024;

// Whether a symbolic link as the path's last component is followed.
enum class LastLink : uint8_t { Refuse, Follow };

// A file open for reading; closed on destruction.
class ContentFile {
public:
    // Opens without updating the access time when allowed (O_NOATIME needs the
    // file's owner or CAP_FOWNER), with a plain open otherwise. Never waits:
    // whatever replaced the file (a named pipe, a device) opens at once or not
    // at all, so callers must check what they got before reading.
    explicit ContentFile(const char* path, LastLink link = LastLink::Refuse);
    ~ContentFile();
    ContentFile(ContentFile&& other) noexcept;
    ContentFile& operator=(ContentFile&& other) noexcept;
    ContentFile(const ContentFile&) = delete;
    ContentFile& operator=(const ContentFile&) = delete;

    bool is_open() const { return fd_ >= 0; }
    // Tells the kernel that the rest of the file from `offset` is read once, in order.
    void advise_sequential(uint64_t offset);
    bool seek(uint64_t offset);
    // Fills `into` with the next bytes; false on a read error or when the
    // file ends before it is full.
    bool read_exact(std::span<char> into);
    // Fills `into` with the bytes from `offset` on, leaving the position alone.
    bool read_at(uint64_t offset, std::span<char> into);
    // Feeds the next `count` bytes into `state` (anything with
    // update(data, length)), using `buffer` for the reads.
    template <class State>
    bool feed(State& state, std::span<char> buffer, uint64_t count) {
        while (count > 0) {
            std::span<char> part =
                buffer.first(static_cast<size_t>(std::min<uint64_t>(count, buffer.size())));
            if (!read_exact(part)) return false;
            state.update(part.data(), part.size());
            count -= part.size();
        }
        return true;
    }
    std::optional<FileFacts> facts() const;

private:
    int fd_ = -1;
};

}  // namespace pelmora::duplicates
