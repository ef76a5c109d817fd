#!/usr/bin/env bash
# A CUPS scheduler of the print tests' own, so that they print on real queues without using or
# changing the machine's printers.
#
#   private-cupsd.sh start DIR [--no-queues] [--listen ADDRESS:PORT] [--set 'DIRECTIVE VALUE']...
#                                              a fresh scheduler in DIR, ready when this returns;
#                                              --listen has it take connections over TCP too
#                                              (only in a network namespace of loopback alone),
#                                              --set adds a line to its cupsd.conf
#   private-cupsd.sh stop DIR                  stops the scheduler started in DIR
#   private-cupsd.sh crash DIR                 kills it and its backends at once, as a crash or a
#                                              power cut does: nothing unsaved is written
#   private-cupsd.sh relaunch DIR [--history yes|no] [--saves-after SECONDS]
#                                 [--max-request-size BYTES] [--set 'DIRECTIVE VALUE']...
#                                              starts it again on what DIR holds, keeping (yes) or
#                                              not keeping (no) the history of ended jobs,
#                                              writing what changed to disk SECONDS after (30,
#                                              as CUPS does by default), and refusing requests
#                                              larger than BYTES (0: any size, the default);
#                                              --set puts a line of cupsd.conf in the place of
#                                              the directive's own
#
# Clients reach it with CUPS_SERVER=DIR/sock and CUPS_SERVERROOT=DIR/conf, PRINTER and LPDEST
# unset. Its queues, each made from the generic PDF driver and writing its PDF to DIR/out/NAME.pdf
# (DIR/sent/JOB.pdf keeps every document as it came to a queue with a driver; the scheduler's log
# says what became of every job, though the program removes what it printed):
#   a4         the default, A4 paper
#   letter     Letter paper
#   stopped    stopped: it takes jobs and holds them
#   rejecting  refuses every job
#   spare      accepting and idle, for a test to stop or make refuse while it prints
#   broken     takes jobs, but its device (a file in a missing folder) cannot be opened
#   slow       takes a minute over each job, as a busy printer does
# and, as Debian sets printers up:
#   cups-pdf   Debian's PDF printer (printer-driver-cups-pdf): A4 by its driver, no margins of
#              its own. Its backend writes to DIR/out/cups-pdf/ where it can run (as root, in a
#              mount namespace that gives it a configuration of its own); elsewhere the queue
#              writes the driver's PostScript to DIR/out/cups-pdf.ps
#   held       holds every job until it is released (job-hold-until-default=indefinite)
#   margins    A4 with margins of its own wider than 15 mm at the left (20 mm) and the foot
#              (25 mm)
#   raw        no driver, so no paper of its own: the system's paper is the one to print on; a
#              printer of the tests' own backend that keeps what it is sent
# and printers of the tests' own backend (see test-backend), each doing one thing with every job:
#   hang                 prints for ten minutes
#   two-seconds          prints in two seconds
#   paper-out            runs out of paper and stays so
#   paper-jam            jams and stays so
#   paper-out-a-moment   runs out of paper for a moment, then prints
#   low-supplies         reports low paper and toner all along (-report, -warning), and prints
#   busy-low-toner       reports low toner all along, and prints for ten minutes: a job sent
#                        after another waits behind it
#   printer-cancels      cancels the job
#   printer-stops        stops the queue
#   printer-fails        fails the job, and the queue stops, as set for it
#   printer-aborts       fails the job, and the queue aborts it, as set for it
#   printer-holds        holds the job
#   printer-asks-for-login  holds the job until the user gives a name and password
#   paper-warning        reports an empty tray as driverless printers do (media-empty-warning,
#                        media-needed-warning), and waits for paper
#   printer-restarts     restarts during the job and forgets it, and says so as CUPS's ipp
#                        backend does before it takes the job for completed
# and one that cannot be reached:
#   unreachable          a network printer (socket://) on a port of this machine no one listens on
# With --no-queues it has none at all, and so no default either. Besides its own policy, for every
# queue, it has private-jobs, for a queue to be set to (printer-op-policy), under which no one but
# its administrators, who are authenticated, is told a job's uuid.
set -euo pipefail

