#pragma once

#include "EntryForm.h"

#include <QVariant>
#include <array>

class Query;

// What a column of a stored form holds and how its text converts.
enum class ColumnKind {
    Text,          // the field's text as it stands
    Integer,       // the field's text as an integer
    Float,         // the field's text as a double
    Amount,        // the field's text as a double rounded half to even to the fen, as the form prints it
    Date,          // the field's text as a date and time
    PaymentMethod, // the caption of the checked payment method; no field
    Initials,      // the pinyin initials of the field's text; never loaded back
};

// One column of the documents table wy_djb and the entry field that holds it.
struct DocumentColumn
{
    const char* name;
    TextField EntryForm::*field; // none for the payment method
    ColumnKind kind;
};

// Every column of a stored form, in the order of the save's insert; loading a stored form assigns
// the fields in this order too.
extern const std::array<DocumentColumn, 41> DocumentColumns;

// The value that the column takes from the form: the field's text as it stands or converted by the
// column's kind. Raises EConvertError with the framework's text for a number or date that does not
// convert.
QVariant ColumnValue(const DocumentColumn& column, const EntryForm& form);
// The value of a field's text converted by a column kind; for every kind but the payment method.
QVariant FieldValue(const TextField& field, ColumnKind kind);

// Sets the query's parameters of the columns from first to last, in their order, each named as its
// column and valued as ColumnValue gives it.
void BindDocumentColumns(Query& query, const EntryForm& form, const char* first, const char* last);
