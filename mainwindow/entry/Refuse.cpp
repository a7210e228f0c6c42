/*
 * Shows the refusal message, focuses any field given, then aborts; RequireText refuses only an
 * empty field.
 */
#include "Refuse.h"

#include "errors.h"
#include "shell.h"
#include "textfield.h"

void Refuse(const QString& message, const TextField* fieldAtFault)
{
    shell::showMessage(message);
    if (fieldAtFault)
        fieldAtFault->setFocus();
    Abort();
}

void RequireText(const TextField& field, const QString& message)
{
    if (field.isEmpty())
        Refuse(message, &field);
}
