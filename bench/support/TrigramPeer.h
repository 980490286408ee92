#pragma once
// An index-backed peer of the note-book's search, for benchmarks: SQLite's FTS5 with its trigram tokenizer
// (the tokenizer Chinese text needs), one row per note (the library's caption, the note's title, its
// text), built once over a corpus's own files and kept beside them. A query is answered as the note-book
// answers it: a note is a row when its library's caption, its title or its text holds every term (any
// term for a query of bars). Terms of 3 or more characters go through the index (MATCH); a trigram index
// cannot answer shorter ones, so a query with one is answered by a scan of every row with instr(), which
// compares bytes (the short terms the benchmarks ask for are Chinese, which has no letter case).
#include "search/FoldedArchive.h"
#include "search/ParsedCatalogue.h"
#include "search/SearchQuery.h"
#include "search/TextArchive.h"
#include "search/TextIndexLine.h"

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace bench {

class TrigramPeer {
public:
    // Opens the peer's database in `folder` (ends with "/"), building it first from the corpus's
    // catalogue and archives when it is not there yet.
    TrigramPeer(const QString& folder, const QString& catalogue)
    {
        const QString path = folder + QStringLiteral("peer-fts5.sqlite");
        QFile built(folder + QStringLiteral("peer-built"));
        if (!built.exists()) {
            QFile::remove(path);
            const auto start = std::chrono::steady_clock::now();
            build(path, folder, catalogue);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (built.open(QIODevice::WriteOnly))
                built.write(QByteArray::number(seconds));
            built.close();
        }
        if (built.open(QIODevice::ReadOnly))
            m_buildSeconds = built.readAll().toDouble();
        m_fileBytes = QFile(path).size();
        open(path);
        // The whole file mapped and cached, as a warm index would be.
        exec("PRAGMA mmap_size = 17179869184");
        exec("PRAGMA cache_size = -1048576");
        count(QStringLiteral("QUILLORYX"));
    }
    ~TrigramPeer() { sqlite3_close(m_db); }
    TrigramPeer(const TrigramPeer&) = delete;
    TrigramPeer& operator=(const TrigramPeer&) = delete;

    double buildSeconds() const { return m_buildSeconds; }
    qint64 fileBytes() const { return m_fileBytes; }

    // Whether every term can go through the index.
    static bool throughIndex(const QStringList& terms)
    {
        for (const QString& t : terms)
            if (t.toUcs4().size() < 3)
                return false;
        return !terms.isEmpty();
    }

    // The notes the query finds.
    int count(const QString& query)
    {
        QStringList terms;
        const int mode = search::SplitQuery(query, terms);
        const QByteArray sql = throughIndex(terms) ? indexQuery(mode, terms) : scanQuery(mode, terms);
        sqlite3_stmt* statement = nullptr;
        check(sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &statement, nullptr), "prepare");
        for (qsizetype i = 0; i < terms.size(); ++i) {
            const QByteArray term = terms.at(i).toUtf8();
            sqlite3_bind_text(statement, int(i + 1), term.constData(), int(term.size()), SQLITE_TRANSIENT);
        }
        int rows = -1;
        if (sqlite3_step(statement) == SQLITE_ROW)
            rows = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        return rows;
    }

private:
    static QByteArray phrase(const QString& term)
    {
        QByteArray t = term.toUtf8();
        t.replace('"', "\"\"");
        return '"' + t + '"';
    }

    // caption : (a AND b) OR title : (a AND b) OR body : (a AND b); a OR b for a query of bars.
    static QByteArray indexQuery(int mode, const QStringList& terms)
    {
        QByteArrayList phrases;
        for (const QString& t : terms)
            phrases.append(phrase(t));
        QByteArray expression;
        if (mode == search::AnyTerm) {
            expression = phrases.join(" OR ");
        } else {
            const QByteArray all = '(' + phrases.join(" AND ") + ')';
            expression = "caption : " + all + " OR title : " + all + " OR body : " + all;
        }
        expression.replace('\'', "''");
        return "SELECT count(*) FROM notes WHERE notes MATCH '" + expression + "'";
    }

    static QByteArray scanQuery(int mode, const QStringList& terms)
    {
        QByteArrayList columns;
        for (const char* column : {"caption", "title", "body"}) {
            QByteArrayList tests;
            for (qsizetype i = 0; i < terms.size(); ++i)
                tests.append("instr(" + QByteArray(column) + ", ?" + QByteArray::number(i + 1) + ")");
            columns.append('(' + tests.join(mode == search::AnyTerm ? " OR " : " AND ") + ')');
        }
        return "SELECT count(*) FROM notes WHERE " + columns.join(" OR ");
    }

    void open(const QString& path)
    {
        if (sqlite3_open(QFile::encodeName(path).constData(), &m_db) != SQLITE_OK)
            throw std::runtime_error("peer: cannot open its database");
    }

    void exec(const char* sql) { check(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), sql); }

    void check(int rc, const char* what)
    {
        if (rc != SQLITE_OK)
            throw std::runtime_error(std::string("peer: ") + what + ": " + sqlite3_errmsg(m_db));
    }

    void build(const QString& path, const QString& folder, const QString& catalogue)
    {
        open(path);
        exec("PRAGMA journal_mode = OFF");
        exec("PRAGMA synchronous = OFF");
        exec("CREATE VIRTUAL TABLE notes USING fts5(caption, title, body, tokenize = 'trigram')");
        exec("BEGIN");
        sqlite3_stmt* insert = nullptr;
        check(sqlite3_prepare_v2(m_db, "INSERT INTO notes VALUES (?, ?, ?)", -1, &insert, nullptr), "prepare");
        const auto parsed = search::ParsedCatalogue::load(catalogue);
        for (const search::ParsedLibrary& library : parsed->libraries) {
            const search::TextArchive archive =
                search::TextArchive::load(search::TextArchive::path(folder, library.id)).archive;
            QHash<QString, QByteArray> textOf;
            QString badField;
            for (const QString& line : archive.indexLines)
                if (const auto span = search::FoldedArchive::spanOf(line, archive.bundle.size(), badField))
                    textOf[search::TextIndexLine::noteId(line).toString()] +=
                        archive.bundle.mid(span->from, span->length);
            const QByteArray caption = library.caption.toUtf8();
            for (const search::ParsedNote& note : library.notes) {
                const QByteArray title = note.line.title.toUtf8();
                const QByteArray body = textOf.value(note.line.noteId);
                sqlite3_bind_text(insert, 1, caption.constData(), int(caption.size()), SQLITE_STATIC);
                sqlite3_bind_text(insert, 2, title.constData(), int(title.size()), SQLITE_STATIC);
                sqlite3_bind_text(insert, 3, body.constData(), int(body.size()), SQLITE_STATIC);
                if (sqlite3_step(insert) != SQLITE_DONE)
                    check(SQLITE_ERROR, "insert");
                sqlite3_reset(insert);
            }
        }
        sqlite3_finalize(insert);
        exec("COMMIT");
        exec("INSERT INTO notes(notes) VALUES ('optimize')");
        sqlite3_close(m_db);
        m_db = nullptr;
    }

    sqlite3* m_db = nullptr;
    double m_buildSeconds = 0;
    qint64 m_fileBytes = 0;
};

} // namespace bench
