#!/usr/bin/env bash
# What the tests need beyond the program: readers of the files the program writes (PDF, XLS), OCR
# of printed pages, and a CUPS scheduler with a cups-pdf queue. Sourced by ./test after setup.sh.

cups_queue=QuorviPDF
cups_running() { LC_ALL=C lpstat -r 2>/dev/null | grep -q "scheduler is running"; }

# The machine's default printer, apart from the user's own (LPDEST, PRINTER, ~/.cups/lpoptions);
# empty for none.
machine_default_printer() {
    env -u LPDEST -u PRINTER HOME=/nonexistent LC_ALL=C lpstat -d 2>/dev/null \
        | sed -n 's/^system default destination: //p' || true
}

# Installing cups-pdf adds a queue of its own and makes it the default where the machine has none.
# The default is noted before anything here runs (a machine without CUPS has none; where the
# scheduler is stopped, once it is started) and left as it was at the end.
default_noted=false
note_default_printer() {
    default_printer=$(machine_default_printer)
    queues_before=$(LC_ALL=C lpstat -e 2>/dev/null || true)
    default_noted=true
}
if ! command -v lpstat >/dev/null; then
    default_printer="" queues_before="" default_noted=true
elif cups_running; then
    note_default_printer
fi

# CUPS goes back to having no default only when that queue is deleted, which is done with a queue
# that this run added and the tests do not use.
restore_default_printer() {
    local now
    now=$(machine_default_printer)
    [[ $now == "$default_printer" ]] && return
    if [[ -n $default_printer ]]; then
        "${sudo_cmd[@]}" /usr/sbin/lpadmin -d "$default_printer" \
            || echo "warning: the default printer $default_printer could not be set back" >&2
    elif [[ $now != "$cups_queue" ]] && ! grep -qxF "$now" <<<"$queues_before"; then
        "${sudo_cmd[@]}" /usr/sbin/lpadmin -x "$now" \
            || echo "warning: the queue $now, made the default printer by its install, could not be removed" >&2
    else
        echo "warning: the machine had no default printer and now has $now" >&2
    fi
}

install_missing qpdf poppler-utils python3-xlrd libreoffice-calc-nogui \
    cups printer-driver-cups-pdf tesseract-ocr tesseract-ocr-chi-sim

# The printing tests print on a real CUPS queue whose cups-pdf backend writes each job as a PDF file.
# The scheduler is started here where no service manager runs it. Without a scheduler or the queue
# that test is skipped, so a failure here only warns. CUPS 2.4 does not make an added queue the
# default; were one made so, it is set back below like the rest.
if ! cups_running; then
    "${sudo_cmd[@]}" /usr/sbin/cupsd || true
    for _ in $(seq 50); do
        cups_running && break
        sleep 0.2
    done
fi
if ! cups_running; then
    echo "warning: the CUPS scheduler does not run; the test on the print queue will be skipped" >&2
else
    $default_noted || note_default_printer
    if ! lpstat -p "$cups_queue" >/dev/null 2>&1; then
        "${sudo_cmd[@]}" /usr/sbin/lpadmin -p "$cups_queue" -E -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null \
            || echo "warning: the CUPS queue $cups_queue could not be added" >&2
    else
        # A queue that stopped after a failed job takes jobs again.
        "${sudo_cmd[@]}" /usr/sbin/cupsenable "$cups_queue" || true
        "${sudo_cmd[@]}" /usr/sbin/cupsaccept "$cups_queue" || true
    fi
    restore_default_printer
fi
