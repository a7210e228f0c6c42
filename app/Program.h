#pragma once

// Starts the program: settings, the main window, the data module and the login dialog in that
// order, the start-up actions, the message loop, and the settings written at the end.
// Expects the application object to exist. Returns the exit code: 1 where the settings could not be
// read, after the error box, else 0.
int RunProgram();
