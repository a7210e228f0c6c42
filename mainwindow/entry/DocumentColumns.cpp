/*
 * Maps each column of the documents table to the entry form field that holds it, and turns each
 * field's text into the value a query binds. DocumentColumns is a table of column name, member
 * pointer into EntryForm and kind. ColumnValue either takes the caption of the checked payment
 * method or hands the field to FieldValue for conversion. BindDocumentColumns walks the table from
 * a first column name to a last one and binds every column in that run as a query parameter named
 * like the column.
 */
#include "DocumentColumns.h"

#include "Amounts.h"
#include "HzSpell.h"
#include "db.h"
#include "rtl.h"

#include <cstring>

namespace {
using K = ColumnKind;
using F = EntryForm;
}

// The order here is significant: BindDocumentColumns binds runs of neighbouring entries by name,
// and putBack assigns fields in this order. Two entries share ComboBox1: jkdw stores its text and
// pyzjh stores its pinyin initials. jffs has a null field, so it may be read only through
// ColumnValue's payment-method branch.
const std::array<DocumentColumn, 41> DocumentColumns{{
    {"xh", &F::Edit13, K::Integer},       {"sddh", &F::Edit2, K::Text},         {"jkdw", &F::ComboBox1, K::Text},
    {"drq", &F::Edit1, K::Date},          {"kxnr1", &F::ComboBox2, K::Text},    {"kxnr2", &F::ComboBox3, K::Text},
    {"kxnr3", &F::ComboBox4, K::Text},    {"kxnr4", &F::ComboBox5, K::Text},    {"je1", &F::Edit3, K::Amount},
    {"je2", &F::Edit4, K::Amount},        {"je3", &F::Edit5, K::Amount},        {"je4", &F::Edit6, K::Amount},
    {"hjje", &F::Edit8, K::Amount},       {"bz", &F::Edit14, K::Text},          {"jffs", nullptr, K::PaymentMethod},
    {"kj", &F::Edit9, K::Text},           {"jz", &F::Edit10, K::Text},          {"cn", &F::Edit11, K::Text},
    {"jsr", &F::Edit12, K::Text},         {"pyzjh", &F::ComboBox1, K::Initials}, {"sflb6", &F::ComboBox6, K::Text},
    {"sflb7", &F::ComboBox7, K::Text},    {"sflb8", &F::ComboBox8, K::Text},    {"sflb9", &F::ComboBox9, K::Text},
    {"bh1", &F::Edit25, K::Text},         {"bh2", &F::Edit26, K::Text},         {"bh3", &F::Edit27, K::Text},
    {"bh4", &F::Edit28, K::Text},         {"sl1", &F::Edit29, K::Float},        {"sl2", &F::Edit30, K::Float},
    {"sl3", &F::Edit31, K::Float},        {"sl4", &F::Edit32, K::Float},        {"dj1", &F::Edit33, K::Float},
    {"dj2", &F::Edit34, K::Float},        {"dj3", &F::Edit35, K::Float},        {"dj4", &F::Edit36, K::Float},
    {"bh5", &F::Edit38, K::Text},         {"sflb10", &F::ComboBox11, K::Text},  {"sl5", &F::Edit40, K::Float},
    {"dj5", &F::Edit41, K::Float},        {"je5", &F::Edit42, K::Amount},
}};

QVariant ColumnValue(const DocumentColumn& column, const EntryForm& form)
{
    // form.PaymentMethod indexes PaymentMethods, so it must be 0 to 3; the radio toggles and
    // putBack set it only within that range.
    if (column.kind == ColumnKind::PaymentMethod)
        return EntryForm::PaymentMethods[form.PaymentMethod];
    // The member pointer is dereferenced on the form. Only jffs has a null field, and the branch
    // above returns for it.
    return FieldValue(form.*column.field, column.kind);
}

QVariant FieldValue(const TextField& field, ColumnKind kind)
{
    const QString& text = field.text();
    switch (kind) {
    // The rtl conversions are what raise EConvertError for text that is not a number or a date.
    case ColumnKind::Integer: return rtl::StrToInt(text);
    case ColumnKind::Float: return double(rtl::StrToFloat(text));
    // Rounding to the fen before binding makes the stored value agree with the two-decimal figure
    // the form shows.
    case ColumnKind::Amount: return double(RoundToFen(rtl::StrToFloat(text)));
    case ColumnKind::Date: return rtl::StrToDateTime(text);
    case ColumnKind::Initials: return GetPinyinInitials(text);
    // Text binds unchanged, and so does PaymentMethod if it ever reaches this function.
    default: return text;
    }
}

void BindDocumentColumns(Query& query, const EntryForm& form, const char* first, const char* last)
{
    // inRange latches true at the column named first and stays true. If first names no column,
    // nothing is bound.
    bool inRange = false;
    for (const DocumentColumn& column : DocumentColumns) {
        // If last never matches, or comes before first in the table, binding runs on to the
        // table's end.
        inRange = inRange || std::strcmp(column.name, first) == 0;
        if (!inRange)
            continue;
        query.setParam(QLatin1String(column.name), ColumnValue(column, form));
        // last is compared after its own binding, so it is included; a first equal to last binds
        // exactly one column.
        if (std::strcmp(column.name, last) == 0)
            return;
    }
}
