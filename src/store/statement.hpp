#pragma once
// A prepared statement of the cache database, finalised on destruction, with
// the few bindings and columns the features use. Result codes are SQLite's
// own (SQLITE_ROW, SQLITE_DONE, SQLITE_BUSY, ...): callers decide what a
// failure costs them.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace pelmora::store {

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // False when the statement could not be prepared (prepared() holds why).
    bool ok() const { return stmt_ != nullptr; }
    int prepared() const { return prepared_; }

    // Parameters count from 1, as in the SQL text's ?1, ?2, ...
    void bind(int index, int64_t value);
    // The bytes are copied: they need not outlive the call.
    void bind(int index, std::span<const uint8_t> bytes);
    void bind(int index, std::string_view text);
    // The next row (SQLITE_ROW), the end (SQLITE_DONE) or a failure.
    int step();
    // Ready to run again with new bindings.
    void reset();

    // Columns count from 0; a blob's bytes last until the next step or reset.
    int64_t integer(int column) const;
    std::span<const uint8_t> blob(int column) const;
    std::string text(int column) const;  // empty for NULL

private:
    sqlite3_stmt* stmt_ = nullptr;
    int prepared_ = 0;
};

// Runs SQL text that gives no rows (several statements allowed); the result code.
int execute(sqlite3* db, std::string_view sql);

}  // namespace pelmora::store
