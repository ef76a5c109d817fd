#!/usr/bin/env bash
# A CUPS scheduler of the print tests' own, so that they print on real queues without using or
# changing the machine's printers.
#
#   private-cupsd.sh start DIR [--no-queues]   a fresh scheduler in DIR, ready when this returns
#   private-cupsd.sh stop DIR                  stops the scheduler started in DIR
#
# Clients reach it with CUPS_SERVER=DIR/sock and CUPS_SERVERROOT=DIR/conf, PRINTER and LPDEST
# unset. Its queues, each made from the generic PDF driver and writing its PDF to DIR/out/NAME.pdf
# (the spool in DIR/spool keeps every document as it came):
#   a4         the default, A4 paper
#   letter     Letter paper
#   stopped    stopped: it takes jobs and holds them
#   rejecting  refuses every job
#   spare      accepting and idle, for a test to stop or make refuse while it prints
#   broken     takes jobs, but its device (a file in a missing folder) cannot be opened
#   slow       takes a minute over each job, as a busy printer does
# With --no-queues it has none at all, and so no default either.
set -euo pipefail

# Debian installs the scheduler and the tools that set it up in /usr/sbin, which is not in a
# normal user's PATH.
export PATH=/usr/sbin:/usr/bin:/sbin:/bin${PATH:+:$PATH}

readonly Ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
readonly Marker=.kyusei-private-cupsd

die() { echo "private-cupsd: $*" >&2; exit 1; }

