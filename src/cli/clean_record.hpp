#pragma once
// What the last `pelmora clean --trash` moved to the Trash, kept in the state
// folder ($XDG_STATE_HOME/pelmora/last-clean.json) so that `pelmora restore
// --last` can put it back in a later run. Each clean that moves something
// replaces the record; what is restored, by either form of restore, leaves it,
// and once nothing is left the record is gone.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/reply.hpp"

namespace pelmora::cli {

struct CleanRecord {
    std::string date;                  // local time of the clean, as the Trash writes dates
    std::vector<std::string> trashed;  // the paths as clean gave them to delete_files
};

// Where the record is kept; nothing without a home folder.
std::optional<std::filesystem::path> clean_record_path();

// Replaces the record with `trashed` (nothing is written for an empty list).
// Empty, or the reason it could not be kept.
std::string remember_clean(const std::vector<std::string>& trashed);

// The record; nothing when there is none. An error when one is there but
// cannot be read.
Result<std::optional<CleanRecord>> last_clean();

// Takes `restored` out of the record, removing it once it lists nothing.
void forget_restored(const std::vector<std::string>& restored);

}  // namespace pelmora::cli
