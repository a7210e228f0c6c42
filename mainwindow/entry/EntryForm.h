#pragma once

#include "textfield.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

class Query;

// The payment form on the entry page: every text of the page and the handlers that keep the
// amounts, the total and the total in capitals following each change. The widgets of the page
// mirror these texts; every assignment and every keystroke runs the change handlers, nested,
// exactly as typing would.
class EntryForm
{
public:
    EntryForm();
    EntryForm(const EntryForm&) = delete;
    EntryForm& operator=(const EntryForm&) = delete;

    // Head of the form.
    TextField ComboBox1; // 交款单位, payer unit; its list holds the payer names
    TextField Edit1;     // 交款日期, payment date
    TextField Edit2;     // 手动单号, manual number
    TextField Edit13;    // NO., document number

    // The five item lines: 征收项目, 数量, 单位, 单价, 金额.
    TextField Edit25, Edit26, Edit27, Edit28, Edit38;                // items
    TextField Edit29, Edit30, Edit31, Edit32, Edit40;                // quantities
    TextField ComboBox6, ComboBox7, ComboBox8, ComboBox9, ComboBox11; // units
    TextField Edit33, Edit34, Edit35, Edit36, Edit41;                // unit prices
    TextField Edit3, Edit4, Edit5, Edit6, Edit42;                    // amounts

    TextField Edit8;  // total (合计金额)
    TextField Edit7;  // total in capital money words, 合计金额(大写)
    TextField Edit14; // 备注, remark
    TextField Edit12; // 收款人, payee
    TextField Edit9;  // 会计 (hidden)
    TextField Edit10; // 记帐 (hidden)
    TextField Edit11; // 出纳 (hidden)
    TextField ComboBox2, ComboBox3, ComboBox4, ComboBox5; // payment contents of lines 1 to 4 (hidden)

    // The fields of one item line, 0 for line 1; line 5 has no payment content.
    struct Line
    {
        TextField* item;
        TextField* quantity;
        TextField* unit;
        TextField* price;
        TextField* amount;
        TextField* content;
    };
    Line line(int index);

    // The payment methods, in the order of their radio buttons rb1 to rb4.
    static const QStringList PaymentMethods;
    // The checked one, 0 for 现金; it stays what the last loaded form set.
    int PaymentMethod = 0;

    // New document (新增): empties the form, sets quantities and prices to "0", today's date, the
    // next document number and the four names from the settings. The payment method, the lists
    // and the focus stay as they are.
    void BitBtn1Click();
    // Copies the current row of the document list (qwycx) into the form, field by field, with the
    // line arithmetic held, so that the amounts and the total are the stored ones whatever the
    // quantities and prices; the capitals then follow the stored total.
    void LoadDocumentToEntry();
    // What the loaded form stored in an amount or the total, while the field still shows the text
    // it was put back with, so that a save keeps money the operator left alone exactly as stored;
    // invalid for a new form and once the text changed.
    QVariant storedMoney(const TextField& amountOrTotal) const;
    // The payer list, from the payer units.
    void FillPayerList();
    // The five unit lists, each the distinct units of the collection items.
    void FillUnitLists();

    // Line computation (the hidden button comje): fills empty quantities, prices, amounts and the
    // total with "0", then amount := quantity × price rounded half to even to the fen (RoundToFen,
    // as the digit boxes print it) for every line with a quantity or a price, and the total := the
    // sum of the amounts to the fen, both in the general number form. A line whose quantity and
    // price are both zero keeps the amount typed there. Every error ends its stage silently.
    void comjeClick();
    // Sum of the amounts (the hidden button BitBtn5), each to the fen as it prints, rounded half to
    // even in the "0.00" form. Every error ends it silently.
    void BitBtn5Click();
    // Leaving the total reformats it in the "0.00" form, rounded half away from zero.
    void Edit8Exit();

    // Each empty amount of lines 1 to 5 becomes "0", in line order; an empty amount counts as zero.
    void FillEmptyAmounts();
    // The four names of the page (会计, 记帐, 出纳, 收款人) become the settings that start every new
    // form, and the settings file is written at once.
    void StoreNames() const;

private:
    QString nextDocumentNumber() const;
    void putBack(const Query& qwycx);
    // The five amounts, each to the fen as it prints, added up.
    long double sumToFen() const;
    void amountChanged(const TextField& amount);
    void Edit8Change();

    bool m_loading = false; // a stored form is being put back

    struct StoredMoney
    {
        QString text;   // as the field was put back
        QVariant value; // as the database holds it
    };
    QHash<const TextField*, StoredMoney> m_storedMoney; // of the loaded form
};
