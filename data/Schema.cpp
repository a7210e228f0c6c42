#include "Schema.h"

#include "Passwords.h"
#include "db.h"
#include "errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

// Texts compare without regard to case and take the empty text; dates are stored as
// "yyyy-MM-dd HH:mm:ss" so that they compare as texts; numbers are doubles.
QString text(const QString& column)
{
    return column + QStringLiteral(" TEXT COLLATE NOCASE NOT NULL DEFAULT ''");
}

QStringList numbered(const QString& stem, int from, int to, const QString& suffix = QString())
{
    QStringList names;
    for (int i = from; i <= to; ++i)
        names << stem + QString::number(i) + suffix;
    return names;
}

QString columns(const QStringList& names, const QString& type)
{
    QStringList defined;
    for (const QString& name : names)
        defined << (type == QLatin1String("TEXT") ? text(name) : name + QLatin1Char(' ') + type);
    return defined.join(QStringLiteral(", "));
}

// The print buffer: one row holds everything that the printed form shows, digit box by digit box.
QString printBufferTable()
{
    QStringList parts;
    parts << QStringLiteral("xh INTEGER") << text(QStringLiteral("sddh")) << text(QStringLiteral("jkdw"))
          << QStringLiteral("drq DATETIME") << columns(numbered(QStringLiteral("kxnr"), 1, 4), QStringLiteral("TEXT"))
          << columns(numbered(QStringLiteral("je"), 1, 4), QStringLiteral("REAL")) << QStringLiteral("hjje REAL")
          << columns(numbered(QStringLiteral("xx"), 1, 8), QStringLiteral("TEXT"))
          << columns(numbered(QStringLiteral("dx"), 1, 8, QStringLiteral("_5")), QStringLiteral("TEXT"))
          << columns({QStringLiteral("bz"), QStringLiteral("jffs"), QStringLiteral("kj"), QStringLiteral("jz"),
                      QStringLiteral("cn"), QStringLiteral("jsr"), QStringLiteral("pyzjh"), QStringLiteral("nf"),
                      QStringLiteral("yf"), QStringLiteral("rq"), QStringLiteral("xjfs"), QStringLiteral("zpfs"),
                      QStringLiteral("xykfs"), QStringLiteral("qtfs")},
                     QStringLiteral("TEXT"));
    for (int box = 2; box <= 5; ++box)
        parts << columns(numbered(QStringLiteral("xx"), 1, 8, QStringLiteral("_%1").arg(box)), QStringLiteral("TEXT"));
    // Quantities, prices and the line 5 amount hold a number, or an empty text where the form prints nothing.
    parts << text(QStringLiteral("gsbt")) << columns(numbered(QStringLiteral("bh"), 1, 4), QStringLiteral("TEXT"))
          << columns(numbered(QStringLiteral("sl"), 1, 4), QStringLiteral("REAL"))
          << columns(numbered(QStringLiteral("dj"), 1, 4), QStringLiteral("REAL"))
          << columns(numbered(QStringLiteral("dw"), 1, 4), QStringLiteral("TEXT")) << text(QStringLiteral("bh5"))
          << text(QStringLiteral("dw5")) << QStringLiteral("sl5 REAL, dj5 REAL, je5 REAL")
          << columns(numbered(QStringLiteral("xx"), 1, 8, QStringLiteral("_6")), QStringLiteral("TEXT"));
    return QStringLiteral("create table wy_djb_bb (%1)").arg(parts.join(QStringLiteral(", ")));
}

QString documentsTable()
{
    QStringList parts;
    parts << QStringLiteral("iid INTEGER PRIMARY KEY AUTOINCREMENT") << QStringLiteral("xh INTEGER")
          << text(QStringLiteral("sddh")) << text(QStringLiteral("jkdw")) << QStringLiteral("drq DATETIME")
          << columns(numbered(QStringLiteral("kxnr"), 1, 4), QStringLiteral("TEXT"))
          << columns(numbered(QStringLiteral("je"), 1, 4), QStringLiteral("REAL")) << QStringLiteral("hjje REAL")
          << columns({QStringLiteral("bz"), QStringLiteral("jffs"), QStringLiteral("kj"), QStringLiteral("jz"),
                      QStringLiteral("cn"), QStringLiteral("jsr"), QStringLiteral("pyzjh")},
                     QStringLiteral("TEXT"))
          << columns(numbered(QStringLiteral("sflb"), 6, 9), QStringLiteral("TEXT"))
          << columns(numbered(QStringLiteral("bh"), 1, 4), QStringLiteral("TEXT"))
          << columns(numbered(QStringLiteral("sl"), 1, 4), QStringLiteral("REAL"))
          << columns(numbered(QStringLiteral("dj"), 1, 4), QStringLiteral("REAL")) << text(QStringLiteral("bh5"))
          << text(QStringLiteral("sflb10")) << QStringLiteral("sl5 REAL, dj5 REAL, je5 REAL");
    return QStringLiteral("create table wy_djb (%1)").arg(parts.join(QStringLiteral(", ")));
}

QStringList schema()
{
    const QString key = QStringLiteral("iid INTEGER PRIMARY KEY AUTOINCREMENT, ");
    return {
        documentsTable(),
        QString::fromLatin1(kDocumentNumberIndex),
        printBufferTable(),
        // A payer unit added by hand has no initials: pyzjh takes null.
        QStringLiteral("create table wy_jkdwb (") + key + text(QStringLiteral("jkdwmc"))
            + QStringLiteral(", pyzjh TEXT COLLATE NOCASE)"),
        QStringLiteral("create table x_spmcb (") + key + columns({"bh", "mc", "dw"}, QStringLiteral("TEXT")) + ")",
        QStringLiteral("create table zgxxb (") + key + columns({"py", "zgxm", "mm"}, QStringLiteral("TEXT")) + ")",
    };
}

}

void CreateDatabase(const QString& fileName, const QString& key)
{
    if (QFileInfo::exists(fileName))
        throw EDatabaseError(QStringLiteral("The database file %1 exists already").arg(fileName));
    // Made under a hidden name that carries the program's mark and renamed once whole, so that a run
    // killed midway leaves no file that passes for a database; what such a run left is cleared
    // first, and no file of any other name.
    const QFileInfo target(fileName);
    const QString making = target.dir().filePath(QStringLiteral(".%1.quorvi-making").arg(target.fileName()));
    const auto removeMaking = [&] {
        QFile::remove(making);
        QFile::remove(making + QStringLiteral("-journal"));
    };
    removeMaking();
    try {
        Connection connection;
        connection.create(making, key);
        connection.transaction([&] {
            for (const QString& statement : schema())
                connection.execute(statement.toUtf8().constData());
            Query insert(connection, QStringLiteral("qins"));
            insert.addSql(QStringLiteral("insert into zgxxb(py,zgxm,mm) values(:py,:zgxm,:mm)"));
            insert.setParam(QStringLiteral("py"), kFirstOperatorCode);
            insert.setParam(QStringLiteral("zgxm"), QStringLiteral("系统管理员"));
            insert.setParam(QStringLiteral("mm"), HashPassword(kDefaultOperatorPassword));
            insert.execSql();
        });
        connection.close();
        QFile made(making);
        if (!made.rename(fileName))
            throw EDatabaseError(QStringLiteral("The database file %1 cannot be made: %2").arg(fileName, made.errorString()));
    } catch (...) {
        removeMaking();
        throw;
    }
}
