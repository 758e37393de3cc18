#!/usr/bin/env bash
# A private print server for the printing tests.
#   cupsd.sh start DIR   starts cupsd on DIR/cups.sock (loopback only, its own configuration) with the
#                        default queue "tessaly-test" that writes each job to DIR/out/job-ID.pdf,
#                        "tessaly-other" (to DIR/out-other) and "tessaly-refuses", which rejects jobs
#   cupsd.sh stop DIR    stops it and removes DIR
# Clients reach it with CUPS_SERVER=DIR/cups.sock.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }

stop() {
  if [ -f "$dir/cupsd.pid" ]; then
    pid=$(cat "$dir/cupsd.pid")
    # Only our own cupsd: the process must still be the one started with this folder's configuration.
    if grep -qF "$dir/etc/cupsd.conf" "/proc/$pid/cmdline" 2>/dev/null && kill "$pid" 2>/dev/null; then
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$dir/cupsd.pid"
  fi
}

if [ "$cmd" = stop ]; then
  if [ -d "$dir" ]; then
    dir=$(cd "$dir" && pwd)
    stop
    rm -rf "$dir"
  fi
  exit 0
fi
[ "$cmd" = start ] || { echo "unknown command $cmd" >&2; exit 2; }

cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
lpadmin=$(command -v lpadmin || echo /usr/sbin/lpadmin)
[ -x "$cupsd" ] && [ -x "$lpadmin" ] || { echo "cupsd or lpadmin missing" >&2; exit 1; }

mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
# A folder of an earlier run starts afresh.
stop
rm -rf "$dir/etc" "$dir/spool" "$dir/cache" "$dir/run" "$dir/log" "$dir/bin" "$dir/out" "$dir/out-other" \
  "$dir/out-refuses" "$dir/cups.sock"
mkdir -p "$dir/etc/ppd" "$dir/spool/tmp" "$dir/cache" "$dir/run" "$dir/log" "$dir/bin/backend" \
  "$dir/out" "$dir/out-other" "$dir/out-refuses"
# Filters and backends may run as another user: let them reach the folders they need.
chmod 755 "$dir" "$dir/bin" "$dir/bin/backend"
chmod 1777 "$dir/out" "$dir/out-other" "$dir/out-refuses"

# Our own server binaries: the system's filters, plus a backend that writes each job to a file.
for sub in filter daemon cgi-bin monitor notifier driver; do
  [ -e /usr/lib/cups/$sub ] && ln -sfn /usr/lib/cups/$sub "$dir/bin/$sub"
done
install -m 755 "$here/tessaly-file-backend" "$dir/bin/backend/tessaly-file"

user=$(id -un)
group=$(id -gn)
cat > "$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/run
ServerBin $dir/bin
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Printcap $dir/run/printcap
FileDevice No
Sandboxing Relaxed
CONF
if [ "$(id -u)" != 0 ]; then
  printf 'User %s\nGroup %s\nSystemGroup %s\n' "$user" "$group" "$group" >> "$dir/etc/cups-files.conf"
fi

cat > "$dir/etc/cupsd.conf" <<CONF
Listen $dir/cups.sock
Browsing Off
BrowseLocalProtocols none
DefaultShared No
WebInterface No
LogLevel info
DefaultAuthType None
MaxJobs 100
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow localhost
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF

"$cupsd" -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" > "$dir/log/cupsd.out" 2>&1 &
echo $! > "$dir/cupsd.pid"
for _ in $(seq 100); do [ -S "$dir/cups.sock" ] && break; sleep 0.1; done
[ -S "$dir/cups.sock" ] || { echo "cupsd did not start:" >&2; cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null; stop; exit 1; }

export CUPS_SERVER=$dir/cups.sock
"$lpadmin" -p tessaly-test -E -v "tessaly-file:$dir/out" -P "$here/tessaly-test.ppd" 2>/dev/null
"$lpadmin" -d tessaly-test
for queue in tessaly-test tessaly-other tessaly-refuses; do "$lpadmin" -p $queue -o media-default=iso_a4_210x297mm; done
# A second queue, and one that refuses every job.
"$lpadmin" -p tessaly-other -E -v "tessaly-file:$dir/out-other" -P "$here/tessaly-test.ppd" 2>/dev/null
"$lpadmin" -p tessaly-refuses -E -v "tessaly-file:$dir/out-refuses" -P "$here/tessaly-test.ppd" 2>/dev/null
cupsreject=$(command -v cupsreject || echo /usr/sbin/cupsreject)
"$cupsreject" -r "closed for the test" tessaly-refuses
