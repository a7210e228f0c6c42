/*
 * Sets up the program's surroundings for a test and takes them down again. The constructor points
 * the environment at a temporary folder and fixes the executable name, today's date and the date
 * formats. It can create the database, and it copies the shipped template. It then makes the
 * global settings object and the data module. The destructor frees both globals and clears the
 * environment, so each test starts from nothing. exec and value build queries on the data module's
 * connection, so they need the objects made and the connection open.
 */
#include "programfolder.h"

#include "DataMod.h"
#include "Global.h"
#include "Schema.h"
#include "environment.h"
#include "rtl.h"
#include "shell.h"

#include <QDir>
#include <QFile>

ProgramFolder::ProgramFolder(bool withDatabase, bool makeObjects)
{
    environment::setProgramFolder(m_dir.path());
    environment::setExecutableName(QStringLiteral("quorvi"));
    environment::setToday(QDate(2026, 3, 5));
    rtl::SetDateFormats(QStringLiteral("yyyy-MM-dd"), QStringLiteral("H:mm:ss"));
    if (withDatabase)
        CreateDatabase(file(kDatabaseFileName), kDefaultDatabasePassword);
    QDir().mkpath(file(QStringLiteral("report")));
    QFile::copy(QStringLiteral(QUORVI_SHIPPED_TEMPLATE), file(QStringLiteral("report/st.rmf")));
    // Without the objects, GlobalSettings and DemoDM are not set here, so connect, exec and value
    // have nothing to work on.
    if (!makeObjects)
        return;
    GlobalSettings = new TGlobal;
    DemoDM = new TDemoDM;
    if (withDatabase)
        connect();
}

ProgramFolder::~ProgramFolder()
{
    // Each global is set to null after it is freed, so no pointer to a freed object remains.
    delete DemoDM;
    DemoDM = nullptr;
    delete GlobalSettings;
    GlobalSettings = nullptr;
    environment::setProgramFolder(QString());
    environment::setExecutableName(QString());
    environment::setToday(QDate());
}

QString ProgramFolder::path() const { return environment::programFolder(); }

void ProgramFolder::connect() { DemoDM->OpenConnection(path(), kDefaultDatabasePassword); }

namespace {

void prepare(Query& query, const QString& sql, const QVariantMap& params)
{
    query.addSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        query.setParam(it.key(), it.value());
}

}

void ProgramFolder::exec(const QString& sql, const QVariantMap& params)
{
    Query query(DemoDM->democnn, QStringLiteral("test"));
    prepare(query, sql, params);
    query.execSql();
}

QString ProgramFolder::value(const QString& sql, const QVariantMap& params)
{
    Query query(DemoDM->democnn, QStringLiteral("test"));
    prepare(query, sql, params);
    query.open();
    return query.recordCount() ? query.field(0, 0).asString() : QString();
}
