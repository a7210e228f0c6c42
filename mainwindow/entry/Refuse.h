#pragma once

#include <QString>

class TextField;

// Refuses an operation of a page: the message in a plain message box, the focus to the
// field at fault where there is one, then a silent cancellation that ends the operation and every
// operation that started it.
[[noreturn]] void Refuse(const QString& message, const TextField* fieldAtFault = nullptr);

// Refuses with the message and the focus on the field when the field is empty.
void RequireText(const TextField& field, const QString& message);
