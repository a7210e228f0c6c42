/*
 * Fills the print buffer table wy_djb_bb from the entry form. WritePrintRow and AppendPrintRow
 * both pass the amounts through RefuseAmountsBeyondTheBoxes, then call insertRow, which builds one
 * insert on the shared query qins and binds every parameter by name. kBoxedAmounts drives both the
 * check and the binding of the digit boxes, so each amount is checked and boxed in the same order.
 * WritePrintRow empties the buffer through qup before its insert; AppendPrintRow adds to the rows
 * already there.
 */
#include "PrintBufferRow.h"

#include "AmountBoxes.h"
#include "DataMod.h"
#include "DocumentColumns.h"
#include "EntryForm.h"
#include "Global.h"
#include "Refuse.h"
#include "errors.h"
#include "rtl.h"

namespace {

// The column list and the values list keep the same order; a column added to one half needs its
// :name in the other, and insertRow binds each parameter by its name.
const char* const kInsertLines[] = {
    "insert into wy_djb_bb(xh,sddh,jkdw,drq,kxnr1,kxnr2,kxnr3,kxnr4,je1,je2,je3,je4,hjje,xx1,xx2,xx3,xx4,xx5,xx6,xx7,xx8, ",
    " dx1_5,dx2_5,dx3_5,dx4_5,dx5_5,dx6_5,dx7_5,dx8_5,bz,jffs,kj,jz,cn,jsr,pyzjh,nf,yf,rq,xjfs,zpfs,xykfs,qtfs, ",
    " xx1_2,xx2_2,xx3_2,xx4_2,xx5_2,xx6_2,xx7_2,xx8_2, ",
    " xx1_3,xx2_3,xx3_3,xx4_3,xx5_3,xx6_3,xx7_3,xx8_3, ",
    " xx1_4,xx2_4,xx3_4,xx4_4,xx5_4,xx6_4,xx7_4,xx8_4, ",
    " xx1_5,xx2_5,xx3_5,xx4_5,xx5_5,xx6_5,xx7_5,xx8_5,gsbt,bh1,bh2,bh3,bh4,sl1,sl2,sl3,sl4,dj1,dj2,dj3,dj4,dw1,dw2,dw3,dw4,  ",
    " bh5,dw5,sl5,dj5,je5,xx1_6,xx2_6,xx3_6,xx4_6,xx5_6,xx6_6,xx7_6,xx8_6)",
    " values(:xh,:sddh,:jkdw,:drq,:kxnr1,:kxnr2,:kxnr3,:kxnr4,:je1,:je2,:je3,:je4,:hjje,:xx1,:xx2,:xx3,:xx4,:xx5,:xx6,:xx7,:xx8,",
    " :dx1_5,:dx2_5,:dx3_5,:dx4_5,:dx5_5,:dx6_5,:dx7_5,:dx8_5,:bz,:jffs,:kj,:jz,:cn,:jsr,:pyzjh,:nf,:yf,:rq,:xjfs,:zpfs,:xykfs,:qtfs,",
    " :xx1_2,:xx2_2,:xx3_2,:xx4_2,:xx5_2,:xx6_2,:xx7_2,:xx8_2, ",
    " :xx1_3,:xx2_3,:xx3_3,:xx4_3,:xx5_3,:xx6_3,:xx7_3,:xx8_3, ",
    " :xx1_4,:xx2_4,:xx3_4,:xx4_4,:xx5_4,:xx6_4,:xx7_4,:xx8_4, ",
    " :xx1_5,:xx2_5,:xx3_5,:xx4_5,:xx5_5,:xx6_5,:xx7_5,:xx8_5,:gsbt,:bh1,:bh2,:bh3,:bh4,:sl1,:sl2,:sl3,:sl4,:dj1,:dj2,:dj3,:dj4,:dw1,:dw2,:dw3,:dw4,  ",
    " :bh5,:dw5,:sl5,:dj5,:je5,:xx1_6,:xx2_6,:xx3_6,:xx4_6,:xx5_6,:xx6_6,:xx7_6,:xx8_6)",
};

// An amount shown in digit boxes, and the ending of its box columns: xx1 to xx8 for line 1,
// xx1_2 to xx8_2 for line 2, and so on; the total's are xx1_5 to xx8_5.
struct BoxedField
{
    TextField EntryForm::*field;
    const char* columnEnding;
    BoxedAmount kind;
};

const BoxedField kBoxedAmounts[] = {
    {&EntryForm::Edit3, "", BoxedAmount::Line},       {&EntryForm::Edit4, "_2", BoxedAmount::Line},
    {&EntryForm::Edit5, "_3", BoxedAmount::Line},     {&EntryForm::Edit6, "_4", BoxedAmount::Line},
    {&EntryForm::Edit8, "_5", BoxedAmount::Total},    {&EntryForm::Edit42, "_6", BoxedAmount::Line},
};

void bindBoxes(Query& qins, const EntryForm& form, const BoxedField& boxed)
{
    // value() relies on RefuseAmountsBeyondTheBoxes having passed this amount already in both
    // callers; a text that does not convert raises EConvertError here instead.
    const AmountBoxes boxes = BoxAmount((form.*boxed.field).text(), boxed.kind).value();
    for (int box = 0; box < 8; ++box) {
        qins.setParam(QStringLiteral("xx%1%2").arg(box + 1).arg(QLatin1String(boxed.columnEnding)), boxes.digits[box]);
        if (boxed.kind == BoxedAmount::Total)
            qins.setParam(QStringLiteral("dx%1_5").arg(box + 1), boxes.capitals[box]);
    }
}

// A quantity, a unit price or the line 5 amount: its number, or an empty text where it is zero, so
// that the form prints nothing there.
QVariant numberOrEmpty(const TextField& field, ColumnKind kind = ColumnKind::Float)
{
    const QVariant number = FieldValue(field, kind);
    return number.toDouble() == 0 ? QVariant(QString()) : number;
}

void insertRow(EntryForm& form)
{
    Query& qins = DemoDM->qins;
    // qins also holds the save's insert and its parameters; closing and clearing it first keeps
    // those out of this statement.
    qins.close();
    qins.clearSql();
    for (const char* line : kInsertLines)
        qins.addSql(QLatin1String(line));

    BindDocumentColumns(qins, form, "xh", "hjje");
    for (const BoxedField& boxed : kBoxedAmounts)
        bindBoxes(qins, form, boxed);
    BindDocumentColumns(qins, form, "bz", "pyzjh");
    const QDate date = rtl::StrToDateTime(form.Edit1.text()).date();
    // The year is bound as four digits, the month and the day as two each, with a leading zero.
    qins.setParam(QStringLiteral("nf"), date.toString(QStringLiteral("yyyy")));
    qins.setParam(QStringLiteral("yf"), date.toString(QStringLiteral("MM")));
    qins.setParam(QStringLiteral("rq"), date.toString(QStringLiteral("dd")));
    const char* const ticks[] = {"xjfs", "zpfs", "xykfs", "qtfs"}; // in the order of the payment methods
    // Exactly one tick is "√" when PaymentMethod is 0 to 3: for 1, zpfs gets "√" and xjfs, xykfs
    // and qtfs a space. Any other value ticks none.
    for (int method = 0; method < 4; ++method)
        qins.setParam(QLatin1String(ticks[method]), method == form.PaymentMethod ? QStringLiteral("√") : QStringLiteral(" "));
    qins.setParam(QStringLiteral("gsbt"), GlobalSettings->strdjbt);

    // Lines 1 to 4 column by column, then line 5.
    auto lines1to4 = [&](const char* column, auto value) {
        for (int i = 0; i < 4; ++i)
            qins.setParam(QStringLiteral("%1%2").arg(QLatin1String(column)).arg(i + 1), value(form.line(i)));
    };
    lines1to4("bh", [](const EntryForm::Line& line) { return QVariant(line.item->text()); });
    lines1to4("sl", [](const EntryForm::Line& line) { return numberOrEmpty(*line.quantity); });
    lines1to4("dj", [](const EntryForm::Line& line) { return numberOrEmpty(*line.price); });
    lines1to4("dw", [](const EntryForm::Line& line) { return QVariant(line.unit->text()); });
    const EntryForm::Line line5 = form.line(4);
    qins.setParam(QStringLiteral("bh5"), line5.item->text());
    qins.setParam(QStringLiteral("dw5"), line5.unit->text());
    qins.setParam(QStringLiteral("sl5"), numberOrEmpty(*line5.quantity));
    qins.setParam(QStringLiteral("dj5"), numberOrEmpty(*line5.price));
    qins.setParam(QStringLiteral("je5"), numberOrEmpty(*line5.amount, ColumnKind::Amount));
    qins.execSql();
}

}

