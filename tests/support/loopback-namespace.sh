#!/usr/bin/env bash
# shellcheck disable=SC2154,SC2034 # dir is set, and the names below used, by the script that sources this one
# What the print tests' network fixtures share, sourced by them (driverless-printers.sh,
# shop.sh): a network namespace that has only the loopback interface, checked before anything
# that speaks on a network starts in it, with a /run of its own; a system bus and an avahi
# daemon on loopback for the printers that announce themselves over DNS-SD; and the bookkeeping
# of what was started, by pid, so that stopping ends exactly that. All of it needs root.
#
# The sourcing script sets dir (its folder) and defines die.

export PATH=/usr/sbin:/usr/bin:/sbin:/bin${PATH:+:$PATH}
Here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly Here
readonly PrivateCups=$Here/private-cupsd.sh
readonly A4Attributes=$Here/driverless-a4.conf
readonly NamespaceSkipStatus=77

# The pid recorded as NAME, while that process still runs the command it was started with.
running() {
    local pid
    pid=$(cat "$dir/pids/$1" 2>/dev/null) || return 1
    [[ $pid =~ ^[0-9]+$ ]] && [[ -r /proc/$pid/cmdline ]] || return 1
    tr '\0' ' ' <"/proc/$pid/cmdline" | grep -qF -- "$(cat "$dir/pids/$1.command")" || return 1
    echo "$pid"
}

# remember NAME PID WORDS: PID runs a command with WORDS in it.
remember() {
    echo "$2" >"$dir/pids/$1"
    echo "$3" >"$dir/pids/$1.command"
}

# Whether pid runs; one that has ended but was not reaped yet (its starter is gone) does not.
alive() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
    [[ $state != Z* ]]
}

# end NAME [SIGNAL]: the process remembered as NAME ends, by SIGNAL (TERM) or, after five
# seconds, by KILL.
end() {
    local pid
    pid=$(running "$1") || { rm -f "$dir/pids/$1" "$dir/pids/$1.command"; return 0; }
    kill "-${2:-TERM}" "$pid" 2>/dev/null || true
    for _ in $(seq 100); do
        alive "$pid" || break
        sleep 0.05
    done
    kill -KILL "$pid" 2>/dev/null || true
    rm -f "$dir/pids/$1" "$dir/pids/$1.command"
}

inside() {
    local holder
    holder=$(running namespace) || die "the namespace is not there"
    nsenter -t "$holder" -n -m -- "$@"
}

# Started inside the namespace, in the background, remembered as NAME: WORDS identify it.
launch() {
    local name=$1 words=$2 holder
    shift 2
    holder=$(running namespace)
    setsid nsenter -t "$holder" -n -m -- "$@" </dev/null >"$dir/log/$name.out" 2>&1 &
    remember "$name" $! "$words"
}

# Fails unless the namespace has the loopback interface and nothing else, and is not the
# machine's own.
verify_only_loopback() {
    local holder links
    holder=$(running namespace)
    [[ $(readlink "/proc/$holder/ns/net") != $(readlink /proc/self/ns/net) ]] \
        || die "the namespace shares the machine's network"
    links=$(inside ip -o link show | awk -F': ' '{print $2}')
    [[ $links == lo ]] || die "the namespace has other interfaces than lo: $(echo "$links")"
    inside ip -o addr show | awk '{print $4}' | grep -qvE '^(127\.|::1/)' \
        && die "the namespace has addresses other than loopback"
    return 0
}

# Why the fixture cannot run here, or nothing: it needs root and the right to make namespaces.
namespace_unavailable() {
    if [[ $(id -u) -ne 0 ]]; then
        echo "needs root: the printers run in a network namespace of their own"
    elif ! unshare -n -m --propagation private true 2>/dev/null; then
        echo "no network namespace can be made here (a container without the right to)"
    fi
}

