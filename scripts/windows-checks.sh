#!/usr/bin/env bash
# Archives between bck.exe under Wine and the Linux build, on the C: drive of
# the Wine prefix (the Linux build maps its C: there too):
#  - the reference archive's two files give its 112 bytes, the same from
#    both;
#  - a tree of 200 files with Slovak names gives the same archive from both,
#    and restores byte for byte with its dates;
#  - a volume set with the file-ID list written by each is the same but for
#    the list's own date, and is found intact and restored by the other.
# Run by test-windows.sh, which sets WINEPREFIX and TZ.
#   scripts/windows-checks.sh BCK_EXE LINUX_BCK
set -euo pipefail
bck_exe=$1
linux_bck=$2
wine=/usr/lib/wine/wine64
c="$WINEPREFIX/drive_c"
work="$c/checks"
rm -rf "$work" "$c/Data"
mkdir -p "$work/linux"
printf '[Names]\nCodePage=1250\n' >"$work/vastor.ini"

passes=0
failures=0
check() {  # check WHAT COMMAND...: runs the command, tells the outcome
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
    passes=$((passes + 1))
  else
    echo "FAILED: $what" >&2
    failures=$((failures + 1))
  fi
}
win_bck() { VASTOR_BACKUP_CONFIG='C:\checks\vastor.ini' "$wine" "$bck_exe" "$@" -q; }
lin_bck() {
  local command=$1
  shift
  VASTOR_BACKUP_CONFIG="$work/vastor.ini" XDG_DATA_HOME="$work/linux" XDG_STATE_HOME="$work/linux" \
    XDG_CONFIG_HOME="$work/linux" "$linux_bck" "$command" --drive "C=$c" -q "$@"
}
# Names and last-write times of the files below a folder.
listing() { (cd "$1" && find . -type f -printf '%P %T@\n' | LC_ALL=C sort); }
same_tree() { diff -r "$1" "$2" >/dev/null && [ "$(listing "$1")" = "$(listing "$2")" ]; }
size_is() { [ "$(stat -c %s "$1")" = "$2" ]; }
# The file-ID list, the first entry, is dated when the run writes it: bytes
# 32 to 35 (after the header of title "Vastor" and the name "FILE:LIST").
same_but_list_date() { cmp -s -n 31 "$1" "$2" && cmp -s -i 35 "$1" "$2"; }

# The two-file reference archive.
mkdir -p "$c/Data"
printf abc >"$c/Data/a.txt"
printf hello >"$c/Data/b.txt"
touch -d '2001-03-15 10:30:00' "$c/Data/a.txt" "$c/Data/b.txt"
check "bck.exe runs backup 'C:\checks\example-win.bck'" win_bck backup 'C:\checks\example-win.bck' 'c:\data\*.txt'
check "the Linux build runs backup 'C:\checks\example-linux.bck'" lin_bck backup 'C:\checks\example-linux.bck' 'c:\data\*.txt'
check "the two-file reference archive is 112 bytes under Wine" size_is "$work/example-win.bck" 112
check "the two-file reference archive is the same from both" \
  cmp -s "$work/example-win.bck" "$work/example-linux.bck"

# A tree of 200 files with Slovak names (no ASCII capitals, which stored
# names lower), of many sizes, partly incompressible, at even seconds.
tree="$work/strom"
words=(čaj šťava žltý ľan ťava ňufák áno émia íbis óda úľ ýr päť ôsmy ŕba ĺka ďateľ Čerešňa
  Šošovica Žaba Ľadová)
dirs=(. stôl stôl/ďalší jedáleň "nový priečinok" Ťažký Ťažký/Čierny)
for i in $(seq 0 199); do
  dir="$tree/${dirs[i % 7]}"
  mkdir -p "$dir"
  file="$dir/${words[i % 21]}_$i.db"
  size=$(((i * 7919) % 90000))
  if [ $((i % 3)) -eq 0 ]; then
    head -c "$size" /dev/urandom >"$file"
  else
    head -c "$size" <(yes "riadok $i tabuľky ${words[i % 21]}") >"$file"
  fi
  touch -d "@$((1000000000 + i * 262144 * 2))" "$file"
done
check "bck.exe runs backup 'C:\checks\tree-win.bck'" win_bck backup 'C:\checks\tree-win.bck' 'C:\checks\strom'
check "the Linux build runs backup 'C:\checks\tree-linux.bck'" lin_bck backup 'C:\checks\tree-linux.bck' 'C:\checks\strom'
check "the 200-file tree gives the same archive from both" \
  cmp -s "$work/tree-win.bck" "$work/tree-linux.bck"
check "bck.exe runs restore 'C:\checks\tree-win.bck'" win_bck restore --full-path 'C:\checks\tree-win.bck' 'C:\checks\back'
check "the 200-file tree restores under Wine byte for byte with its dates" \
  same_tree "$tree" "$work/back/checks/strom"

# Volume sets with the file-ID list, each restored by the other build.
check "the Linux build runs backup 'C:\checks\volumes-linux.bck'" lin_bck backup --yes --file-ids --max-size 400000 'C:\checks\volumes-linux.bck' 'C:\checks\strom'
check "bck.exe runs backup 'C:\checks\volumes-win.bck'" win_bck backup --yes --file-ids --max-size 400000 'C:\checks\volumes-win.bck' 'C:\checks\strom'
check "the Linux build's volume set has further volumes" test -f "$work/volumes-linux.003"
for volume in "$work"/volumes-linux.0*; do
  check "volume ${volume##*.} is the same from both" \
    cmp -s "$volume" "$work/volumes-win.${volume##*.}"
done
check "the first volumes differ only in the date of the file-ID list" \
  same_but_list_date "$work/volumes-linux.bck" "$work/volumes-win.bck"
check "bck.exe finds the Linux build's volume set intact" \
  win_bck test 'C:\checks\volumes-linux.bck'
check "bck.exe runs restore 'C:\checks\volumes-linux.bck'" win_bck restore --yes --full-path 'C:\checks\volumes-linux.bck' 'C:\checks\from-linux'
check "bck.exe restores the Linux build's volume set" \
  same_tree "$tree" "$work/from-linux/checks/strom"
check "the Linux build finds bck.exe's volume set intact" \
  lin_bck test 'C:\checks\volumes-win.bck'
check "the Linux build runs restore 'C:\checks\volumes-win.bck'" lin_bck restore --yes --full-path 'C:\checks\volumes-win.bck' 'C:\checks\from-win'
check "the Linux build restores bck.exe's volume set" \
  same_tree "$tree" "$work/from-win/checks/strom"

echo "windows-checks: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