# Debian installs the scheduler and the tools that set it up in /usr/sbin, which is not in a
# normal user's PATH.
export PATH=/usr/sbin:/usr/bin:/sbin:/bin${PATH:+:$PATH}

readonly Ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
readonly Marker=.kyusei-private-cupsd
readonly CupsPdfPpd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
readonly CupsPdfBackend=/usr/lib/cups/backend/cups-pdf
readonly SystemServerBin=/usr/lib/cups
TestBackend=$(dirname "${BASH_SOURCE[0]}")/test-backend
readonly TestBackend
# Set by launch when the scheduler runs in a mount namespace of its own.
namespaced=no

die() { echo "private-cupsd: $*" >&2; exit 1; }

[[ $# -ge 2 ]] || die "usage: $0 start|stop|crash|relaunch DIR [--no-queues|--history yes|no]"
action=$1
dir=$2
queues=yes
[[ ${3:-} == --no-queues ]] && queues=no
history=
saves_after=
max_request_size=
listens=()
settings=()
shift 2
[[ ${1:-} == --no-queues ]] && shift
while [[ $# -ge 2 ]]; do
    case $1 in
        --listen)
            [[ $2 =~ ^127\.[0-9.]+:[0-9]+$ ]] || die "--listen is a loopback address and port"
            listens+=("$2")
            ;;
        --set) settings+=("$2") ;;
        --history)
            [[ $2 == yes || $2 == no ]] || die "--history is yes or no"
            history=$2
            ;;
        --saves-after)
            [[ $2 =~ ^[0-9]+$ ]] || die "--saves-after is a number of seconds"
            saves_after=$2
            ;;
        --max-request-size)
            [[ $2 =~ ^[0-9]+$ ]] || die "--max-request-size is a number of bytes"
            max_request_size=$2
            ;;
        *) die "unknown option $1" ;;
    esac
    shift 2
done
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

# Every process of the scheduler's session, the scheduler's own backends and filters with it,
# killed at once.
crash() {
    local pid session
    pid=$(running_pid) || die "no scheduler runs in $dir"
    session=$(ps -o sid= -p "$pid" | tr -d ' ')
    # shellcheck disable=SC2046 # one pid a word
    kill -KILL $(ps -e -o pid=,sid= | awk -v s="$session" '$2 == s { print $1 }') 2>/dev/null || true
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    rm -f "$dir/cupsd.pid"
}

relaunch() {
    [[ -f $dir/$Marker ]] || die "$dir was not made by this script"
    running_pid >/dev/null && die "a scheduler already runs in $dir"
    if [[ -n $history ]]; then
        local value=Yes
        [[ $history == no ]] && value=No
        sed -i "s/^PreserveJobHistory .*/PreserveJobHistory $value/" "$dir/conf/cupsd.conf"
    fi
    if [[ -n $saves_after ]]; then
        sed -i '/^DirtyCleanInterval /d' "$dir/conf/cupsd.conf"
        echo "DirtyCleanInterval $saves_after" >>"$dir/conf/cupsd.conf"
    fi
    if [[ -n $max_request_size ]]; then
        sed -i '/^MaxRequestSize /d' "$dir/conf/cupsd.conf"
        echo "MaxRequestSize $max_request_size" >>"$dir/conf/cupsd.conf"
    fi
    local setting
    for setting in "${settings[@]}"; do
        sed -i "/^${setting%% *} /d" "$dir/conf/cupsd.conf"
        echo "$setting" >>"$dir/conf/cupsd.conf"
    done
    launch
}

