#pragma once

class Connection;

// Adds stored forms and payer units to a database as years of use leave it: the forms numbered on
// from the largest stored number, dated over two years, each with one of the added payers and the
// columns that a save writes. One change of the database, made by the database engine itself.
void AddStoredForms(Connection& connection, int forms, int payers);
