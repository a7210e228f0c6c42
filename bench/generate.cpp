#include "generate.h"

#include "db.h"

void AddStoredForms(Connection& connection, int forms, int payers)
{
    connection.transaction([&] {
        Query payerUnits(connection, QStringLiteral("payers"));
        payerUnits.addSql(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < :payers) "
                                         "insert into wy_jkdwb(pyzjh,jkdwmc) select 'csdw' || i, '测试单位' || i from n"));
        payerUnits.setParam(QStringLiteral("payers"), payers);
        payerUnits.execSql();

        Query documents(connection, QStringLiteral("forms"));
        documents.addSql(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < :forms), "
            "first(xh) as (select coalesce(max(xh), 0) from wy_djb) "
            "insert into wy_djb(xh,sddh,jkdw,drq,kxnr1,kxnr2,kxnr3,kxnr4,je1,je2,je3,je4,hjje,bz,jffs,kj,jz,cn,jsr,pyzjh,"
            "sflb6,sflb7,sflb8,sflb9,bh1,bh2,bh3,bh4,sl1,sl2,sl3,sl4,dj1,dj2,dj3,dj4,bh5,sflb10,sl5,dj5,je5) "
            "select first.xh + i, 'S' || i, '测试单位' || (i % :payers + 1), "
            "date('2024-01-01', '+' || (i % 730) || ' days') || ' 00:00:00', '', '', '', '', "
            "(i % 97) * 2.5, 10, 0, 0, (i % 97) * 2.5 + 10, '备注', '现金', '会计', '记帐', '出纳', '收款人', "
            "'csdw' || (i % :payers + 1), '件', '次', '', '', '工本费', '证书费', '', '', "
            "i % 97, 1, 0, 0, 2.5, 10, 0, 0, '', '', 0, 0, 0 from n, first"));
        documents.setParam(QStringLiteral("forms"), forms);
        documents.setParam(QStringLiteral("payers"), payers);
        documents.execSql();
    });
}
