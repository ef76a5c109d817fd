#!/usr/bin/env bash
# Driverless (IPP Everywhere) printers of the print tests' own: CUPS's ippeveprinter behind
# queues made as Debian makes them for such printers (lpadmin -m everywhere), on a private
# scheduler. The printers announce themselves over DNS-SD, which speaks multicast, so all of it
# runs in a network namespace that has only the loopback interface, with a system bus and an
# avahi daemon of its own: nothing it sends can leave the machine. Making the namespace needs
# root; as another user (or where namespaces cannot be made) nothing is started, and the tests
# say why and are skipped.
#
#   driverless-printers.sh start DIR          namespace, bus, avahi, scheduler and printers
#   driverless-printers.sh stop DIR           stops all of it
#   driverless-printers.sh run DIR CMD...     CMD inside the namespace; exit 77 (skipped) without
#   driverless-printers.sh printer-off DIR Q  the printer of queue Q switched off (killed)
#   driverless-printers.sh printer-on DIR Q   and on again, at the same address, its jobs forgotten
#   driverless-printers.sh paper DIR Q LEVEL  sheets in its tray, by its own media page (0: empty)
#
# Clients reach the scheduler with CUPS_SERVER=DIR/cups/sock and CUPS_SERVERROOT=DIR/cups/conf.
# Its queues, each a printer of its own:
#   a4      the default, A4 paper (the attributes in driverless-a4.conf)
#   letter  ippeveprinter's own Letter printer
#   login   A4, asks for a name and password before it prints (-A)
#   restart A4, for the one test that switches it off and on during a job: CUPS keeps the sign of
#           a printer that forgot a job on the queue for good
set -euo pipefail

# shellcheck source=tests/support/loopback-namespace.sh
source "$(dirname "${BASH_SOURCE[0]}")/loopback-namespace.sh"
readonly Marker=.kyusei-driverless
readonly Queues=(a4 letter login restart)

die() { echo "driverless-printers: $*" >&2; exit 1; }

[[ $# -ge 2 ]] || die "usage: $0 start|stop|run|printer-off|printer-on|paper DIR ..."
action=$1
dir=${2%/}
shift 2
[[ $dir == /* && $dir != / ]] || die "DIR must be an absolute folder: $dir"

# Ports inside the namespace, which has them all to itself.
port_of() {
    case $1 in
        a4) echo 8631 ;;
        letter) echo 8632 ;;
        login) echo 8633 ;;
        restart) echo 8634 ;;
        *) die "no such printer: $1" ;;
    esac
}

# A driverless printer for queue, at its port.
start_queue_printer() {
    local queue=$1 options=()
    case $queue in
        a4 | restart) options=(-a "$A4Attributes") ;;
        letter) options=(-f "application/pdf,image/pwg-raster,image/urf") ;;
        login) options=(-A -a "$A4Attributes") ;;
    esac
    start_printer "$queue" "$(port_of "$queue")" "${options[@]}"
}

scheduler() {
    inside env CUPS_SERVER="$dir/cups/sock" CUPS_SERVERROOT="$dir/cups/conf" "$@"
}

start() {
    stop
    fresh_folder "$Marker" ippeveprinter avahi-daemon dbus-daemon nsenter unshare ip curl || return 0
    start_namespace
    start_bus_and_avahi
    for queue in "${Queues[@]}"; do
        start_queue_printer "$queue"
    done
    scheduler bash "$PrivateCups" start "$dir/cups" --no-queues
    for queue in "${Queues[@]}"; do
        scheduler lpadmin -p "$queue" -E -v "ipp://localhost:$(port_of "$queue")/ipp/print" -m everywhere \
            || die "cannot make queue $queue"
    done
    scheduler lpadmin -d a4
}

stop() {
    [[ -d $dir/pids ]] || return 0
    if running namespace >/dev/null; then
        scheduler bash "$PrivateCups" stop "$dir/cups" || true
    fi
    for queue in "${Queues[@]}"; do
        end "printer-$queue"
    done
    stop_namespace
}

# The tray of the printer's first paper source, as its media page sets it.
paper() {
    local queue=$1 level=$2 port page index size type
    port=$(port_of "$queue")
    page=$(inside curl -sf "http://localhost:$port/media") || die "no media page for $queue"
    page=$(sed 's/</\n</g' <<<"$page")
    index=$(grep -m1 -o 'select name="size[0-9]*' <<<"$page" | grep -o '[0-9]*$')
    [[ -n $index ]] || die "printer $queue has no paper source to fill"
    # What the tray holds stays; only its level changes.
    size=$(sed -n "/<select name=\"size$index\"/,/<\/select>/p" <<<"$page" |
        sed -n 's/^<option selected>\(.*\)$/\1/p' | head -1)
    type=$(sed -n "/<select name=\"type$index\"/,/<\/select>/p" <<<"$page" |
        sed -n 's/^<option selected>\(.*\)$/\1/p' | head -1)
    inside curl -sf -o /dev/null \
        "http://localhost:$port/media?size$index=$size&type$index=$type&level$index=$level" \
        || die "printer $queue did not take the paper level"
}

case $action in
    start) start ;;
    stop) stop ;;
    run) run_inside "$@" ;;
    # As its power goes: no goodbye to anyone.
    printer-off) end "printer-$1" KILL ;;
    printer-on) start_queue_printer "$1" ;;
    paper) paper "$1" "$2" ;;
    *) die "unknown action $action" ;;
esac
