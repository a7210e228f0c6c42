#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>

struct sqlite3;
struct sqlite3_stmt;

// The database file: a SQLCipher database opened with its key. Statements run through Query.
class Connection
{
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens an existing database file (never creates one) and checks the key.
    // Raises EDatabaseError when the file is missing, locked, holds no database (an empty file
    // included) or the key is wrong; the file is then left as it was.
    void open(const QString& fileName, const QString& key);
    // Opens an existing database file as open() does, for reading only.
    void openForReading(const QString& fileName, const QString& key);
    // Makes a new, empty database file with the key; an existing file raises EDatabaseError.
    void create(const QString& fileName, const QString& key);
    void close();
    bool connected() const { return m_db != nullptr; }
    const QString& fileName() const { return m_fileName; }

    // How long a statement waits for another connection's lock before it fails with "database is
    // locked": two seconds unless set. Holds for the open file and for those opened later.
    void setBusyTimeout(int milliseconds);

    // Runs the steps of one change together: all of them stay, or none when one fails.
    template <class Steps>
    void transaction(Steps&& steps);
    // True while a change has begun and is neither committed nor rolled back.
    bool inTransaction() const;

    sqlite3* handle() const;

    // Runs statements that take no parameters, such as a schema.
    void execute(const char* sql);

    // SQLite's quick check of every page of the open database: empty when it finds nothing wrong,
    // else the first thing it found ("Page 12: btreeInitPage() returns error code 11"). A database
    // that cannot be read at all raises EDatabaseError.
    QString quickCheck() const;

private:
    friend class Transaction;

    enum class Access { Existing, ReadOnly, New };
    void connect(const QString& fileName, const QString& key, Access access);
    // Undoes the change under way, if any; never fails.
    void rollback() noexcept;

    sqlite3* m_db = nullptr;
    QString m_fileName;
    int m_busyTimeout = 2000;
};

// One change of the database: begun by the constructor, kept by commit(). Ended in any other way
// (a failed statement, a failed commit, an error of the caller) it is rolled back, so that the
// connection is ready for the next change.
class Transaction
{
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Connection& m_connection;
    bool m_committed = false;
};

template <class Steps>
void Connection::transaction(Steps&& steps)
{
    Transaction change(*this);
    steps();
    change.commit();
}

// How a column's values are typed, from its declared type (or its values for an expression).
enum class FieldType { String, Integer, Float, DateTime };

// One column of the current row.
class Field
{
public:
    Field(QString name, FieldType type, QVariant value);

    const QString& name() const { return m_name; }
    FieldType type() const { return m_type; }
    bool isNull() const { return m_value.isNull(); }
    const QVariant& value() const { return m_value; }

    // Null gives "", numbers their general form, dates the date text (with the time when not midnight).
    QString asString() const;
    // Null gives 0; a text converts or raises EConvertError.
    int asInteger() const;
    long double asFloat() const;
    QDateTime asDateTime() const;

private:
    QString m_name;
    FieldType m_type;
    QVariant m_value;
};

// A named query: statement lines, parameters by ":name", then open (a select, whose rows are kept)
// or execSql (insert, delete, update). The rows are walked with first/next/eof or addressed by number.
class Query : public QObject
{
    Q_OBJECT

public:
    Query(Connection& connection, const QString& name);

    void close();
    void clearSql();
    void addSql(const QString& line);
    // Closes the query and gives it a new statement of one line, without parameter values.
    void setSql(const QString& line);
    QString sqlText() const { return m_sql.join(QLatin1Char('\n')); }

    // Sets a parameter of the statement: a text, an integer, a double or a date and time (stored in
    // the canonical form "yyyy-MM-dd HH:mm:ss"). A name that the statement lacks raises EDatabaseError.
    void setParam(const QString& name, const QVariant& value);

    void open();
    int execSql();

    bool active() const { return m_active; }
    int recordCount() const { return int(m_rowStarts.size()); }
    // Open and holding at least one row.
    bool hasRows() const { return m_active && recordCount() > 0; }
    bool eof() const { return m_eof; }
    void first();
    void next();
    // The current row, 0 for the first; -1 when there is none.
    int recNo() const { return m_active && !m_rowStarts.isEmpty() ? m_row : -1; }
    void setRecNo(int row);

    int fieldCount() const { return int(m_names.size()); }
    const QStringList& fieldNames() const { return m_names; }
    FieldType fieldType(int column) const { return m_types[column]; }
    QVariant value(int row, int column) const;
    Field field(int row, int column) const;
    // The column of the current row; a name that the result lacks raises EDatabaseError.
    Field fieldByName(const QString& name) const;
    int fieldIndex(const QString& name) const;

    // Deletes the current row from the table that the list reads, by that table's key, and takes it
    // out of the list; the next row, or the last, becomes current. Nothing happens on an empty or
    // closed list. A list without the key of one table raises EDatabaseError.
    void deleteCurrentRow();
    // Writes values, each under the name of a field of the list, into the table that the list reads,
    // in the row of the list's row by its key, and keeps the row as the table then holds it.
    // Raises EDatabaseError, the list unchanged, for a list without the key of one table or a field
    // that is not a column of that table.
    void updateRow(int row, const QHash<QString, QVariant>& values);
    // Adds a row with the values (named as in updateRow) to the table that the list reads and puts
    // it at the end of the list as the table then holds it, its key and defaults included. The
    // current row stays where it was.
    void appendRow(const QHash<QString, QVariant>& values);

signals:
    void opened();
    void closed();
    void currentRowChanged(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void rowAboutToBeAppended(int row);
    void rowAppended(int row);

private:
    struct Statement;
    // Compiles the SQL and binds the values to its "?" in order.
    void compile(Statement& statement, const QString& sql, const QVariantList& values = {}) const;
    // Compiles the statement text and binds every parameter.
    void prepare(Statement& statement) const;
    void bindAll(Statement& statement) const;
    // Runs a statement of the list's own, its values bound to its "?" in order.
    void run(const QString& sql, const QVariantList& values);
    // Remembers the table and the key column through which the rows can be changed and deleted, if
    // any, and which of the list's fields are columns of that table.
    void findKeyTable(sqlite3_stmt* statement);
    // The table's columns that the values name, in the order of the values' keys.
    QStringList tableColumns(const QHash<QString, QVariant>& values) const;
    // Reads the row of the table whose key expression has the value and appends it to the row
    // buffer: the table's columns as the table holds them, the other fields copied from a kept row
    // (null without one). Returns where the row starts in the buffer.
    qsizetype readBack(const QString& keyExpression, const QVariant& key, const char* keptRow);
    [[noreturn]] void fail() const;

    Connection& m_connection;
    QStringList m_sql;
    QHash<QString, QVariant> m_params;
    QStringList m_names;
    QVector<FieldType> m_types;
    // The rows as the database gave them, kept compact so that long lists open fast: one buffer of
    // cells and where each row starts in it. Values are converted when they are read.
    QByteArray m_cells;
    QVector<qsizetype> m_rowStarts;
    mutable int m_placedRow = -1;
    mutable QVector<qsizetype> m_cellStarts;
    QString m_table;
    int m_keyColumn = -1;
    QStringList m_columns; // per field of the list: its column of the key's table, quoted, or empty
    const QString& keyName() const { return m_columns[m_keyColumn]; }
    int m_row = 0;
    bool m_eof = true;
    bool m_active = false;
};
