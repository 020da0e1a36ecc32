#pragma once
// Holds the thread that writes the first log record holding a given text
// until the test lets it go: a fixed point inside a command's body from
// which to act while the command is known to be at that point.
#include <stdio.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "logging/filter.hpp"
#include "logging/sink.hpp"
#include "support/fixtures.hpp"

namespace pelmora::test {

class LogHold {
public:
    explicit LogHold(std::string text) : text_(std::move(text)), released_f_(released_.get_future().share()) {
        cookie_io_functions_t io{};
        io.write = [](void* self, const char* data, size_t size) -> ssize_t {
            static_cast<LogHold*>(self)->seen(std::string_view(data, size));
            return static_cast<ssize_t>(size);
        };
        console_ = ::fopencookie(this, "w", io);
        ::setvbuf(console_, nullptr, _IONBF, 0);  // every record reaches seen() as it is written
        logging::SinkConfig cfg;
        cfg.dir = logs_.path();
        cfg.filter = *logging::parse_filter("info");
        cfg.console = console_;
        logging::install_sink(std::make_unique<logging::Sink>(std::move(cfg)));
    }
    ~LogHold() {
        release();
        logging::flush_logging();
        logging::install_sink(nullptr);
        ::fclose(console_);
    }
    LogHold(const LogHold&) = delete;
    LogHold& operator=(const LogHold&) = delete;

    bool reached(std::chrono::seconds within) {
        return reached_f_.wait_for(within) == std::future_status::ready;
    }
    void release() {
        std::lock_guard lock(mu_);
        if (released_once_) return;
        released_once_ = true;
        released_.set_value();
    }

private:
    void seen(std::string_view record) {
        {
            std::lock_guard lock(mu_);
            if (hit_ || record.find(text_) == std::string_view::npos) return;
            hit_ = true;
            reached_.set_value();
        }
        released_f_.wait();
    }

    std::string text_;
    TempDir logs_;
    FILE* console_ = nullptr;
    std::mutex mu_;
    bool hit_ = false;
    bool released_once_ = false;
    std::promise<void> reached_;
    std::future<void> reached_f_ = reached_.get_future();
    std::promise<void> released_;
    std::shared_future<void> released_f_;
};

}  // namespace pelmora::test