# fresh_folder MARKER TOOL...: dir emptied for a new start, if it is the fixture's own (it has
# MARKER or a folder of pids) or empty, and made again with its folders; false where the fixture
# cannot run here, with dir/unavailable saying why for its tests to say as they skip. Each TOOL
# must be installed.
fresh_folder() {
    local marker=$1 why tool
    shift
    if [[ -e $dir ]]; then
        [[ -f $dir/$marker || -d $dir/pids || -z $(ls -A "$dir") ]] ||
            die "$dir exists and was not made by this script"
        rm -rf "${dir:?}"
    fi
    mkdir -p "$dir"/{conf,log,pids,printers,home}
    touch "$dir/$marker"
    why=$(namespace_unavailable)
    if [[ -n $why ]]; then
        echo "$why" >"$dir/unavailable"
        echo "$why; the tests that need it skip" >&2
        return 1
    fi
    for tool in "$@"; do
        command -v "$tool" >/dev/null ||
            die "$tool is missing (Debian packages cups-ipp-utils, avahi-daemon, dbus-daemon, util-linux, iproute2, curl)"
    done
}

start_namespace() {
    # Network with only lo, and a /run of its own for the bus and avahi.
    setsid unshare -n -m --propagation private -- sh -c \
        'ip link set lo up && mount -n -t tmpfs -o mode=755 tmpfs /run &&
         mkdir -p /run/dbus /run/avahi-daemon && exec sleep infinity' </dev/null \
        >"$dir/log/namespace.out" 2>&1 &
    remember namespace $! "sleep infinity"
    for _ in $(seq 100); do
        # Ready once lo is up and /run is the namespace's own.
        if running namespace >/dev/null && inside ip -o link show lo 2>/dev/null | grep -q UP &&
            inside test -d /run/avahi-daemon 2>/dev/null; then
            verify_only_loopback
            return 0
        fi
        sleep 0.05
    done
    cat "$dir/log/namespace.out" >&2
    die "the namespace did not come up"
}

start_bus_and_avahi() {
    cat >"$dir/conf/system-bus.conf" <<'EOF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=/run/dbus/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
EOF
    cat >"$dir/conf/avahi-daemon.conf" <<'EOF'
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
[reflector]
enable-reflector=no
EOF
    launch bus "$dir/conf/system-bus.conf" dbus-daemon --config-file="$dir/conf/system-bus.conf" --nofork --nopidfile
    for _ in $(seq 100); do
        inside test -S /run/dbus/system_bus_socket && break
        sleep 0.05
    done
    inside test -S /run/dbus/system_bus_socket || die "the system bus did not start"
    # Checked again just before anything multicast starts.
    verify_only_loopback
    launch avahi avahi-daemon avahi-daemon -f "$dir/conf/avahi-daemon.conf" \
        --no-drop-root --no-chroot --no-rlimits
    for _ in $(seq 100); do
        inside avahi-daemon --check 2>/dev/null && return 0
        sleep 0.05
    done
    cat "$dir/log/avahi.out" >&2
    die "avahi did not start"
}

# start_printer NAME PORT [ippeveprinter options]: a driverless printer Kyusei-NAME on PORT, with
# a new spool folder for each start, since a printer started again numbers its jobs from 1 again.
# Its DNS-SD name is not any queue's, so that no client takes one for the other.
start_printer() {
    local name=$1 port=$2 spool
    shift 2
    spool=$dir/printers/$name-$(date +%s%N)
    mkdir -p "$spool"
    launch "printer-$name" "Kyusei-$name" \
        ippeveprinter -k -d "$spool" -p "$port" "$@" "Kyusei-$name"
    for _ in $(seq 100); do
        # Any answer will do: one that asks for a login answers 401.
        [[ $(inside curl -s -o /dev/null -w '%{http_code}' "http://localhost:$port/") != 000 ]] &&
            return 0
        running "printer-$name" >/dev/null || break
        sleep 0.05
    done
    tail -20 "$dir/log/printer-$name.out" >&2
    die "printer $name did not start"
}

# Stops the bus, avahi and the namespace, after whatever runs in it was stopped.
stop_namespace() {
    end avahi
    end bus
    end namespace
}

# run_inside COMMAND...: COMMAND in the namespace, in place of this script; exit 77 (skipped)
# where the fixture could not be made, saying why.
run_inside() {
    if ! running namespace >/dev/null; then
        [[ -f $dir/unavailable ]] || die "the fixture is not running in $dir"
        cat "$dir/unavailable" >&2
        exit $NamespaceSkipStatus
    fi
    exec nsenter -t "$(running namespace)" -n -m -- "$@"
}
