#!/usr/bin/env bash
# What the tests need beyond the program: readers of the files the program writes (PDF, XLS), OCR
# of printed pages, and a CUPS scheduler with a cups-pdf queue. Sourced by ./test after setup.sh.

install_missing qpdf poppler-utils python3-xlrd libreoffice-calc-nogui \
    cups printer-driver-cups-pdf tesseract-ocr tesseract-ocr-chi-sim

# The printing tests print on a real CUPS queue whose cups-pdf backend writes each job as a PDF file.
# The scheduler is started here where no service manager runs it. Without a scheduler or the queue
# that test is skipped, so a failure here only warns.
cups_queue=QuorviPDF
cups_running() { LC_ALL=C lpstat -r 2>/dev/null | grep -q "scheduler is running"; }
if ! cups_running; then
    "${sudo_cmd[@]}" /usr/sbin/cupsd || true
    for _ in $(seq 50); do
        cups_running && break
        sleep 0.2
    done
fi
if ! cups_running; then
    echo "warning: the CUPS scheduler does not run; the test on the print queue will be skipped" >&2
elif ! lpstat -p "$cups_queue" >/dev/null 2>&1; then
    "${sudo_cmd[@]}" /usr/sbin/lpadmin -p "$cups_queue" -E -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null \
        || echo "warning: the CUPS queue $cups_queue could not be added" >&2
else
    # A queue that stopped after a failed job takes jobs again.
    "${sudo_cmd[@]}" /usr/sbin/cupsenable "$cups_queue" || true
    "${sudo_cmd[@]}" /usr/sbin/cupsaccept "$cups_queue" || true
fi

