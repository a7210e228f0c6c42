#!/usr/bin/env bash
# Installs what the build and the tests need (Debian 12), then configures and builds into build/.
# Sourced by ./run and ./test.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libsqlcipher-dev sqlcipher libsodium-dev libjpeg62-turbo-dev
    fonts-noto-cjk qt6-translations-l10n
    qpdf poppler-utils python3-xlrd libreoffice-calc-nogui
    cups printer-driver-cups-pdf tesseract-ocr tesseract-ocr-chi-sim
)
sudo_cmd=()
((EUID == 0)) || sudo_cmd=(sudo)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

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

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --parallel "$(nproc)"
