#!/usr/bin/env bash
# Installs what the build and the tests need (Debian 12), then configures and builds into build/.
# Sourced by ./run and ./test with the targets to build: ./run the program folder alone
# (quorvi-dist), ./test everything (all).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libsqlcipher-dev sqlcipher libsodium-dev libjpeg62-turbo-dev
    fonts-noto-cjk qt6-translations-l10n
)
sudo_cmd=()
((EUID == 0)) || sudo_cmd=(sudo)

# Installs the packages of the list that are missing.
install_missing() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        "${sudo_cmd[@]}" apt-get update -qq
        "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}
install_missing "${packages[@]}"

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --parallel "$(nproc)" --target "$@"
