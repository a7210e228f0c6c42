/*
 * Wraps SQLite, with its codec, in Connection, Transaction, Field and Query. A Connection opens,
 * creates or reads a keyed file and checks it by reading its page count. A Transaction begins when
 * built and rolls back in its destructor unless commit succeeded. A Query gathers SQL lines and
 * named parameters; open() runs the statement once and copies every row into one byte buffer of
 * tagged cells, which value() decodes on demand. When a result column is a table's primary key,
 * the Query can also delete, update and append rows of that table and read each changed row back
 * into its buffer.
 */
#include "db.h"

#include "errors.h"
#include "rtl.h"

// Defined before the include so that sqlite3.h declares sqlite3_key, which connect calls.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <QFileInfo>
#include <cmath>
#include <cstring>

namespace {

// Every date bound as text takes this form, and storedText reads back only texts of exactly this
// length and layout; a date in any other form stays a string.
const QString kStoredDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Matches parts of the upper-cased declaration: "BIGINT" gives Integer, "DOUBLE PRECISION" Float,
// "DATETIME" DateTime, anything else or no declaration String. INT is tested first, so "POINT"
// counts as Integer.
FieldType declaredType(const char* declared)
{
    const QByteArray type = QByteArray(declared ? declared : "").toUpper();
    if (type.contains("INT"))
        return FieldType::Integer;
    if (type.contains("REAL") || type.contains("DOUB") || type.contains("FLOA") || type.contains("NUMERIC"))
        return FieldType::Float;
    if (type.contains("DATE") || type.contains("TIME"))
        return FieldType::DateTime;
    return FieldType::String;
}

// Used only for a column with no declared type, once a non-null value shows up; text and blobs
// both count as String.
FieldType valueType(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: return FieldType::Integer;
    case SQLITE_FLOAT: return FieldType::Float;
    default: return FieldType::String;
    }
}

// A text cell of a date column as the date and time it holds: a wall clock reading, like the
// program's own date values, so no time zone can shift it. Other texts stay texts.
QVariant storedText(QString text, FieldType type)
{
    // Only a DateTime column whose text is exactly 19 characters is tried; anything else comes
    // back as the text itself.
    if (type != FieldType::DateTime || text.size() != kStoredDateFormat.size())
        return text;
    // "yyyy-MM-dd HH:mm:ss", read digit by digit: long lists read many dates.
    auto number = [&text](int from, int digits) {
        int value = 0;
        for (int at = from; at < from + digits; ++at) {
            const char16_t c = text[at].unicode();
            // Any non-digit gives -1, which makes the QDate or QTime invalid, so the text comes
            // back unchanged.
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    const bool separated = text[4] == u'-' && text[7] == u'-' && text[10] == u' ' && text[13] == u':' && text[16] == u':';
    // Characters 0-3 give the year, 5-6 the month and 8-9 the day; 11-12, 14-15 and 17-18 give the
    // time. The separators at 4, 7, 10, 13 and 16 are checked apart.
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    if (separated && date.isValid() && time.isValid())
        return QDateTime(date, time, Qt::UTC);
    return text;
}

// How a cell is kept in a query's row buffer: a tag byte, then 8 bytes of an integer or double,
// or a 4-byte length and the UTF-8 bytes of a text.
enum CellTag : char { NullCell, IntegerCell, FloatCell, TextCell };

// Appends a tag and its payload. An integer or double takes 1+8 = 9 bytes, and the text "abc"
// 1+4+3 = 8 bytes. The length is asked for after sqlite3_column_text, so it counts UTF-8 bytes;
// blobs go in as text cells too.
void appendCell(QByteArray& cells, sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL: cells.append(char(NullCell)); break;
    case SQLITE_INTEGER: {
        const qint64 value = sqlite3_column_int64(statement, column);
        // The bytes are copied in the machine's own order, and readCell copies them back with
        // memcpy, so the buffer needs no alignment.
        cells.append(char(IntegerCell)).append(reinterpret_cast<const char*>(&value), sizeof value);
        break;
    }
    case SQLITE_FLOAT: {
        const double value = sqlite3_column_double(statement, column);
        cells.append(char(FloatCell)).append(reinterpret_cast<const char*>(&value), sizeof value);
        break;
    }
    default: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        const qint32 length = sqlite3_column_bytes(statement, column);
        cells.append(char(TextCell)).append(reinterpret_cast<const char*>(&length), sizeof length).append(text, length);
        break;
    }
    }
}

