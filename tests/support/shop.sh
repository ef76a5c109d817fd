#!/usr/bin/env bash
# A shop of the print tests' own: several counters print to one print server, reached over TCP,
# or through a queue of their own scheduler that forwards to it. Everything runs in a network
# namespace that has only the loopback interface (checked before anything listens), with a
# system bus and an avahi daemon for the shop's driverless printer. Making the namespace needs
# root; as another user (or where namespaces cannot be made) nothing is started, and the tests
# say why and are skipped.
#
#   shop.sh start DIR              the namespace, the printer, the schedulers and their queues
#   shop.sh stop DIR               stops all of it
#   shop.sh run DIR CMD...         CMD inside the namespace; exit 77 (skipped) without
#   shop.sh apart DIR CMD...       CMD in a network namespace of its own besides (only lo): a
#                                  counter that reaches the schedulers by their sockets alone,
#                                  and no printer's address
#   shop.sh printer-off DIR        the shop's printer switched off (killed)
#   shop.sh printer-on DIR         and on again, at the same address, its jobs forgotten
#                                  (while DIR/printer-busy is there, it takes its time over a job)
#   shop.sh scheduler DIR NAME ACTION [OPTIONS]
#                                  private-cupsd.sh's ACTION (stop, crash, relaunch…) for the
#                                  scheduler NAME
#
# The schedulers, each in DIR/NAME (socket DIR/NAME/sock, client files DIR/NAME/conf):
#   server   the shop's print server, on 127.0.0.1:8631 besides its socket:
#              shop     the shop's driverless printer (ippeveprinter, 127.0.0.1:8640), its default
#              desk     a class of desk-1 and desk-2, printers of the tests' own backend (see
#                       test-backend), desk-2 stopped, so that every job goes to desk-1
#              spare    a printer of the tests' own backend, for a test to set as it needs
#              secretive  a printer of the tests' own backend that takes five seconds over a job,
#                       under a policy that tells no one but the server's administrators a job's
#                       uuid (private-jobs, private-cupsd.sh)
#              asks-for-login  a printer of the tests' own backend that holds every job until
#                       someone gives the server a user name and password for it
#   counter  a counter's own scheduler, on its socket alone:
#              relay    forwards every job to the server's shop queue, as a queue that the
#                       desktop made for a shared printer does (CUPS's ipp backend), its default
#              relay-spare  forwards to the server's spare queue in the same way
#   full     another print server, on 127.0.0.1:8632, whose subscriptions are all taken
#            (MaxSubscriptions), as other counters' left behind take them:
#              shop     a printer of the tests' own backend that prints in a second
#   login    another print server, on 127.0.0.1:8633, that asks for a user name and password
#            (Basic) before it takes a job, as a shop's server that counts who prints does:
#              shop     a printer of the tests' own backend that prints in a second
# More set-ups (a proxy before a server, a server that asks for a login, one that speaks TLS
# alone) are schedulers and queues added to start, and a line each above.
set -euo pipefail

# shellcheck source=tests/support/loopback-namespace.sh
source "$(dirname "${BASH_SOURCE[0]}")/loopback-namespace.sh"
readonly Ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
readonly Marker=.kyusei-shop
readonly Schedulers=(server counter full login)
readonly ServerAddress=127.0.0.1:8631
readonly FullAddress=127.0.0.1:8632
readonly LoginAddress=127.0.0.1:8633
readonly PrinterPort=8640
# Subscriptions the full server takes in all.
readonly SubscriptionsAtMost=4

die() { echo "shop: $*" >&2; exit 1; }

