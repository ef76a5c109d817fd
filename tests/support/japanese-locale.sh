#!/usr/bin/env bash
# japanese-locale.sh DIR: ja_JP.UTF-8 compiled into DIR, for tests run with LOCPATH=DIR, so that
# they need neither root nor the system's own list of generated locales. Needs the locale
# sources of Debian's package locales.
set -euo pipefail

readonly dir=${1:?usage: $0 DIR}
[[ -s $dir/ja_JP.UTF-8/LC_CTYPE ]] && exit 0
if [[ ! -e /usr/share/i18n/locales/ja_JP ]]; then
    echo "japanese-locale: no locale sources: install the package locales (scripts/install-deps test)" >&2
    exit 1
fi
mkdir -p "$dir"
# A warning (exit status 1) still leaves a working locale.
status=0
localedef -i ja_JP -f UTF-8 "$dir/ja_JP.UTF-8" || status=$?
if [[ $status -gt 1 || ! -s $dir/ja_JP.UTF-8/LC_CTYPE ]]; then
    echo "japanese-locale: localedef failed with status $status" >&2
    exit 1
fi