[[ $# -ge 2 ]] || die "usage: $0 start|stop DIR [--no-queues]"
action=$1
dir=$2
queues=yes
[[ ${3:-} == --no-queues ]] && queues=no
[[ $dir == /* && $dir != / ]] || die "DIR must be an absolute folder: $dir"
dir=${dir%/}
# A local socket path is limited to 107 bytes.
[[ ${#dir} -le 96 ]] || die "DIR is too long for a socket path: $dir"

# Without CUPS_SERVERROOT the client tools read the machine's own /etc/cups.
export CUPS_SERVER=$dir/sock CUPS_SERVERROOT=$dir/conf
unset PRINTER LPDEST

# The scheduler's pid, when the one started in dir still runs.
running_pid() {
    local pid
    pid=$(cat "$dir/cupsd.pid" 2>/dev/null) || return 1
    [[ $pid =~ ^[0-9]+$ ]] || return 1
    tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | grep -qF -- "-c $dir/conf/cupsd.conf" || return 1
    echo "$pid"
}

stop() {
    local pid
    if pid=$(running_pid); then
        kill -TERM "$pid" 2>/dev/null || true
        for _ in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$pid" 2>/dev/null; then
            echo "private-cupsd: scheduler $pid did not stop, killing it" >&2
            kill -KILL "$pid" 2>/dev/null || true
        fi
    fi
    rm -f "$dir/cupsd.pid"
}

write_config() {
    mkdir -p "$dir"/{conf,spool/tmp,cache,state,log,out,home}
    cat >"$dir/conf/cupsd.conf" <<EOF
Listen $dir/sock
Browsing Off
WebInterface No
PreserveJobFiles Yes
PreserveJobHistory Yes
MaxJobs 0
LogLevel info
DefaultPolicy allow-all
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy allow-all>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
EOF
    {
        echo "FileDevice Yes"
        echo "ServerRoot $dir/conf"
        echo "StateDir $dir/state"
        echo "CacheDir $dir/cache"
        echo "RequestRoot $dir/spool"
        echo "TempDir $dir/spool/tmp"
        echo "AccessLog $dir/log/access_log"
        echo "ErrorLog $dir/log/error_log"
        echo "PageLog $dir/log/page_log"
        echo "Printcap $dir/state/printcap"
        # cupsd refuses to run its filters as root; as another user it runs them as that user.
        if [[ $(id -u) -eq 0 ]]; then
            echo "User lp"
            echo "Group lp"
        fi
    } >"$dir/conf/cups-files.conf"
}

launch() {
    local cupsd=(cupsd -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf")
    local pid
    if [[ $(id -u) -eq 0 ]] && unshare --mount --propagation private true 2>/dev/null; then
        # In a mount namespace of its own, with empty folders over the machine's CUPS state,
        # nothing this scheduler does can reach the machine's own scheduler or its files.
        local hide='mount -n -t tmpfs tmpfs /run'
        for folder in /etc/cups /var/spool/cups /var/cache/cups /var/log/cups /var/lib/cups; do
            [[ -d $folder ]] && hide+=" && mount -n -t tmpfs tmpfs $folder"
        done
        setsid unshare --mount --propagation private -- sh -c "$hide && exec \"\$@\"" sh "${cupsd[@]}" \
            </dev/null >"$dir/log/cupsd.out" 2>&1 &
    else
        # Not root, or no mount namespaces here (a container without the right): its own
        # ServerRoot, StateDir, CacheDir, RequestRoot and socket keep it to this folder.
        setsid "${cupsd[@]}" </dev/null >"$dir/log/cupsd.out" 2>&1 &
    fi
    pid=$!
    echo "$pid" >"$dir/cupsd.pid"
    for _ in $(seq 200); do
        if ! kill -0 "$pid" 2>/dev/null; then
            cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
            die "the scheduler did not start"
        fi
        lpstat -r 2>/dev/null | grep -q 'is running' && return 0
        sleep 0.05
    done
    stop
    die "the scheduler did not answer"
}

# add_queue NAME [lpadmin options]: a queue printing to DIR/out/NAME.pdf, unless a device
# (-v) or a driver (-P) is given.
add_queue() {
    local name=$1
    shift
    lpadmin -p "$name" -E -v "file://$dir/out/$name.pdf" -P "$Ppd" "$@" 2>>"$dir/log/lpadmin" \
        || { cat "$dir/log/lpadmin" >&2; die "cannot make queue $name"; }
}

# The generic PDF driver with a last filter that waits a minute before it passes the job on.
write_slow_driver() {
    mkdir -p "$dir/filter"
    printf '#!/bin/sh\nsleep 60\nexec cat ${6:+"$6"}\n' >"$dir/filter/slow"
    chmod 755 "$dir/filter" "$dir/filter/slow"
    sed "s|^\*cupsFilter: .*|*cupsFilter: \"application/vnd.cups-pdf 0 $dir/filter/slow\"|" "$Ppd" >"$dir/slow.ppd"
}

start() {
    command -v cupsd >/dev/null || die "cupsd is missing (Debian package cups)"
    [[ -r $Ppd ]] || die "$Ppd is missing (Debian package cups-filters)"
    stop
    # Only a folder made by this script is ever emptied.
    if [[ -e $dir ]]; then
        [[ -f $dir/$Marker || -z $(ls -A "$dir") ]] || die "$dir exists and was not made by this script"
        rm -rf "${dir:?}"
    fi
    mkdir -p "$dir"
    touch "$dir/$Marker"
    if [[ $(id -u) -eq 0 ]] && ! setpriv --reuid=lp --regid=lp --init-groups test -x "$dir"; then
        die "the queues' filters run as user lp, who cannot reach $dir"
    fi
    write_config
    launch
    [[ $queues == yes ]] || return 0
    add_queue a4 -o PageSize=A4
    add_queue letter -o PageSize=Letter
    add_queue stopped
    add_queue rejecting
    add_queue spare
    add_queue broken -v "file://$dir/missing/broken.pdf"
    write_slow_driver
    add_queue slow -P "$dir/slow.ppd"
    lpadmin -d a4
    cupsdisable stopped
    cupsreject rejecting
}

case $action in
    start) start ;;
    stop) stop ;;
    *) die "unknown action $action" ;;
esac
