#pragma once

#include "errors.h"
#include "shell.h"

#include <QAbstractButton>
#include <exception>

// Runs one user action. An error must never cross the toolkit's signal and event machinery, so
// every slot goes through here: a cancellation ends the action silently, any other error ends it in
// the default error box.
template <class Action>
void guarded(Action&& action)
{
    try {
        action();
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        shell::showError(error.message());
    } catch (const std::exception& error) {
        shell::showError(QString::fromUtf8(error.what()));
    }
}

// Connects a button's click to a guarded action.
template <class Action>
void onClick(QAbstractButton* button, Action action)
{
    QObject::connect(button, &QAbstractButton::clicked, button, [action] { guarded(action); });
}