// The length of the cell that starts at the pointer, tag included.
qsizetype cellLength(const char* cell)
{
    // A null is 1 byte and a text 5 plus its byte length; the default of 9 holds for the integer
    // and float tags.
    switch (*cell) {
    case NullCell: return 1;
    case TextCell: {
        qint32 length;
        std::memcpy(&length, cell + 1, sizeof length);
        return 1 + qsizetype(sizeof length) + length;
    }
    default: return 9;
    }
}

QVariant readCell(const char* cell, FieldType type)
{
    switch (*cell) {
    case NullCell: return {};
    case IntegerCell: {
        qint64 value;
        std::memcpy(&value, cell + 1, sizeof value);
        // Integers come back as qlonglong, the type that Field's LongLong cases expect.
        return QVariant::fromValue<qlonglong>(value);
    }
    case FloatCell: {
        double value;
        std::memcpy(&value, cell + 1, sizeof value);
        return value;
    }
    default: {
        qint32 length;
        std::memcpy(&length, cell + 1, sizeof length);
        return storedText(QString::fromUtf8(cell + 1 + sizeof length, length), type);
    }
    }
}

// A name of the database's own (a table, a column) as an identifier of a statement.
QString quotedName(const char* name)
{
    // Doubles any quote inside the name before wrapping it, so a table named a"b becomes "a""b".
    return QLatin1Char('"') + QString::fromUtf8(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

bool isWordCharacter(QChar c)
{
    // ASCII letters, digits and underscore only; any other character ends a parameter name.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// True when a line of the statement names the parameter: ":name" not followed by more of a longer
// name. A plain search, as a statement of a hundred parameters sets each of them.
bool usesParameter(const QStringList& lines, const QString& name)
{
    const QString marker = QLatin1Char(':') + name;
    for (const QString& line : lines) {
        // For the name id, ":id," matches, but in ":ids" the s continues the word, so the search
        // moves one character on and keeps looking.
        for (qsizetype at = line.indexOf(marker); at >= 0; at = line.indexOf(marker, at + 1)) {
            const qsizetype end = at + marker.size();
            if (end == line.size() || !isWordCharacter(line[end]))
                return true;
        }
    }
    return false;
}

// Binds one value to a statement's parameter: null, an integer, a double or a text.
int bindValue(sqlite3_stmt* statement, int parameter, const QVariant& value)
{
    // An empty QVariant binds null and bool binds 0 or 1. Any type not listed binds as its
    // toString text.
    switch (value.typeId()) {
    case QMetaType::UnknownType: return sqlite3_bind_null(statement, parameter);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool: return sqlite3_bind_int64(statement, parameter, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return sqlite3_bind_double(statement, parameter, value.toDouble());
    default: {
        const QByteArray text = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, as the QByteArray is gone at the end of
        // this block.
        return sqlite3_bind_text(statement, parameter, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

// Reads the number of pages of the database. That reads its first page with the key, so a wrong
// key or a file of other bytes fails here.
int readPageCount(sqlite3* db, int& pages)
{
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "pragma page_count", -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            pages = sqlite3_column_int(statement, 0);
            rc = SQLITE_OK;
        }
    }
    // Reached on every path; after a failed prepare the statement is null, which finalize accepts.
    sqlite3_finalize(statement);
    return rc;
}

// Closes a connection that could not be opened as a database and raises the reason.
[[noreturn]] void refuse(sqlite3* db, const QString& reason)
{
    // sqlite3_open_v2 can hand back a connection even when it fails, so it is closed before the
    // error is raised.
    sqlite3_close(db);
    throw EDatabaseError(reason);
}

}

// ---------------------------------------------------------------------------------------------- Connection

Connection::~Connection() { close(); }

void Connection::open(const QString& fileName, const QString& key)
{
    connect(fileName, key, Access::Existing);
}

void Connection::openForReading(const QString& fileName, const QString& key)
{
    connect(fileName, key, Access::ReadOnly);
}

void Connection::create(const QString& fileName, const QString& key)
{
    // Refusing an existing file keeps create from keying or changing a database that is already
    // there.
    if (QFileInfo::exists(fileName))
        throw EDatabaseError(QStringLiteral("The database file %1 exists already").arg(fileName));
    connect(fileName, key, Access::New);
}

void Connection::connect(const QString& fileName, const QString& key, Access access)
{
    // Closing first means a failed open leaves this Connection closed, not still on the old file.
    close();
    sqlite3* db = nullptr;
    const bool makeNew = access == Access::New;
    const int flags = access == Access::ReadOnly ? SQLITE_OPEN_READONLY
                                                 : SQLITE_OPEN_READWRITE | (makeNew ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(fileName.toUtf8().constData(), &db, flags, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray keyBytes = key.toUtf8();
        // The key is set before any read, so a wrong key or a file of other bytes shows up in
        // readPageCount below.
        rc = sqlite3_key(db, keyBytes.constData(), int(keyBytes.size()));
    }
    int pages = 0;
    if (rc == SQLITE_OK) {
        // Set before the first read, so a database locked by another connection is waited on for
        // m_busyTimeout milliseconds rather than refused at once.
        sqlite3_busy_timeout(db, m_busyTimeout);
        rc = readPageCount(db, pages);
    }
    // db can be null when SQLite could not even allocate a connection; the message then comes from
    // the code alone.
    if (rc != SQLITE_OK)
        refuse(db, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    // SQLite reads an empty file as a database without pages; only a new file may be one.
    if (pages == 0 && !makeNew)
        refuse(db, QString::fromUtf8(sqlite3_errstr(SQLITE_NOTADB)));
    // Kept only once every check has passed.
    m_db = db;
    m_fileName = fileName;
}

void Connection::close()
{
    // sqlite3_close_v2 finishes closing once any statement still open is finalized, so a close
    // here never fails on a busy connection.
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void Connection::setBusyTimeout(int milliseconds)
{
    // Kept while closed as well, so the next connect applies it.
    m_busyTimeout = milliseconds;
    if (m_db)
        sqlite3_busy_timeout(m_db, m_busyTimeout);
}

// SQLite leaves autocommit mode while a transaction is open; a closed connection counts as outside
// one.
bool Connection::inTransaction() const { return m_db && !sqlite3_get_autocommit(m_db); }

void Connection::rollback() noexcept
{
    // SQLite ends a transaction itself after some errors; then there is nothing left to undo.
    if (inTransaction())
        sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
}

sqlite3* Connection::handle() const
{
    // Every call into SQLite goes through here, so a closed connection raises an error rather than
    // passing null on.
    if (!m_db)
        throw EDatabaseError(QStringLiteral("Connection is not open"));
    return m_db;
}

void Connection::execute(const char* sql)
{
    // sqlite3_exec runs each statement of the text in turn; the first error stops it and its
    // message is raised.
    if (sqlite3_exec(handle(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)));
}

QString Connection::quickCheck() const
{
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(handle(), "pragma quick_check", -1, &statement, nullptr);
    QString found;
    // Only the first result row is read.
    if (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW)
        found = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    // A failed prepare or step raises the connection's message; a step that ends without a row is
    // refused too.
    if (rc != SQLITE_ROW)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    // An empty result means nothing was found.
    if (found == QLatin1String("ok"))
        return {};
    // The first finding without the heading that names the database ("*** in database main ***").
    const QStringList lines = found.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const auto finding = std::find_if(lines.begin(), lines.end(), [](const QString& line) { return !line.startsWith(QLatin1String("***")); });
    // Where every line is a heading, the whole text is returned.
    return finding == lines.end() ? found : *finding;
}

// ---------------------------------------------------------------------------------------------- Transaction

Transaction::Transaction(Connection& connection) : m_connection(connection)
{
    // A failed begin throws from the constructor, so no destructor runs and nothing is rolled
    // back.
    m_connection.execute("begin transaction");
}

Transaction::~Transaction()
{
    // rollback itself checks that a transaction is still open.
    if (!m_committed)
        m_connection.rollback();
}

void Transaction::commit()
{
    // A commit that fails (another connection still reading, say) leaves the change open; the
    // destructor then rolls it back.
    m_connection.execute("commit");
    // Set only once commit returned, so a failed commit is still rolled back.
    m_committed = true;
}

// ---------------------------------------------------------------------------------------------- Field

Field::Field(QString name, FieldType type, QVariant value)
    : m_name(std::move(name)), m_type(type), m_value(std::move(value))
{
}

QString Field::asString() const
{
    if (m_value.isNull())
        return {};
    // Integers give their decimal text, doubles and dates the rtl conversions' text, and anything
    // else QVariant's own text.
    switch (m_value.typeId()) {
    case QMetaType::LongLong: return QString::number(m_value.toLongLong());
    case QMetaType::Double: return rtl::FloatToStr(m_value.toDouble());
    case QMetaType::QDateTime: return rtl::DateTimeToStr(m_value.toDateTime());
    default: return m_value.toString();
    }
}

int Field::asInteger() const
{
    if (m_value.isNull())
        return 0;
    switch (m_value.typeId()) {
    case QMetaType::LongLong: return int(m_value.toLongLong());
    // Rounded to nearest with halves away from zero: 2.5 gives 3, -2.5 gives -3.
    case QMetaType::Double: return int(std::lround(m_value.toDouble()));
    default: return rtl::StrToInt(asString());
    }
}

long double Field::asFloat() const
{
    if (m_value.isNull())
        return 0;
    switch (m_value.typeId()) {
    case QMetaType::LongLong: return m_value.toLongLong();
    case QMetaType::Double: return m_value.toDouble();
    default: return rtl::StrToFloat(asString());
    }
}

QDateTime Field::asDateTime() const
{
    if (m_value.isNull())
        return {};
    // A date already decoded by storedText is returned as is; any other value goes through its
    // text.
    if (m_value.typeId() == QMetaType::QDateTime)
        return m_value.toDateTime();
    return rtl::StrToDateTime(asString());
}

// ---------------------------------------------------------------------------------------------- Query

struct Query::Statement
{
    // Owns one prepared statement and finalizes it when it leaves scope, so a throw from fail()
    // amid compile, open or run still releases it.
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

Query::Query(Connection& connection, const QString& name) : m_connection(connection)
{
    // The object name heads this query's error messages.
    setObjectName(name);
}

void Query::close()
{
    // closed() is emitted only when the query had been open, so repeated closes stay silent.
    const bool wasActive = m_active;
    m_active = false;
    m_names.clear();
    m_types.clear();
    m_cells.clear();
    m_rowStarts.clear();
    // The cached cell starts belong to the dropped buffer.
    m_placedRow = -1;
    m_table.clear();
    m_keyColumn = -1;
    m_columns.clear();
    m_row = 0;
    m_eof = true;
    if (wasActive)
        emit closed();
}

void Query::clearSql()
{
    m_sql.clear();
    m_params.clear();
}

void Query::addSql(const QString& line) { m_sql.append(line); }

void Query::setSql(const QString& line)
{
    // Drops the open result, the old text and every parameter set for it.
    close();
    clearSql();
    addSql(line);
}

void Query::setParam(const QString& name, const QVariant& value)
{
    // The name is looked up in the SQL set so far, so setParam must follow the line that uses it;
    // an unknown name raises EDatabaseError.
    if (!usesParameter(m_sql, name))
        throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
    // Dates are kept as text in kStoredDateFormat; a QDate becomes midnight, so it compares as
    // text with stored date-times.
    if (value.typeId() == QMetaType::QDateTime)
        m_params[name] = value.toDateTime().toString(kStoredDateFormat);
    else if (value.typeId() == QMetaType::QDate)
        m_params[name] = QDateTime(value.toDate(), QTime(0, 0), Qt::UTC).toString(kStoredDateFormat);
    else
        m_params[name] = value;
}

void Query::fail() const
{
    throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(m_connection.handle())));
}

void Query::compile(Statement& statement, const QString& sql, const QVariantList& values) const
{
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_connection.handle(), text.constData(), int(text.size()), &statement.handle, nullptr)
        != SQLITE_OK)
        fail();
    // Values bind by position, the first to parameter 1, since SQLite numbers parameters from 1.
    for (int i = 0; i < values.size(); ++i)
        if (bindValue(statement.handle, i + 1, values[i]) != SQLITE_OK)
            fail();
}

void Query::prepare(Statement& statement) const
{
    // Compiled without values; bindAll then binds by name.
    compile(statement, sqlText());
    bindAll(statement);
}

void Query::bindAll(Statement& statement) const
{
    sqlite3_stmt* handle = statement.handle;
    for (int i = 1; i <= sqlite3_bind_parameter_count(handle); ++i) {
        // SQLite gives the name with its prefix, and mid(1) drops it to match the m_params keys. A
        // name that was never set binds null, as value() then gives an empty QVariant.
        const QString name = QString::fromUtf8(sqlite3_bind_parameter_name(handle, i)).mid(1);
        if (bindValue(handle, i, m_params.value(name)) != SQLITE_OK)
            fail();
    }
}

void Query::run(const QString& sql, const QVariantList& values)
{
    Statement statement;
    compile(statement, sql, values);
    // The insert, update and delete built here finish at their first step with SQLITE_DONE; any
    // other result raises the connection's message.
    if (sqlite3_step(statement.handle) != SQLITE_DONE)
        fail();
}

void Query::open()
{
    close();
    Statement statement;
    prepare(statement);

    const int columns = sqlite3_column_count(statement.handle);
    QVector<bool> typeFromValues(columns);
    for (int c = 0; c < columns; ++c) {
        m_names.append(QString::fromUtf8(sqlite3_column_name(statement.handle, c)));
        const char* declared = sqlite3_column_decltype(statement.handle, c);
        // A column with a declared type keeps it. An expression column takes its type from its
        // first non-null value, so count(*) becomes Integer at the first row.
        typeFromValues[c] = declared == nullptr;
        m_types.append(declaredType(declared));
    }
    findKeyTable(statement.handle);
    int rc;
    // Every row is copied now, with m_rowStarts noting where each begins, so the statement can be
    // finalized on return and rows read in any order.
    while ((rc = sqlite3_step(statement.handle)) == SQLITE_ROW) {
        m_rowStarts.append(m_cells.size());
        for (int c = 0; c < columns; ++c) {
            if (typeFromValues[c] && sqlite3_column_type(statement.handle, c) != SQLITE_NULL) {
                m_types[c] = valueType(statement.handle, c);
                typeFromValues[c] = false;
            }
            appendCell(m_cells, statement.handle, c);
        }
    }
    if (rc != SQLITE_DONE) {
        const QString reason = QString::fromUtf8(sqlite3_errmsg(m_connection.handle()));
        // A step error drops the rows read so far before raising, so the query is left closed.
        close();
        throw EDatabaseError(reason);
    }
    m_active = true;
    m_row = 0;
    // An empty result is at eof at once.
    m_eof = m_rowStarts.isEmpty();
    emit opened();
    emit currentRowChanged(recNo());
}

void Query::findKeyTable(sqlite3_stmt* statement)
{
    const int columns = sqlite3_column_count(statement);
    // The first column that is a primary key of its table picks the table that changes go to.
    // Expression columns have no table or origin name and are skipped.
    for (int c = 0; c < columns && m_keyColumn < 0; ++c) {
        const char* table = sqlite3_column_table_name(statement, c);
        const char* column = sqlite3_column_origin_name(statement, c);
        int primaryKey = 0;
        if (table && column
            && sqlite3_table_column_metadata(m_connection.handle(), sqlite3_column_database_name(statement, c), table,
                                             column, nullptr, nullptr, nullptr, &primaryKey, nullptr)
                   == SQLITE_OK
            && primaryKey) {
            m_table = quotedName(table);
            m_keyColumn = c;
        }
    }
    for (int c = 0; c < columns; ++c) {
        const char* table = sqlite3_column_table_name(statement, c);
        const char* column = sqlite3_column_origin_name(statement, c);
        // Only columns of that same table get a name; an empty entry marks a field that cannot be
        // changed.
        m_columns.append(m_keyColumn >= 0 && table && column && quotedName(table) == m_table ? quotedName(column) : QString());
    }
}

void Query::deleteCurrentRow()
{
    if (!m_active || m_rowStarts.isEmpty())
        return;
    if (m_keyColumn < 0)
        throw EDatabaseError(QStringLiteral("%1: the rows of this list cannot be deleted").arg(objectName()));
    // The table row is deleted by its key value, then only dropped from m_rowStarts; its cells
    // stay in m_cells until close.
    run(QStringLiteral("delete from %1 where %2 = ?").arg(m_table, keyName()), {value(m_row, m_keyColumn)});
    const int removed = m_row;
    emit rowAboutToBeRemoved(removed);
    m_rowStarts.remove(removed);
    m_placedRow = -1;
    // The index stays, now on the next row, or moves to the new last row. Deleting index 4 of five
    // rows gives min(4, 3) = 3.
    m_row = qMin(removed, recordCount() - 1);
    if (m_row < 0)
        m_row = 0;
    m_eof = m_rowStarts.isEmpty();
    emit rowRemoved(removed);
    emit currentRowChanged(recNo());
}

QStringList Query::tableColumns(const QHash<QString, QVariant>& values) const
{
    if (!m_active || m_keyColumn < 0)
        throw EDatabaseError(QStringLiteral("%1: the rows of this list cannot be changed").arg(objectName()));
    QStringList columns;
    // Follows the hash's own order; updateRow and appendRow bind the values in that same order, so
    // columns and values line up.
    for (auto value = values.cbegin(); value != values.cend(); ++value) {
        const int field = fieldIndex(value.key());
        if (field < 0 || m_columns[field].isEmpty())
            throw EDatabaseError(QStringLiteral("%1: Field '%2' cannot be changed").arg(objectName(), value.key()));
        columns << m_columns[field];
    }
    return columns;
}

qsizetype Query::readBack(const QString& keyExpression, const QVariant& key, const char* keptRow)
{
    QStringList read;
    for (const QString& column : m_columns)
        if (!column.isEmpty())
            read << column;
    Statement statement;
    // Reads the row's table columns again by its key and appends a fresh copy at the end of
    // m_cells, returning where it starts.
    compile(statement, QStringLiteral("select %1 from %2 where %3 = ?").arg(read.join(QLatin1Char(',')), m_table, keyExpression), {key});
    // A key that finds no row ends in SQLITE_DONE and raises the connection's message.
    if (sqlite3_step(statement.handle) != SQLITE_ROW)
        fail();
    const qsizetype start = m_cells.size();
    int readColumn = 0;
    const char* kept = keptRow;
    for (int c = 0; c < fieldCount(); ++c) {
        // A field without a table column takes the kept row's cell on an update, or null on an
        // append.
        if (!m_columns[c].isEmpty())
            appendCell(m_cells, statement.handle, readColumn++);
        else if (kept)
            m_cells.append(kept, cellLength(kept));
        else
            m_cells.append(char(NullCell));
        // The kept pointer moves on for every field, used or not, so it stays on the same column.
        if (kept)
            kept += cellLength(kept);
    }
    return start;
}

void Query::updateRow(int row, const QHash<QString, QVariant>& values)
{
    const QStringList columns = tableColumns(values);
    // tableColumns runs first, so a closed or uneditable query raises even for a row out of range;
    // an empty hash changes nothing.
    if (row < 0 || row >= recordCount() || values.isEmpty())
        return;
    QStringList assignments;
    for (const QString& column : columns)
        assignments << column + QStringLiteral(" = ?");
    // The key is read before the update, in case the update changes the key itself.
    const QVariant key = value(row, m_keyColumn);
    run(QStringLiteral("update %1 set %2 where %3 = ?").arg(m_table, assignments.join(QLatin1Char(',')), keyName()),
        QVariantList(values.cbegin(), values.cend()) << key);
    // The row buffer may move while it grows: the kept row is copied first.
    const char* start = m_cells.constData() + m_rowStarts[row];
    const char* end = start;
    for (int c = 0; c < fieldCount(); ++c)
        end += cellLength(end);
    const QByteArray kept(start, end - start);
    // The row now points at its re-read copy, and the cached cell starts are dropped as they
    // belonged to the old copy.
    m_rowStarts[row] = readBack(keyName(), key, kept.constData());
    m_placedRow = -1;
    emit rowChanged(row);
}

void Query::appendRow(const QHash<QString, QVariant>& values)
{
    const QStringList columns = tableColumns(values);
    if (values.isEmpty()) {
        // With no values, every column takes its default.
        run(QStringLiteral("insert into %1 default values").arg(m_table), {});
    } else {
        const QStringList marks(columns.size(), QStringLiteral("?"));
        run(QStringLiteral("insert into %1 (%2) values (%3)").arg(m_table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            QVariantList(values.cbegin(), values.cend()));
    }
    // The new row is found by the rowid of this connection's latest insert.
    const qsizetype start =
        readBack(QStringLiteral("rowid"), QVariant::fromValue<qlonglong>(sqlite3_last_insert_rowid(m_connection.handle())), nullptr);
    // The new row goes at the end of the list, whatever order the query's SQL asked for.
    const int row = recordCount();
    emit rowAboutToBeAppended(row);
    m_rowStarts.append(start);
    emit rowAppended(row);
    // Only for a query that was empty: the new row becomes current and eof clears; otherwise the
    // current row stays where it was.
    if (row == 0) {
        m_eof = false;
        emit currentRowChanged(recNo());
    }
}

int Query::execSql()
{
    // Drops any open result. Any rows the statement yields are stepped past unkept, and the count
    // returned is sqlite3_changes for this connection.
    close();
    Statement statement;
    prepare(statement);
    int rc;
    while ((rc = sqlite3_step(statement.handle)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail();
    return sqlite3_changes(m_connection.handle());
}

void Query::first()
{
    m_row = 0;
    m_eof = m_rowStarts.isEmpty();
    emit currentRowChanged(recNo());
}

void Query::next()
{
    // At the last row, next leaves m_row there and only sets eof, which ends a while (!eof) walk.
    if (m_row + 1 < recordCount()) {
        ++m_row;
        emit currentRowChanged(m_row);
    } else {
        m_eof = true;
    }
}

void Query::setRecNo(int row)
{
    // Out-of-range rows and the current row are ignored; a move clears eof.
    if (row < 0 || row >= recordCount() || row == m_row)
        return;
    m_row = row;
    m_eof = false;
    emit currentRowChanged(m_row);
}

QVariant Query::value(int row, int column) const
{
    // Where each cell of the row starts, found once for the row last read: rows are read cell
    // after cell, by grids and walks alike.
    if (row != m_placedRow) {
        // Walks cell lengths from the row's start: for an integer, a null and "ab", the starts are
        // +0, +9 and +10.
        m_cellStarts.resize(fieldCount());
        qsizetype at = m_rowStarts[row];
        for (int c = 0; c < fieldCount(); ++c) {
            m_cellStarts[c] = at;
            at += cellLength(m_cells.constData() + at);
        }
        m_placedRow = row;
    }
    return readCell(m_cells.constData() + m_cellStarts[column], m_types[column]);
}

int Query::fieldIndex(const QString& name) const
{
    // Compared without case; of two fields of the same name the first wins.
    for (int c = 0; c < m_names.size(); ++c)
        if (m_names[c].compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

Field Query::field(int row, int column) const
{
    return Field(m_names[column], m_types[column], value(row, column));
}

Field Query::fieldByName(const QString& name) const
{
    const int column = fieldIndex(name);
    if (column < 0)
        throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), name));
    if (m_rowStarts.isEmpty())
        return Field(m_names[column], m_types[column], QVariant());
    return field(m_row, column);
}
