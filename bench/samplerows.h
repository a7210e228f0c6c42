#pragma once

#include "ReportPages.h"

// A payment form as the print buffer gives it to the shipped template, numbered and paid by the
// payer unit; every other field of the template stays empty.
ReportRow sampleRow(const ReportTemplate& form, int number, const QString& payer = QStringLiteral("长沙市财政局"));
