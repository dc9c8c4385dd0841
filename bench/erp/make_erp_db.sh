#!/usr/bin/env bash
# Creates a large ERP database for benchmarks on the local Firebird server:
# one year of a busy shop, restaurant, 60-room hotel and workshop, ending yesterday.
#
#   bench/erp/make_erp_db.sh /path/on/server/erp_bench.fdb [scale]
#
# scale (default 1) multiplies the volumes: 150,000 tickets with 600,000 lines,
# 20,000 invoices, 5,000 articles, 60 rooms. The folder of the path must be writable
# by the firebird user (the script creates a missing folder with mode 0777).
# Credentials: $OVISTO_DB_USER (SYSDBA) and $OVISTO_DB_PASSWORD (quolbrine), passed to
# the tools through ISC_USER / ISC_PASSWORD.
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 /path/erp.fdb [scale]" >&2
    exit 2
fi
path="$1"
scale="${2:-1}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
schema="$here/../../tests/fixtures/erp/schema.sql"
server="${OVISTO_DB_HOST:-127.0.0.1}/${OVISTO_DB_PORT:-3050}"
export ISC_USER="${OVISTO_DB_USER:-SYSDBA}"
export ISC_PASSWORD="${OVISTO_DB_PASSWORD:-quolbrine}"
db="$server:$path"

case "$path" in /*) ;; *) echo "make_erp_db.sh: the path must be absolute: $path" >&2; exit 2;; esac
[ -e "$path" ] && { echo "make_erp_db.sh: $path exists; remove it first" >&2; exit 2; }
awk -v s="$scale" 'BEGIN { exit !(s > 0 && s <= 10) }' || { echo "make_erp_db.sh: scale must be in (0, 10]: $scale" >&2; exit 2; }

count() { awk -v n="$1" -v s="$scale" 'BEGIN { v = int(n * s); if (v < 1) v = 1; print v }'; }
tickets=$(count 150000)
invoices=$(count 20000)
articles=$(count 5000)
notes=$(count 6000)
logrows=$(count 50000)
repairs=$(count 2000)
rooms=$(count 60)
[ "$articles" -lt 10 ] && articles=10

dir="$(dirname "$path")"
if [ ! -d "$dir" ]; then
    mkdir -p "$dir"
    chmod 0777 "$dir"
fi

generated="$(mktemp /tmp/ovisto-erp-gen.XXXXXX.sql)"
trap 'rm -f "$generated"' EXIT
sed -e "s/@TICKETS@/$tickets/g" -e "s/@INVOICES@/$invoices/g" -e "s/@ARTICLES@/$articles/g" \
    -e "s/@NOTES@/$notes/g" -e "s/@LOGROWS@/$logrows/g" -e "s/@REPAIRS@/$repairs/g" \
    -e "s/@ROOMS@/$rooms/g" "$here/generate.sql" >"$generated"

start=$(date +%s)
echo "create database '$db' page_size 16384 default character set WIN1252;" | isql-fb -q
gfix -write async "$db"
isql-fb -q -bail -ch UTF8 -i "$schema" "$db"
echo "make_erp_db.sh: schema loaded; generating $tickets tickets, $invoices invoices, $articles articles, $rooms rooms ..."
isql-fb -q -bail -ch UTF8 -i "$generated" "$db"
# fresh index statistics for the optimizer, then back to synchronous writes
isql-fb -q -bail "$db" <<'SQL'
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE n VARCHAR(63);
BEGIN
  FOR SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :n DO
    EXECUTE STATEMENT 'SET STATISTICS INDEX "' || n || '"';
END^
SET TERM ; ^
COMMIT;
SQL
gfix -write sync "$db"
end=$(date +%s)

isql-fb -q "$db" <<'SQL'
SELECT (SELECT COUNT(*) FROM TICKET) AS TICKETS, (SELECT COUNT(*) FROM LINEAVENTA) AS TICKET_LINES,
       (SELECT COUNT(*) FROM FACTURA) AS INVOICES, (SELECT COUNT(*) FROM ARTICULO) AS ARTICLES,
       (SELECT COUNT(*) FROM HABITACION) AS ROOMS, (SELECT COUNT(*) FROM RESERVA_HOTEL) AS RESERVATIONS
FROM RDB$DATABASE;
SQL
echo "make_erp_db.sh: $db ready in $((end - start)) s"
