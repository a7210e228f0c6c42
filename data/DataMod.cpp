#include "DataMod.h"

#include "Schema.h"
#include "errors.h"
#include "ini.h"

TDemoDM* DemoDM = nullptr;

QString DatabasePassword(const QString& iniFileName)
{
    return IniFile(iniFileName).readString(QStringLiteral("Database"), QStringLiteral("Password"),
                                           kDefaultDatabasePassword);
}

TDemoDM::TDemoDM()
{
    qkdst.addSql(QStringLiteral("select * from wy_djb_bb"));
}

void TDemoDM::OpenConnection(const QString& programFolder, const QString& password)
{
    democnn.close();
    democnn.open(programFolder + kDatabaseFileName, password);
    // Database files made before the index came get it here. A file that refuses it (write-protected,
    // locked by another program) is only slower to save in.
    try {
        democnn.execute(kDocumentNumberIndex);
    } catch (const EDatabaseError&) {
    }
}
