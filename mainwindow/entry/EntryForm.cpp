/*
 * Holds the texts of the payment entry form and keeps the line amounts, the total and the total in
 * capitals in step with edits. The constructor wires change handlers, and each one is skipped
 * while m_loading is set. A quantity or price edit runs comjeClick, which recomputes every line
 * and the total. An amount edit runs BitBtn5Click, which re-adds the total, and a total edit
 * refreshes the capitals. Loading a stored document sets m_loading around putBack, which records
 * each stored amount in m_storedMoney, and then refreshes the capitals once.
 */
#include "EntryForm.h"

#include "Amounts.h"
#include "DataMod.h"
#include "DocumentColumns.h"
#include "Global.h"
#include "environment.h"
#include "errors.h"
#include "rtl.h"

#include <QScopedValueRollback>

// The index of each caption is the form's PaymentMethod value, the radio button rb1 to rb4 and the
// position putBack looks up in the stored jffs text.
const QStringList EntryForm::PaymentMethods{QStringLiteral("现金"), QStringLiteral("支票"), QStringLiteral("信用卡"),
                                            QStringLiteral("其它")};

namespace {

long double valueOf(const TextField& field) { return rtl::StrToFloat(field.text()); }

// A line's amount: quantity × price to the fen, in the general form. A line whose quantity and
// price are both zero keeps the amount the operator typed there.
void computeAmount(const TextField& quantity, const TextField& price, TextField& amount)
{
    const long double count = valueOf(quantity);
    const long double each = valueOf(price);
    // An empty amount is not kept even when quantity and price are zero; it gets the computed "0".
    if (count == 0 && each == 0 && !amount.isEmpty())
        return;
    amount.setText(rtl::FloatToStr(RoundToFen(count * each)));
}

void fillIfEmpty(TextField& field)
{
    if (field.isEmpty())
        field.setText(QStringLiteral("0"));
}

}

EntryForm::EntryForm()
{
    // While a stored form is put back, no change runs the arithmetic: it would replace the stored
    // money with what the quantities and prices give.
    const auto unlessLoading = [this](std::function<void()> handler) {
        // handler is copied into the returned closure, so each field keeps its own callable after
        // this lambda returns.
        return [this, handler] {
            if (!m_loading)
                handler();
        };
    };
    // Each quantity or price edit recomputes all five lines and the total. Writing the amounts and
    // the total then runs their own handlers in turn.
    for (TextField* quantityOrPrice : {&Edit29, &Edit30, &Edit31, &Edit32, &Edit33, &Edit34, &Edit35, &Edit36, &Edit40, &Edit41})
        quantityOrPrice->onChange(unlessLoading([this] { comjeClick(); }));
    for (TextField* amount : {&Edit3, &Edit4, &Edit5, &Edit6, &Edit42})
        amount->onChange(unlessLoading([this, amount] { amountChanged(*amount); }));
    Edit8.onChange(unlessLoading([this] { Edit8Change(); }));
}

EntryForm::Line EntryForm::line(int index)
{
    switch (index) {
    case 0: return {&Edit25, &Edit29, &ComboBox6, &Edit33, &Edit3, &ComboBox2};
    case 1: return {&Edit26, &Edit30, &ComboBox7, &Edit34, &Edit4, &ComboBox3};
    case 2: return {&Edit27, &Edit31, &ComboBox8, &Edit35, &Edit5, &ComboBox4};
    case 3: return {&Edit28, &Edit32, &ComboBox9, &Edit36, &Edit6, &ComboBox5};
    default: return {&Edit38, &Edit40, &ComboBox11, &Edit41, &Edit42, nullptr};
    }
}

void EntryForm::BitBtn1Click()
{
    // Dropping the stored money first makes storedMoney invalid for every field of the new form.
    m_storedMoney.clear();
    for (TextField* field : {&Edit1, &Edit2, &Edit3, &Edit4, &Edit5, &Edit6, &Edit7, &Edit8, &Edit9, &Edit10, &Edit11,
                             &Edit12, &Edit42, &ComboBox1, &ComboBox2, &ComboBox3, &ComboBox4, &ComboBox5, &ComboBox6,
                             &ComboBox7, &ComboBox8, &ComboBox9, &ComboBox11, &Edit25, &Edit26, &Edit27, &Edit28, &Edit38})
        field->setText(QString());
    // These assignments run the quantity and price handler, so comjeClick fills the emptied
    // amounts and the total with "0".
    for (TextField* field : {&Edit29, &Edit30, &Edit31, &Edit32, &Edit40, &Edit33, &Edit34, &Edit35, &Edit36, &Edit41})
        field->setText(QStringLiteral("0"));
    // Edit7 is cleared again because the total written by the handlers above has already set the
    // capitals through Edit8Change.
    Edit7.setText(QString());
    Edit14.setText(QString());
    Edit1.setText(rtl::DateToStr(environment::today()));
    Edit13.setText(nextDocumentNumber());
    Edit9.setText(GlobalSettings->kjy);
    Edit10.setText(GlobalSettings->jzy);
    Edit11.setText(GlobalSettings->cny);
    Edit12.setText(GlobalSettings->jsry);
}

QString EntryForm::nextDocumentNumber() const
{
    Query& qmax = DemoDM->qmax;
    qmax.setSql(QStringLiteral("select max(xh) as expr1001 from wy_djb "));
    qmax.open();
    const int largest = qmax.fieldByName(QStringLiteral("expr1001")).asInteger();
    qmax.close();
    // For example, a largest xh of 41 gives "42", and 0 gives "1".
    return largest != 0 ? QString::number(largest + 1) : QStringLiteral("1");
}

