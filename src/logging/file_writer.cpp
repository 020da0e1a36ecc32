#include "logging/file_writer.hpp"

#include <cerrno>

namespace pelmora::logging {

bool LineQueue::try_push(QueuedLine line) {
    {
        std::lock_guard lock(mu_);
        if (closed_ || lines_.size() >= capacity_) return false;
        lines_.push_back(std::move(line));
    }
    ready_.notify_one();
    return true;
}

bool LineQueue::pop(QueuedLine& out) {
    std::unique_lock lock(mu_);
    ready_.wait(lock, [&] { return !lines_.empty() || closed_; });
    if (lines_.empty()) return false;
    out = std::move(lines_.front());
    lines_.pop_front();
    ++in_flight_;
    return true;
}

void LineQueue::mark_handled() {
    {
        std::lock_guard lock(mu_);
        --in_flight_;
    }
    drained_.notify_all();
}

void LineQueue::close() {
    {
        std::lock_guard lock(mu_);
        closed_ = true;
    }
    ready_.notify_all();
}

void LineQueue::wait_drained() {
    std::unique_lock lock(mu_);
    drained_.wait(lock, [&] { return lines_.empty() && in_flight_ == 0; });
}

size_t LineQueue::size() const {
    std::lock_guard lock(mu_);
    return lines_.size();
}

DailyFile::DailyFile(std::filesystem::path dir, std::string prefix)
    : dir_(std::move(dir)), prefix_(std::move(prefix)) {}

DailyFile::~DailyFile() {
    if (file_) std::fclose(file_);
}

std::filesystem::path DailyFile::path_for(const std::string& date) const {
    return dir_ / (prefix_ + "." + date);
}

bool DailyFile::write(const QueuedLine& line) {
    if (!file_ || line.date != open_date_) {
        if (file_) std::fclose(file_);
        file_ = std::fopen(path_for(line.date).c_str(), "ae");
        open_date_ = line.date;
        if (!file_) {
            last_error_ = errno;
            return false;
        }
    }
    bool ok = std::fwrite(line.text.data(), 1, line.text.size(), file_) == line.text.size();
    // Flush per line so a crash or an abrupt exit keeps what was written.
    ok = std::fflush(file_) == 0 && ok;
    if (!ok) last_error_ = errno;
    return ok;
}

AsyncLineWriter::AsyncLineWriter(size_t capacity, std::function<void(const QueuedLine&)> sink)
    : queue_(capacity), sink_(std::move(sink)) {
    thread_ = std::thread([this] {
        QueuedLine line;
        while (queue_.pop(line)) {
            sink_(line);
            queue_.mark_handled();
        }
    });
}

AsyncLineWriter::~AsyncLineWriter() {
    queue_.close();
    if (thread_.joinable()) thread_.join();
}

}  // namespace pelmora::logging
