#pragma once
// The file side of the log: a bounded, lossy queue in front of one writer
// thread that appends lines to "<prefix>.<UTC date>" files.
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace pelmora::logging {

struct QueuedLine {
    std::string date;  // UTC date of the record, names the file
    std::string text;  // the record line, newline included
};

// Bounded queue: producers never wait; a full queue drops the new line.
class LineQueue {
public:
    explicit LineQueue(size_t capacity) : capacity_(capacity) {}
    bool try_push(QueuedLine line);
    // Blocks until a line is available or the queue is closed and empty.
    bool pop(QueuedLine& out);
    void close();
    // Blocks until every queued line has been taken and handled.
    void wait_drained();
    void mark_handled();
    size_t size() const;

private:
    mutable std::mutex mu_;
    std::condition_variable ready_;
    std::condition_variable drained_;
    std::deque<QueuedLine> lines_;
    size_t capacity_;
    size_t in_flight_ = 0;
    bool closed_ = false;
};

// Appends to "<dir>/<prefix>.<date>", switching files when the date changes.
class DailyFile {
public:
    DailyFile(std::filesystem::path dir, std::string prefix);
    ~DailyFile();
    DailyFile(const DailyFile&) = delete;
    DailyFile& operator=(const DailyFile&) = delete;
    // Returns false when the file cannot be opened or written.
    bool write(const QueuedLine& line);
    std::filesystem::path path_for(const std::string& date) const;
    int last_error() const { return last_error_; }

private:
    std::filesystem::path dir_;
    std::string prefix_;
    std::string open_date_;
    std::FILE* file_ = nullptr;
    int last_error_ = 0;
};

// Queue plus its writer thread. `sink` receives every line on the writer thread.
class AsyncLineWriter {
public:
    AsyncLineWriter(size_t capacity, std::function<void(const QueuedLine&)> sink);
    ~AsyncLineWriter();
    bool submit(QueuedLine line) { return queue_.try_push(std::move(line)); }
    void flush() { queue_.wait_drained(); }

private:
    LineQueue queue_;
    std::function<void(const QueuedLine&)> sink_;
    std::thread thread_;
};

}  // namespace pelmora::logging
