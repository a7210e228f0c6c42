/*
 * Stores the entry form as one row of wy_djb. SaveForm runs the checks, converts every column
 * through columnValues, then replaceStoredForm deletes and inserts inside one transaction;
 * addPayerIfNew adds the payer to wy_jkdwb afterwards, outside that transaction. The queries qcx,
 * qup and qins of DemoDM are shared, so each statement is set anew before use.
 */
#include "SaveForm.h"

#include "DataMod.h"
#include "DocumentColumns.h"
#include "EntryForm.h"
#include "HzSpell.h"
#include "PrintBufferRow.h"
#include "Refuse.h"

#include <QList>
#include <utility>

namespace {

using ColumnValues = QList<std::pair<QString, QVariant>>;

void checkRequiredFields(EntryForm& form)
{
    // Checked in this order: with both the payer and the date empty, the payer is refused and
    // receives the focus.
    RequireText(form.ComboBox1, QStringLiteral("交款单位不能为空！"));
    RequireText(form.Edit13, QStringLiteral("自动单据NO不能为空！"));
    RequireText(form.Edit1, QStringLiteral("交款日期不能为空！"));
    form.FillEmptyAmounts();
    if (form.Edit8.isEmpty())
        form.Edit8.setText(QStringLiteral("0"));
    bool anyItem = false;
    for (int i = 0; i < 5; ++i)
        anyItem = anyItem || !form.line(i).item->isEmpty();
    if (!anyItem)
        Refuse(QStringLiteral("征收项目不能全为空！"));
}

// Every column's value, converted in the order of the columns before anything is stored. An amount
// or total that the operator left as a loaded form had it keeps its stored value, also where an
// earlier version stored it unrounded: saving a form unchanged never moves its money.
ColumnValues columnValues(const EntryForm& form)
{
    ColumnValues values;
    for (const DocumentColumn& column : DocumentColumns) {
        QVariant value = ColumnValue(column, form);
        if (column.kind == ColumnKind::Amount)
            if (const QVariant stored = form.storedMoney(form.*column.field); stored.isValid())
                value = stored;
        values.append({QLatin1String(column.name), value});
    }
    return values;
}

// Deletes the stored form of the number, if any, and inserts the new one, both or neither.
void replaceStoredForm(const ColumnValues& values)
{
    // Relies on xh being the first of DocumentColumns.
    const QVariant number = values.first().second; // xh, the first column
    DemoDM->democnn.transaction([&] {
        Query& qcx = DemoDM->qcx;
        qcx.setSql(QStringLiteral("select count(*) as expr1001 from wy_djb where xh= :xh "));
        qcx.setParam(QStringLiteral("xh"), number);
        qcx.open();
        // Any count but 0 deletes the stored row of the number first; within the transaction a
        // failed insert undoes that delete as well.
        if (qcx.fieldByName(QStringLiteral("expr1001")).asInteger() != 0) {
            Query& qup = DemoDM->qup;
            qup.setSql(QStringLiteral("delete from wy_djb where xh= :xh "));
            qup.setParam(QStringLiteral("xh"), number);
            qup.execSql();
        }
        qcx.close();

        Query& qins = DemoDM->qins;
        qins.close();
        qins.clearSql();
        qins.addSql(QStringLiteral("insert into wy_djb(xh,sddh,jkdw,drq,kxnr1,kxnr2,kxnr3,kxnr4,je1,je2,je3,je4,hjje, "));
        qins.addSql(QStringLiteral(" bz,jffs,kj,jz,cn,jsr,pyzjh,sflb6,sflb7,sflb8,sflb9,bh1,bh2,bh3,bh4,sl1,sl2,sl3,sl4,"
                                   "dj1,dj2,dj3,dj4,bh5,sflb10,sl5,dj5,je5 )"));
        qins.addSql(QStringLiteral(" values(:xh,:sddh,:jkdw,:drq,:kxnr1,:kxnr2,:kxnr3,:kxnr4,:je1,:je2,:je3,:je4,:hjje,"));
        qins.addSql(QStringLiteral("  :bz,:jffs,:kj,:jz,:cn,:jsr,:pyzjh,:sflb6,:sflb7,:sflb8,:sflb9,:bh1,:bh2,:bh3,:bh4,"
                                   ":sl1,:sl2,:sl3,:sl4,:dj1,:dj2,:dj3,:dj4,:bh5,:sflb10,:sl5,:dj5,:je5  )"));
        // Each converted value is bound under its column name, so the parameter names of the
        // statement must match those of DocumentColumns.
        for (const auto& [name, value] : values)
            qins.setParam(name, value);
        qins.execSql();
    });
}

void addPayerIfNew(const QString& payer)
{
    Query& qcx = DemoDM->qcx;
    qcx.setSql(QStringLiteral("select count(*) as expr1001 from wy_jkdwb where jkdwmc= :jkdwmc "));
    qcx.setParam(QStringLiteral("jkdwmc"), payer);
    qcx.open();
    // Matched by exact name; the new row's pyzjh holds the initials that the payer lookup
    // searches.
    if (qcx.fieldByName(QStringLiteral("expr1001")).asInteger() == 0) {
        Query& qup = DemoDM->qup;
        qup.setSql(QStringLiteral("insert into wy_jkdwb(pyzjh,jkdwmc) values(:pyzjh,:jkdwmc)"));
        qup.setParam(QStringLiteral("pyzjh"), GetPinyinInitials(payer));
        qup.setParam(QStringLiteral("jkdwmc"), payer);
        qup.execSql();
    }
    qcx.close();
}

}

void SaveForm(EntryForm& form, bool printOnSave, const std::function<void()>& printCurrentForm)
{
    form.StoreNames();
    checkRequiredFields(form);
    RefuseAmountsBeyondTheBoxes(form);
    replaceStoredForm(columnValues(form));
    addPayerIfNew(form.ComboBox1.text());
    if (printOnSave)
        printCurrentForm();
    form.BitBtn1Click();
    // Read again after addPayerIfNew, so a payer added by this save appears in the list.
    form.FillPayerList();
}