[[ $# -ge 2 ]] || die "usage: $0 start|stop|run|apart|printer-off|printer-on|scheduler DIR ..."
action=$1
dir=${2%/}
shift 2
[[ $dir == /* && $dir != / ]] || die "DIR must be an absolute folder: $dir"
# A local socket path is limited to 107 bytes; the schedulers' are DIR/NAME/sock.
[[ ${#dir} -le 80 ]] || die "DIR is too long for the schedulers' sockets: $dir"

# in_scheduler NAME COMMAND...: COMMAND in the namespace, as a client of scheduler NAME.
in_scheduler() {
    local name=$1
    shift
    inside env CUPS_SERVER="$dir/$name/sock" CUPS_SERVERROOT="$dir/$name/conf" "$@"
}

# start_scheduler NAME [private-cupsd.sh start options]
start_scheduler() {
    local name=$1
    shift
    in_scheduler "$name" bash "$PrivateCups" start "$dir/$name" --no-queues "$@"
}

# add_queue SCHEDULER NAME [lpadmin options]
add_queue() {
    local scheduler=$1 name=$2
    shift 2
    in_scheduler "$scheduler" lpadmin -p "$name" -E "$@" 2>>"$dir/log/lpadmin" \
        || { cat "$dir/log/lpadmin" >&2; die "cannot make queue $name on $scheduler"; }
}

start_printer_of_the_shop() {
    # A job takes a second, not the quarter of a minute ippeveprinter takes by itself, and as
    # long as DIR/printer-busy is there: the printer is busy with it.
    printf '#!/bin/sh\nsleep 1\nwhile [ -e "%s/printer-busy" ]; do sleep 0.1; done\n' "$dir" \
        >"$dir/conf/print-a-page"
    chmod 755 "$dir/conf/print-a-page"
    start_printer shop "$PrinterPort" -a "$A4Attributes" -c "$dir/conf/print-a-page"
}

# Subscriptions that no one cancels, with a day's lease, until the server takes no more.
fill_subscriptions() {
    local request=$dir/conf/subscribe.test
    cat >"$request" <<'EOF'
{
  OPERATION Create-Printer-Subscriptions
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR name requesting-user-name another-counter
  GROUP subscription-attributes-tag
  ATTR keyword notify-pull-method ippget
  ATTR keyword notify-events job-completed
  ATTR integer notify-lease-duration 86400
  STATUS successful-ok
}
EOF
    for _ in $(seq "$SubscriptionsAtMost"); do
        inside ipptool -T 5 "ipp://$FullAddress/printers/shop" "$request" >/dev/null \
            || die "the full server took fewer subscriptions than $SubscriptionsAtMost"
    done
}

start() {
    stop
    fresh_folder "$Marker" ippeveprinter ipptool avahi-daemon dbus-daemon nsenter unshare ip curl ||
        return 0
    start_namespace
    start_bus_and_avahi
    start_printer_of_the_shop

    start_scheduler server --listen "$ServerAddress"
    add_queue server shop -v "ipp://127.0.0.1:$PrinterPort/ipp/print" -m everywhere
    add_queue server desk-1 -v kyusei-test:/sleep=1 -P "$Ppd"
    add_queue server desk-2 -v kyusei-test:/sleep=1 -P "$Ppd"
    in_scheduler server cupsdisable desk-2
    for member in desk-1 desk-2; do
        in_scheduler server lpadmin -p "$member" -c desk
    done
    in_scheduler server cupsenable desk
    in_scheduler server cupsaccept desk
    add_queue server spare -v kyusei-test:/sleep=1 -P "$Ppd"
    add_queue server secretive -v kyusei-test:/sleep=5 -P "$Ppd" -o printer-op-policy=private-jobs
    add_queue server asks-for-login -v kyusei-test:/exit=auth-required -P "$Ppd"
    in_scheduler server lpadmin -d shop

    start_scheduler counter
    add_queue counter relay -v "ipp://$ServerAddress/printers/shop" -P "$Ppd"
    add_queue counter relay-spare -v "ipp://$ServerAddress/printers/spare" -P "$Ppd"
    in_scheduler counter lpadmin -d relay

    start_scheduler full --listen "$FullAddress" --set "MaxSubscriptions $SubscriptionsAtMost"
    add_queue full shop -v kyusei-test:/sleep=1 -P "$Ppd"
    in_scheduler full lpadmin -d shop
    fill_subscriptions

    # A login for every operation that makes a job or gives it a document; a client on the
    # server's own socket is known by its credentials and never asked.
    start_scheduler login --listen "$LoginAddress" \
        --set "<Policy login>" \
        --set "<Limit Create-Job Print-Job Print-URI Validate-Job Send-Document>" \
        --set "AuthType Basic" --set "Require valid-user" \
        --set "Order allow,deny" --set "Allow all" --set "</Limit>" \
        --set "<Limit All>" --set "Order allow,deny" --set "Allow all" --set "</Limit>" \
        --set "</Policy>" --set "DefaultPolicy login"
    add_queue login shop -v kyusei-test:/sleep=1 -P "$Ppd"
    in_scheduler login lpadmin -d shop
}

stop() {
    [[ -d $dir/pids ]] || return 0
    if running namespace >/dev/null; then
        for name in "${Schedulers[@]}"; do
            [[ -d $dir/$name ]] && in_scheduler "$name" bash "$PrivateCups" stop "$dir/$name"
        done
    fi
    end printer-shop
    stop_namespace
}

case $action in
    start) start ;;
    stop) stop ;;
    run) run_inside "$@" ;;
    apart)
        # Checked as the shop's own is, before the command runs.
        run_inside unshare -n -- sh -c \
            '[ "$(ip -o link show | wc -l)" -eq 1 ] && ip -o link show lo >/dev/null &&
             ip link set lo up && exec "$@"' sh "$@"
        ;;
    # As its power goes: no goodbye to anyone.
    printer-off) end printer-shop KILL ;;
    printer-on) start_printer_of_the_shop ;;
    scheduler)
        [[ $# -ge 2 ]] || die "usage: $0 scheduler DIR NAME ACTION [OPTIONS]"
        name=$1
        shift
        in_scheduler "$name" bash "$PrivateCups" "$1" "$dir/$name" "${@:2}"
        ;;
    *) die "unknown action $action" ;;
esac
