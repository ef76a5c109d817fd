#!/usr/bin/env bash
# Sourced by the set-up tests. private_package_root DIR: a package system of the test's own in
# DIR (empty status, no sources) for apt and dpkg to use in place of the machine's, which stays
# untouched; APT_CONFIG and DPKG_ADMINDIR are exported to point at it.
private_package_root() {
    local root=$1
    mkdir -p "$root"/{admin,lists/partial,cache/archives/partial,parts}
    : >"$root/admin/status"
    : >"$root/sources.list"
    cat >"$root/apt.conf" <<CONF
Dir::State::status "$root/admin/status";
Dir::State::Lists "$root/lists";
Dir::Cache "$root/cache";
Dir::Etc::sourcelist "$root/sources.list";
Dir::Etc::sourceparts "$root/parts";
CONF
    export APT_CONFIG=$root/apt.conf DPKG_ADMINDIR=$root/admin
}
