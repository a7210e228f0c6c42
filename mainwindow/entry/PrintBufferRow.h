#pragma once

class EntryForm;

// The print buffer wy_djb_bb, from which the report prints: one row per form, holding everything
// the printed form shows, prepared for its boxes: every amount one character per digit box, the
// total also in capital numerals, the payment date in year, month and day, the payment method as
// four ticks and the receipt title.
//
// Both operations first store the four names of the page in the settings and fill the empty
// amounts with "0". An amount that the digit boxes cannot show is refused with a message before
// the buffer is touched. A refusal cancels, a text that does not convert raises EConvertError and
// a failed statement EDatabaseError; each ends the operation that called them too.

// "print": the buffer holds the form on the page alone. Refuses an empty payer, date or number.
void WritePrintRow(EntryForm& form);

// "print2": the form on the page is added to the rows that the buffer holds, without those checks.
void AppendPrintRow(EntryForm& form);

// Empties the buffer.
void EmptyPrintBuffer();

// Refuses the form when one of its amounts or its total lies beyond what its eight digit boxes
// print (999999.99, or -99999.99 below zero), naming that amount as its field shows it.
void RefuseAmountsBeyondTheBoxes(const EntryForm& form);
