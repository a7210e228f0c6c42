#pragma once

#include <functional>

class EntryForm;

// 保存: stores the form on the page as one row of wy_djb. The document number is the key: a
// stored form with the same number is replaced, and the replacement is one change of the database,
// so that a failed insert leaves the stored form as it was. Every amount and the total are stored
// rounded half to even to the fen, as the form prints them. Also stores the four names in the
// settings, adds a payer unit that is not on file, runs printCurrentForm when printOnSave is set,
// then starts a new document and fills the payer list again.
//
// A form whose amounts the digit boxes cannot print is refused with the print's own message
// before anything is stored. A refusal cancels after its message; a text that does not convert
// raises EConvertError before the database is touched; a failed statement raises EDatabaseError.
// An error of the print comes after the form is stored and ends the save with the page still
// showing the stored form.
void SaveForm(EntryForm& form, bool printOnSave, const std::function<void()>& printCurrentForm);
