// SQLite tuned, the peer the engine must be ahead of: write-ahead log with a sync at every commit
// (as the engine syncs its commits), a 256 MB cache, 1 GB mapped, temporary data in memory, a
// checkpoint before the timer stops, a workload's reads in one read transaction, and one unique
// index per key of the offers table.

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "bench/engine/workload.h"

namespace offers {

namespace {

class Connection {
public:
    explicit Connection(const std::string& file) {
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK)
            failRun("sqlite: open " + file);
        exec(
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA cache_size=-262144;"
            "PRAGMA mmap_size=1073741824; PRAGMA temp_store=MEMORY;");
    }
    ~Connection() { sqlite3_close(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
            failRun("sqlite: " + sql + ": " + (error ? error : ""));
    }
    void checkpoint() { exec("PRAGMA wal_checkpoint(TRUNCATE)"); }
    sqlite3* handle() { return db_; }

private:
    sqlite3* db_ = nullptr;
};

class Statement {
public:
    Statement(Connection& c, const char* sql) {
        if (sqlite3_prepare_v2(c.handle(), sql, -1, &stmt_, nullptr) != SQLITE_OK)
            failRun(std::string("sqlite: ") + sql + ": " + sqlite3_errmsg(c.handle()));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& text(int k, std::string_view value) {
        sqlite3_bind_text(stmt_, k, value.data(), int(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& integer(int k, int64_t value) {
        sqlite3_bind_int64(stmt_, k, value);
        return *this;
    }
    Statement& real(int k, double value) {
        sqlite3_bind_double(stmt_, k, value);
        return *this;
    }
    bool row() {
        int rc = sqlite3_step(stmt_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            failRun(std::string("sqlite: step: ") + sqlite3_errmsg(sqlite3_db_handle(stmt_)));
        return rc == SQLITE_ROW;
    }
    void done() {
        if (row())
            failRun("sqlite: a row where none was expected");
        sqlite3_reset(stmt_);
    }
    void reset() { sqlite3_reset(stmt_); }
    sqlite3_stmt* get() { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

std::string dbPath(const Job& job) {
    return job.dir + "/offers.sqlite";
}

const char* kColumns = "anfrnr, matnr, liefname, datum, preis, menge, bem, rowid";

std::string_view column(sqlite3_stmt* s, int k) {
    return {reinterpret_cast<const char*>(sqlite3_column_text(s, k)), size_t(sqlite3_column_bytes(s, k))};
}

// The row the statement stands on, with its columns in the order of kColumns.
uint64_t readRow(sqlite3_stmt* s) {
    std::string_view datum = column(s, 3);
    int d = 0;
    for (char c : datum)
        d = d * 10 + (c - '0');
    return recordHash({column(s, 0), column(s, 1), column(s, 2), column(s, 6), d,
                       std::llround(sqlite3_column_double(s, 4) * 100), sqlite3_column_int64(s, 5)});
}

// The index statements: the key expressions of the engine with fields as columns.
std::string indexSql(size_t k) {
    std::string columns;
    for (size_t at = 0; at < openKeys()[k].size();) {
        std::string_view rest = std::string_view(openKeys()[k]).substr(at);
        size_t plus = rest.find('+');
        std::string_view part = rest.substr(0, plus);
        if (part.starts_with("DTOS("))
            part = "DATUM";
        else if (part.starts_with("STR("))
            part = part.substr(4, part.find(',') - 4);
        columns += (columns.empty() ? "" : ", ") + std::string(part);
        at += plus == std::string_view::npos ? rest.size() : plus + 1;
    }
    return std::string(k < 2 ? "CREATE UNIQUE INDEX" : "CREATE INDEX") + " offers_" + std::to_string(k + 1) +
           " ON offers(" + columns + ")";
}

void insertOffer(Statement& insert, const Offer& o) {
    insert.text(1, {o.anfrnr, kAnfrnrWidth})
        .text(2, {o.matnr, kMatnrWidth})
        .text(3, {o.liefname, size_t(o.liefnameLength)})
        .text(4, std::to_string(o.datum()))
        .real(5, double(o.preisCents) / 100)
        .integer(6, o.menge)
        .text(7, trimRight({o.bem, size_t(o.bemLength)}))
        .done();
}

Outcome create(const Job& job, const Table& table) {
    std::filesystem::remove(dbPath(job));
    auto start = Clock::now();
    {
        Connection c(dbPath(job));
        c.exec(
            "CREATE TABLE offers(anfrnr TEXT, matnr TEXT, liefname TEXT, datum TEXT, preis REAL, menge "
            "INTEGER,"
            " bem TEXT)");
        if (job.workload == "a")
            c.exec(indexSql(0) + ";" + indexSql(1));
        Statement insert(c, "INSERT INTO offers VALUES(?, ?, ?, ?, ?, ?, ?)");
        c.exec("BEGIN");
        for (uint64_t i = 0; i < table.size(); ++i)
            insertOffer(insert, table.offer(i));
        c.exec("COMMIT");
        c.checkpoint();
    }
    return {secondsSince(start), table.size()};
}

Outcome buildIndexes(const Job& job, size_t first, size_t last) {
    // Opened, with its schema read, before the timer, as the other peers open their tables.
    auto c = std::make_unique<Connection>(dbPath(job));
    Statement(*c, "SELECT 1 FROM offers LIMIT 0").row();
    auto start = Clock::now();
    for (size_t k = first; k < last; ++k)
        c->exec(indexSql(k));
    c->checkpoint();
    c.reset();
    return {secondsSince(start), last - first};
}

// Reads the schema before the timer starts: SQLite's open does that on the first statement.
Outcome reads(const Job& job, const char* sql, const std::function<uint64_t(Statement&)>& body) {
    Connection c(dbPath(job));
    Statement s(c, sql);
    auto start = Clock::now();
    c.exec("BEGIN");
    uint64_t sum = body(s);
    c.exec("COMMIT");
    return {secondsSince(start), sum};
}

std::string select(const char* where) {
    return std::string("SELECT ") + kColumns + " FROM offers " + where;
}

Outcome seeks(const Job& job, const Table& table) {
    return reads(job, select("WHERE matnr = ? AND anfrnr = ?").c_str(), [&](Statement& s) {
        uint64_t sum = 0;
        for (uint64_t j = 0; j < kSeeks; ++j) {
            Key key = table.key(table.probe(j, Stream::Seek));
            s.text(1, key.matnr()).text(2, key.anfrnr());
            if (!s.row())
                failRun("sqlite: seek " + std::string(key.text()));
            sum = fold(sum, readRow(s.get()));
            s.reset();
        }
        return sum;
    });
}

std::string nextPrefix(const std::string& prefix) {
    std::string next = prefix;
    for (size_t k = next.size(); k-- > 0;) {
        if (next[k] != '9') {
            ++next[k];
            return next;
        }
        next[k] = '0';
    }
    return "~";  // past every digit string
}

Outcome prefixWalks(const Job& job, const Table& table) {
    return reads(job, select("WHERE matnr >= ? AND matnr < ? ORDER BY matnr, anfrnr").c_str(),
                 [&](Statement& s) {
                     uint64_t sum = 0;
                     for (uint64_t j = 0; j < kPrefixSeeks; ++j) {
                         std::string prefix = table.groupPrefix(j);
                         s.text(1, prefix).text(2, nextPrefix(prefix));
                         while (s.row())
                             sum = fold(sum, readRow(s.get()));
                         s.reset();
                     }
                     return sum;
                 });
}

Outcome walk(const Job& job) {
    return reads(job, select("ORDER BY matnr, anfrnr").c_str(), [&](Statement& s) {
        uint64_t sum = 0;
        while (s.row())
            sum = fold(sum, readRow(s.get()));
        return sum;
    });
}

// One statement an update: it finds the row by its unique key, changes it and returns it as changed.
struct Updater {
    Connection c;
    Statement write{
        c, (std::string("UPDATE offers SET menge = ? WHERE matnr = ? AND anfrnr = ? RETURNING ") + kColumns)
               .c_str()};

    explicit Updater(const Job& job) : c(dbPath(job)) {}

    uint64_t update(const Key& key, int32_t menge) {
        write.integer(1, menge).text(2, key.matnr()).text(3, key.anfrnr());
        if (!write.row())
            failRun("sqlite: seek " + std::string(key.text()));
        uint64_t hash = readRow(write.get());
        write.done();
        return hash;
    }
};

Outcome updates(const Job& job, const Table& table) {
    auto u = std::make_unique<Updater>(job);
    uint64_t sum = 0;
    auto start = Clock::now();
    u->c.exec("BEGIN IMMEDIATE");
    for (uint64_t j = 0; j < kUpdates; ++j)
        sum = fold(sum, u->update(table.key(table.probe(j, Stream::Update)),
                                  table.quantity(j, Stream::UpdateQuantity)));
    u->c.exec("COMMIT");
    u->c.checkpoint();
    // Closed inside the timer, as the engine's table and the floor's files are.
    u.reset();
    return {secondsSince(start), sum};
}

Outcome singleUpdates(const Job& job, const Table& table) {
    Updater u(job);
    uint64_t sum = 0;
    std::vector<double> latencies;
    for (uint64_t j = 0; j < job.commits; ++j) {
        auto start = Clock::now();
        u.c.exec("BEGIN IMMEDIATE");
        sum = fold(sum, u.update(table.key(table.probe(j, Stream::Single)),
                                 roundQuantity(job, table, j, Stream::SingleQuantity)));
        u.c.exec("COMMIT");
        latencies.push_back(secondsSince(start));
    }
    u.c.checkpoint();
    return {median(latencies), sum};
}

// Opened, one row changed by its key and committed, closed: the close of the last connection
// checkpoints the log into the database, as the engine's close leaves nothing to replay. The index
// count is the database's own (its preparation made them).
Outcome firstCommit(const Job& job, const Table& table, size_t) {
    auto start = Clock::now();
    uint64_t sum = 0;
    {
        Updater u(job);
        u.c.exec("BEGIN IMMEDIATE");
        sum = u.update(table.key(table.probe(job.round, Stream::FirstCommit)),
                       roundQuantity(job, table, job.round, Stream::FirstCommitQuantity));
        u.c.exec("COMMIT");
    }
    return {secondsSince(start), sum};
}

Outcome appends(const Job& job, const Table& table) {
    auto c = std::make_unique<Connection>(dbPath(job));
    auto insert = std::make_unique<Statement>(*c, "INSERT INTO offers VALUES(?, ?, ?, ?, ?, ?, ?)");
    auto start = Clock::now();
    for (uint64_t j = 0; j < job.appends; ++j)
        insertOffer(*insert, table.offer(table.size() + j));
    c->checkpoint();
    // Closed inside the timer, as the engine's table and the floor's files are.
    uint64_t count = uint64_t(sqlite3_last_insert_rowid(c->handle()));
    insert.reset();
    c.reset();
    return {secondsSince(start), count};
}

// Opened and stood on the first row in MATNR+ANFRNR order, as the engine's open stands on the first
// record of its first index. The timed region alone, so that a profile can be asked of it by name;
// the connection is closed after it, as the engine's table is.
Outcome standOnFirstRow(const Job& job, std::unique_ptr<Connection>& c) {
    auto start = Clock::now();
    c = std::make_unique<Connection>(dbPath(job));
    Statement count(*c, "SELECT count(*) FROM sqlite_master WHERE type = 'index'");
    count.row();
    uint64_t indexes = uint64_t(sqlite3_column_int64(count.get(), 0));
    Statement first(*c, select("ORDER BY matnr, anfrnr LIMIT 1").c_str());
    if (!first.row())
        failRun("sqlite: no first row");
    uint64_t sum = fold(indexes, readRow(first.get()));
    return {secondsSince(start), sum};
}

Outcome openMany(const Job& job) {
    std::unique_ptr<Connection> c;
    return standOnFirstRow(job, c);
}

}  // namespace

Outcome runSqlite(const Job& job) {
    static const PeerWorkloads kWorkloads{
        "sqlite",
        create,
        [](const Job& job) { return buildIndexes(job, 0, 2); },
        [](const Job& job, size_t count) { return buildIndexes(job, 0, count); },
        seeks,
        prefixWalks,
        walk,
        updates,
        singleUpdates,
        firstCommit,
        appends,
        openMany,
        nullptr,
    };
    return runWorkload(job, kWorkloads);
}

}  // namespace offers
