#pragma once

#include "db.h"
#include "querymodel.h"

#include <QObject>

// The database file's name in the program folder.
inline const QString kDatabaseFileName = QStringLiteral("kbtDemo.mdb");
// The key of the database file when the settings file names none.
inline const QString kDefaultDatabasePassword = QStringLiteral("k9m8n7p6r5s4");

// The key of the database file: section [Database], key Password of the settings file, or the
// default. It is only read, never written, logged or shown.
QString DatabasePassword(const QString& iniFileName);

// The data module: the one connection to the database file and the named queries that every
// page uses, each with the data source through which grids show its rows.
class TDemoDM : public QObject
{
    Q_OBJECT

public:
    TDemoDM();

    // Opens democnn on the database file of the program folder (folder ending in "/").
    // Raises EDatabaseError when it cannot be opened.
    void OpenConnection(const QString& programFolder, const QString& password);

    Connection democnn;

    Query qcx{democnn, QStringLiteral("qcx")};     // general reads: lists, counts, the login check
    Query qup{democnn, QStringLiteral("qup")};     // deletes, and the payer insert of a save
    Query qins{democnn, QStringLiteral("qins")};   // inserts of whole rows, the operator update
    Query qmax{democnn, QStringLiteral("qmax")};   // the largest stored document number
    Query qsum{democnn, QStringLiteral("qsum")};   // the sum of the totals of a find
    Query qdw7{democnn, QStringLiteral("qdw7")};   // payer lookup
    Query qdcwp{democnn, QStringLiteral("qdcwp")}; // collection-item pick list and search
    Query qwycx{democnn, QStringLiteral("qwycx")}; // document list of the query page
    Query qdwf{democnn, QStringLiteral("qdwf")};   // payer units of the master-data page
    Query qc{democnn, QStringLiteral("qc")};       // operators of the master-data page
    Query qwpcx{democnn, QStringLiteral("qwpcx")}; // collection items of the master-data page
    Query qkdst{democnn, QStringLiteral("qkdst")}; // the print buffer, as the report reads it

    QueryModel qdw7_s{qdw7};
    QueryModel qdcwp_s{qdcwp};
    QueryModel qwycx_s{qwycx};
    QueryModel qdwf_s{qdwf};
    QueryModel qc_s{qc};
    QueryModel qwpcx_s{qwpcx};
};

// The data module of the running program.
extern TDemoDM* DemoDM;
