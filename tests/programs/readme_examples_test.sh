#!/bin/sh
# Runs the examples of the README's "Using bck" section, each fenced sh
# block as it stands there, in a scratch folder with the built bck first on
# PATH, and checks that each exits 0 and does what its text says.
# Usage: readme_examples_test.sh README BCK
set -u
readme=$1
bck_dir=$(cd "$(dirname "$2")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The blocks of the section, one file each: block1.sh, block2.sh, ...
awk -v dir="$scratch" '
  /^## / { in_section = ($0 == "## Using bck") }
  in_section && /^```sh$/ { n++; file = dir "/block" n ".sh"; next }
  in_section && /^```$/ { file = ""; next }
  file != "" { print > file }
' "$readme"

# Nothing of the user's is read: settings, data and state of the scratch.
export VASTOR_BACKUP_CONFIG="$scratch/vastor.ini"
export XDG_DATA_HOME="$scratch/xdg/data" XDG_STATE_HOME="$scratch/xdg/state"
export XDG_CONFIG_HOME="$scratch/xdg/config"
: >"$VASTOR_BACKUP_CONFIG"
PATH="$bck_dir:$PATH"
export PATH

work="$scratch/work"
mkdir -p "$work/vastor/data" "$work/vastor/ciselniky" "$work/vastor/cache"
cd "$work" || exit 1
# More than a diskette of data that does not compress, so that the set has
# a second volume.
head -c 1600000 /dev/urandom >vastor/data/orders.db
printf 'Novak;Bratislava\n%.0s' $(seq 1 500) >vastor/data/customers.db
printf 'Bratislava\nKosice\n' >vastor/ciselniky/mesta.db
echo scratch >vastor/data/report.tmp
echo cached >vastor/cache/pages.db

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
run_block() {
  if [ ! -f "$scratch/block$1.sh" ]; then
    fail "the section has no block $1"
    return 1
  fi
  sh -e "$scratch/block$1.sh" >"$scratch/out$1.txt" 2>"$scratch/err$1.txt" ||
    fail "block $1 exits $?: $(cat "$scratch/err$1.txt")"
}

run_block 1
listing=$(bck list --quiet vastor.bck)
case $listing in *report.tmp* | *cache*) fail "excluded files were archived" ;; esac
case $listing in *'c:\vastor\data\orders.db'*) ;; *) fail "orders.db is not stored below c:\\vastor" ;; esac

run_block 2
grep -q 'intact: 3 files in 1 volume' "$scratch/out2.txt" || fail "bck test does not say intact"
grep -q '"compressed_size"' vastor.json || fail "no JSON document in vastor.json"

run_block 3
cmp -s vastor/data/orders.db restored/data/orders.db || fail "restored/data/orders.db differs"
cmp -s vastor/ciselniky/mesta.db restored/ciselniky/mesta.db ||
  fail "restored/ciselniky/mesta.db differs"

run_block 4
cmp -s vastor/data/orders.db tables/orders.db || fail "tables/orders.db differs"
cmp -s vastor/ciselniky/mesta.db tables/mesta.db || fail "tables/mesta.db differs"
[ ! -e tables/customers.db ] || fail "a table not picked was restored"

run_block 5
[ -f floppy/vastor.002 ] || fail "the set has no second volume"
grep -q 'intact: 5 files in 2 volumes' "$scratch/out5.txt" || fail "the set is not intact: $(cat "$scratch/out5.txt" "$scratch/err5.txt")"

[ "$failures" -eq 0 ] && echo "the README's examples run as written"
exit "$failures"