// A text that is no number is left to the operation, which reports it in its own order.
void RefuseAmountsBeyondTheBoxes(const EntryForm& form)
{
    // Only the first amount out of range is refused, in kBoxedAmounts order, because Refuse does
    // not return.
    for (const BoxedField& boxed : kBoxedAmounts) {
        const QString& text = (form.*boxed.field).text();
        try {
            if (BoxAmount(text, boxed.kind))
                continue;
        } catch (const EConvertError&) {
            // A conversion error is passed over here; bindBoxes meets the same text later and
            // raises it there.
            continue;
        }
        // The amount is named as the operator typed it: a formatted number of that size would
        // show other digits than the ones typed.
        const QString message = rtl::StrToFloat(text) < 0
            ? QStringLiteral("金额 %1 超出票据所能打印的最小金额 -99999.99！")
            : QStringLiteral("金额 %1 超出票据所能打印的最大金额 999999.99！");
        Refuse(message.arg(text));
    }
}

void WritePrintRow(EntryForm& form)
{
    // The names are stored before any check, so they are kept even when a check below refuses.
    form.StoreNames();
    RequireText(form.ComboBox1, QStringLiteral("交款单位不能为空！"));
    RequireText(form.Edit1, QStringLiteral("交款日期不能为空！"));
    form.FillEmptyAmounts();
    // Refused with no field to focus, since the number comes from 新增.
    if (form.Edit13.isEmpty())
        Refuse(QStringLiteral("请点击新增按钮！"));
    RefuseAmountsBeyondTheBoxes(form);
    // The buffer is emptied only after every check has passed, so a refusal leaves the rows it
    // held.
    EmptyPrintBuffer();
    insertRow(form);
}

void AppendPrintRow(EntryForm& form)
{
    form.StoreNames();
    form.FillEmptyAmounts();
    // No payer, date or number check here; only the amounts can refuse, and the rows already in
    // the buffer stay.
    RefuseAmountsBeyondTheBoxes(form);
    insertRow(form);
}

void EmptyPrintBuffer()
{
    // Deletes every row of wy_djb_bb, with no condition.
    Query& qup = DemoDM->qup;
    qup.setSql(QStringLiteral("delete from wy_djb_bb "));
    qup.execSql();
}
