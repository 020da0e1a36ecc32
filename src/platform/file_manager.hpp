#pragma once
// Showing an item selected in the desktop's file manager.
#include <chrono>
#include <filesystem>
#include <string>

#include "base/reply.hpp"

namespace pelmora::platform {

// How long the file manager may take to accept the request (a cold start
// through D-Bus activation included) before its folder is opened instead.
inline constexpr std::chrono::seconds kFileManagerAnswerTimeout{8};

// "file:///a%20b": every byte other than unreserved characters and "/" is
// percent-encoded, so the text can sit inside a quoted D-Bus argument as is.
std::string file_uri(const std::filesystem::path& absolute);

// Asks the file manager (org.freedesktop.FileManager1.ShowItems through
// gdbus) to show the item selected; when none answers, opens the item's
// parent folder with xdg-open, started and not waited for. Fails with the
// system's error text when neither can be started.
Result<void> show_in_file_manager(const std::filesystem::path& absolute,
                                  std::chrono::milliseconds answer_timeout = kFileManagerAnswerTimeout);

}  // namespace pelmora::platform