write_config() {
    local address setting
    mkdir -p "$dir"/{conf,spool/tmp,cache,state,log,out,home}
    {
        for address in "${listens[@]}"; do
            echo "Listen $address"
        done
        # Clients name it by its address, and its queues are for every client, as a shop's are.
        if [[ ${#listens[@]} -gt 0 ]]; then
            echo "ServerAlias *"
            echo "DefaultShared Yes"
        fi
    } >"$dir/conf/cupsd.conf"
    cat >>"$dir/conf/cupsd.conf" <<EOF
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
<Policy private-jobs>
  JobPrivateAccess @SYSTEM
  JobPrivateValues job-uuid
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
        echo "ServerBin $dir/serverbin"
        # cupsd refuses to run its filters as root; as another user it runs them as that user.
        if [[ $(id -u) -eq 0 ]]; then
            echo "User lp"
            echo "Group lp"
        fi
    } >"$dir/conf/cups-files.conf"
    # After the defaults, which they may change.
    for setting in "${settings[@]}"; do
        echo "$setting" >>"$dir/conf/cupsd.conf"
    done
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
        # cups-pdf reads its configuration from /etc/cups only: there, one of this scheduler's.
        [[ -d /etc/cups ]] && hide+=" && cp '$dir/conf/cups-pdf-kyusei.conf' /etc/cups/"
        namespaced=yes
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
        # lpstat answers in the user's language (スケジューラーは実行中です under ja_JP).
        LC_ALL=C lpstat -r 2>/dev/null | grep -q 'is running' && return 0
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
    lpadmin -p "$name" -E -v "file://$dir/out/$name.pdf" -P "$dir/generic.ppd" "$@" 2>>"$dir/log/lpadmin" \
        || { cat "$dir/log/lpadmin" >&2; die "cannot make queue $name"; }
}

# The drivers the queues are made from, each with a first filter that keeps the document as it
# came in DIR/sent/JOB.pdf: the program removes what it printed from the scheduler's spool,
# and the tests read what it sent all the same.
write_keeping_drivers() {
    mkdir -p "$dir/filter" "$dir/sent"
    chmod 755 "$dir/filter"
    [[ $(id -u) -eq 0 ]] && chown lp "$dir/sent"
    printf '#!/bin/sh\ncat ${6:+"$6"} | tee "%s/sent/$1.pdf"\n' "$dir" >"$dir/filter/keep-sent"
    chmod 755 "$dir/filter/keep-sent"
    local keep="*cupsPreFilter: \"application/pdf 0 $dir/filter/keep-sent\""
    sed "s|^\*cupsFilter: .*|&\n$keep|" "$Ppd" >"$dir/generic.ppd"
    { cat "$CupsPdfPpd"; echo "$keep"; } >"$dir/cups-pdf.ppd"
}

# The generic PDF driver with a last filter that waits a minute before it passes the job on.
write_slow_driver() {
    mkdir -p "$dir/filter"
    # A cancel ends the wait too: a sleep left holding the filter's output would keep the
    # queue busy for its minute.
    printf '#!/bin/sh\ntrap '"'"'kill $wait; exit 1'"'"' TERM\nsleep 60 & wait=$!\nwait $wait\nexec cat ${6:+"$6"}\n' >"$dir/filter/slow"
    chmod 755 "$dir/filter" "$dir/filter/slow"
    sed "s|^\*cupsFilter: .*|*cupsFilter: \"application/vnd.cups-pdf 0 $dir/filter/slow\"|" "$dir/generic.ppd" >"$dir/slow.ppd"
}

# For cups-pdf's backend, which runs as root as its mode asks: every document into
# DIR/out/cups-pdf, nothing in the machine's folders.
write_cups_pdf_config() {
    mkdir -p "$dir/out/cups-pdf" "$dir/cups-pdf-spool"
    printf '%s\n' "Out $dir/out/cups-pdf" "AnonDirName $dir/out/cups-pdf" \
        "Spool $dir/cups-pdf-spool" "Log $dir/log" "Grp lp" >"$dir/conf/cups-pdf-kyusei.conf"
}

# The generic PDF driver on A4, with margins of 20 mm at the left and 25 mm at the foot.
write_margins_driver() {
    sed 's|^\*ImageableArea A4/A4: .*|*ImageableArea A4/A4: "56.69 70.87 577 806"|' "$dir/generic.ppd" >"$dir/margins.ppd"
}

add_debian_queues() {
    if [[ $namespaced == yes && -x $CupsPdfBackend ]]; then
        add_queue cups-pdf -v cups-pdf:/kyusei -P "$dir/cups-pdf.ppd"
    else
        # As another user than root the scheduler cannot run cups-pdf's backend (mode 0700,
        # root's), and as root outside a namespace it would read the machine's configuration.
        add_queue cups-pdf -v "file://$dir/out/cups-pdf.ps" -P "$dir/cups-pdf.ppd"
    fi
    add_queue held -o job-hold-until-default=indefinite
    write_margins_driver
    add_queue margins -P "$dir/margins.ppd" -o PageSize=A4
    # CUPS writes nothing of a queue without a driver to a file device: a printer that takes
    # the document as it comes instead.
    lpadmin -p raw -E -v kyusei-test:/keep -m raw 2>>"$dir/log/lpadmin" \
        || { cat "$dir/log/lpadmin" >&2; die "cannot make queue raw"; }
}

# The system's filters and backends, with the tests' own backend beside them (see test-backend),
# for this scheduler only.
write_server_bin() {
    local bin=$dir/serverbin entry
    mkdir -p "$bin/backend"
    for entry in "$SystemServerBin"/*; do
        [[ ${entry##*/} == backend ]] || ln -s "$entry" "$bin/"
    done
    for entry in "$SystemServerBin"/backend/*; do
        ln -s "$entry" "$bin/backend/"
    done
    install -m 755 "$TestBackend" "$bin/backend/kyusei-test"
}

# A TCP port of this machine that no one listens on.
closed_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# add_test_queue NAME STEPS [lpadmin options]: a queue of the tests' own backend, doing STEPS
# with every job.
add_test_queue() {
    local name=$1 steps=$2
    shift 2
    add_queue "$name" -v "kyusei-test:/$steps" "$@"
}

start() {
    command -v cupsd >/dev/null || die "cupsd is missing (Debian package cups)"
    [[ -r $Ppd ]] || die "$Ppd is missing (Debian package cups-filters)"
    [[ -r $CupsPdfPpd ]] || die "$CupsPdfPpd is missing (Debian package printer-driver-cups-pdf)"
    [[ -d $SystemServerBin/backend ]] || die "$SystemServerBin/backend is missing (Debian package cups)"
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
    write_keeping_drivers
    write_cups_pdf_config
    write_server_bin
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
    add_debian_queues
    lpadmin -d a4
    cupsdisable stopped
    cupsreject rejecting

    add_test_queue hang sleep=600
    add_test_queue two-seconds sleep=2
    add_test_queue paper-out set=media-empty-error/sleep=600
    add_test_queue paper-jam set=media-jam-error/sleep=600
    add_test_queue paper-out-a-moment set=media-empty-error/sleep=0.8/clear=media-empty-error
    add_test_queue low-supplies set=media-low-report/set=toner-low-warning/sleep=3
    add_test_queue busy-low-toner set=toner-low-warning/sleep=600
    add_test_queue printer-cancels exit=cancel
    add_test_queue printer-stops exit=stop
    add_test_queue printer-fails exit=failed -o printer-error-policy=stop-printer
    add_test_queue printer-aborts exit=failed -o printer-error-policy=abort-job
    add_test_queue printer-holds exit=hold
    add_test_queue printer-asks-for-login exit=auth-required
    add_test_queue paper-warning set=media-empty-warning/set=media-needed-warning/sleep=600
    add_test_queue printer-restarts clear=cups-ipp-missing-job-history/sleep=1/set=cups-ipp-conformance-failure-report/set=cups-ipp-missing-job-history/exit=ok
    add_queue unreachable -v "socket://127.0.0.1:$(closed_port)"
}

case $action in
    start) start ;;
    stop) stop ;;
    crash) crash ;;
    relaunch) relaunch ;;
    *) die "unknown action $action" ;;
esac
