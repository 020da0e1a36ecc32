#pragma once
// Sends the process's log records to a fixture folder with debug records of
// the program's modules let through, and reads them back.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "logging/filter.hpp"
#include "logging/sink.hpp"
#include "support/fixtures.hpp"

namespace pelmora::test {

class LogCapture {
public:
    LogCapture() {
        logging::SinkConfig cfg;
        cfg.dir = dir_.path();
        cfg.filter = *logging::parse_filter("pelmora=debug,info");
        cfg.console = nullptr;
        logging::install_sink(std::make_unique<logging::Sink>(std::move(cfg)));
    }
    ~LogCapture() {
        logging::flush_logging();
        logging::install_sink(nullptr);
    }

    std::vector<std::string> lines() const {
        logging::flush_logging();
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(dir_.path())) {
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line)) out.push_back(line);
        }
        return out;
    }

private:
    TempDir dir_;
};

// Whether a record line of `level` holds `text`.
inline bool has_line(const std::vector<std::string>& lines, const std::string& level, const std::string& text) {
    for (const auto& l : lines)
        if (l.find(level) != std::string::npos && l.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace pelmora::test
