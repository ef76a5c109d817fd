#!/usr/bin/env bash
# japanese-locale.sh DIR: ja_JP.UTF-8, and ja_JP.eucJP for the terminals that still use it,
# compiled into DIR, for tests run with LOCPATH=DIR, so that they need neither root nor the
# system's own list of generated locales. Needs the locale sources of Debian's package locales.
set -euo pipefail

readonly dir=${1:?usage: $0 DIR}
if [[ ! -e /usr/share/i18n/locales/ja_JP ]]; then
    echo "japanese-locale: no locale sources: install the package locales (scripts/install-deps test)" >&2
    exit 1
fi
mkdir -p "$dir"

# compile NAME CHARMAP
compile() {
    local name=$1 charmap=$2 status=0
    [[ -s $dir/$name/LC_CTYPE ]] && return 0
    # A warning (exit status 1) still leaves a working locale.
    localedef -i ja_JP -f "$charmap" "$dir/$name" || status=$?
    if [[ $status -gt 1 || ! -s $dir/$name/LC_CTYPE ]]; then
        echo "japanese-locale: localedef of $name failed with status $status" >&2
        exit 1
    fi
}

compile ja_JP.UTF-8 UTF-8
compile ja_JP.eucJP EUC-JP