void EntryForm::LoadDocumentToEntry()
{
    const Query& qwycx = DemoDM->qwycx;
    {
        // The rollback resets m_loading even if putBack throws, so the change handlers are never
        // left disabled.
        const QScopedValueRollback loading(m_loading, true);
        putBack(qwycx);
    }
    // The capitals were not refreshed while loading, so this runs once on the stored total.
    Edit8Change();
}

void EntryForm::putBack(const Query& qwycx)
{
    m_storedMoney.clear();
    for (const DocumentColumn& column : DocumentColumns) {
        const Field stored = qwycx.fieldByName(QLatin1String(column.name));
        const QString text = stored.asString();
        if (column.kind == ColumnKind::PaymentMethod) {
            // A method that is none of the four leaves the checked one as it was.
            if (const int method = PaymentMethods.indexOf(text); method >= 0)
                PaymentMethod = method;
        } else if (column.kind != ColumnKind::Initials) {
            (this->*column.field).setText(text);
            // For every Amount column (the five amounts and the total), both the text put back and
            // the raw database value are kept.
            if (column.kind == ColumnKind::Amount)
                m_storedMoney.insert(&(this->*column.field), {text, stored.value()});
        }
    }
}

QVariant EntryForm::storedMoney(const TextField& amountOrTotal) const
{
    const auto stored = m_storedMoney.constFind(&amountOrTotal);
    // A different text means the operator edited the field, so the stored value no longer applies;
    // a field that was never put back also gives an invalid value.
    return stored != m_storedMoney.cend() && stored->text == amountOrTotal.text() ? stored->value : QVariant();
}

void EntryForm::FillPayerList()
{
    Query& qcx = DemoDM->qcx;
    qcx.setSql(QStringLiteral("select * from wy_jkdwb order by iid "));
    qcx.open();
    // The list is emptied before refilling so that repeated calls do not duplicate names.
    ComboBox1.clear();
    QStringList payers;
    for (qcx.first(); !qcx.eof(); qcx.next())
        payers << qcx.fieldByName(QStringLiteral("jkdwmc")).asString();
    ComboBox1.addItems(payers);
    qcx.close();
}

void EntryForm::FillUnitLists()
{
    Query& qcx = DemoDM->qcx;
    qcx.setSql(QStringLiteral("select distinct dw from x_spmcb order by dw "));
    qcx.open();
    const std::initializer_list<TextField*> units{&ComboBox6, &ComboBox7, &ComboBox8, &ComboBox9, &ComboBox11};
    for (TextField* unit : units)
        unit->clear();
    QStringList names;
    for (qcx.first(); !qcx.eof(); qcx.next())
        names << qcx.fieldByName(QStringLiteral("dw")).asString();
    for (TextField* box : units)
        box->addItems(names);
    qcx.close();
}

void EntryForm::comjeClick()
{
    try {
        // Filling and computing are caught separately, so a failed fill still lets the amounts and
        // the total be computed.
        for (TextField* field : {&Edit29, &Edit30, &Edit31, &Edit32, &Edit33, &Edit34, &Edit35, &Edit36, &Edit3, &Edit4,
                                 &Edit5, &Edit6, &Edit8, &Edit40, &Edit41})
            fillIfEmpty(*field);
    } catch (const Exception&) {
    }
    try {
        for (int i = 0; i < 5; ++i)
            computeAmount(*line(i).quantity, *line(i).price, *line(i).amount);
        // The total is written in the general number form; its change handler then refreshes the
        // capitals.
        Edit8.setText(rtl::FloatToStr(sumToFen()));
    } catch (const Exception&) {
    }
}

void EntryForm::BitBtn5Click()
{
    try {
        FillEmptyAmounts();
        // The sum is written once and then read back and rewritten in the "0.00" form; both
        // assignments run the total's change handler.
        Edit8.setText(rtl::FloatToStr(sumToFen()));
        Edit8.setText(rtl::FormatFixed(RoundToDecimals(2, double(valueOf(Edit8))), 2));
    } catch (const Exception&) {
    }
}

long double EntryForm::sumToFen() const
{
    const auto fen = [](const TextField& amount) { return RoundToFen(valueOf(amount)); };
    // Each amount is rounded before adding, so 0.333 and 0.333 give 0.33 + 0.33 = 0.66, not the
    // 0.67 that rounding their sum would give.
    return fen(Edit3) + fen(Edit4) + fen(Edit5) + fen(Edit6) + fen(Edit42);
}

void EntryForm::FillEmptyAmounts()
{
    for (TextField* amount : {&Edit3, &Edit4, &Edit5, &Edit6, &Edit42})
        fillIfEmpty(*amount);
}

void EntryForm::StoreNames() const
{
    GlobalSettings->kjy = Edit9.text();
    GlobalSettings->jzy = Edit10.text();
    GlobalSettings->cny = Edit11.text();
    GlobalSettings->jsry = Edit12.text();
    GlobalSettings->SaveSettings();
}

void EntryForm::amountChanged(const TextField& amount)
{
    // An amount the operator empties leaves the total as it was.
    if (!amount.isEmpty())
        BitBtn5Click();
}

void EntryForm::Edit8Change()
{
    // An empty total leaves the capitals as they were.
    if (!Edit8.isEmpty())
        Edit7.setText(AmountToCapitals(Edit8.text()));
}

void EntryForm::Edit8Exit()
{
    // Only the text of the total changes here; its change handler then recomputes the capitals.
    if (!Edit8.isEmpty())
        Edit8.setText(rtl::FormatFixed(valueOf(Edit8), 2));
}
