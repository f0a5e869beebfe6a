#!/usr/bin/env bash
# What the release package holds, read from the package itself: the MSI's own
# tables and streams (msiinfo), the files its cabinet unpacks to (msiextract)
# and the zip's listing must name vyr-eth.exe alone; anything else (the
# simulation libraries above all: beside the exe they would pass every board
# test) fails the test, by name. Doctored packages show that the check
# catches such a file. Also: names and version, the MSI's properties and
# shortcut, the same exe in both, SHA256SUMS, the exe's imports, and that the
# version is read from the exe only when its four mentions agree.
#
#   tests/package/contents_test.sh DIST    DIST: what scripts/package wrote
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../scripts/lib/common.sh"
. "$root/scripts/lib/package.sh"
. "$here/test_lib.sh"

[ $# -eq 1 ] || { echo "usage: contents_test.sh DIST" >&2; exit 2; }
dist=$1
scratch_dir

# msi_table MSI TABLE: the table as msiinfo exports it (three header lines,
# then a row a line, tab-separated), without its carriage returns.
msi_table() { msiinfo export "$1" "$2" | tr -d '\r'; }

# package_unexpected MSI ZIP: one line for each thing in the package beyond
# vyr-eth.exe, or missing from it; status 1 when there is any.
package_unexpected() {
  local msi=$1 zip=$2 found=0 line
  report() { echo "$1"; found=1; }
  # The File table: FileName is "SHORT|long name" or just the name.
  while IFS=$'\t' read -r _ _ name _; do
    [ "${name##*|}" = vyr-eth.exe ] || report "MSI File table: ${name##*|}"
  done < <(msi_table "$msi" File | tail -n +4)
  [ "$(msi_table "$msi" File | tail -n +4 | wc -l)" -ge 1 ] || report "MSI File table: vyr-eth.exe missing"
  # What the cabinet really unpacks to.
  local unpacked=$scratch/unpacked.$$
  rm -rf "$unpacked"; mkdir -p "$unpacked"
  msiextract -C "$unpacked" "$msi" >/dev/null 2>&1 || report "MSI: msiextract cannot unpack it"
  while IFS= read -r line; do
    [ "$line" = "Program Files/VYR-ETH/vyr-eth.exe" ] || report "MSI cabinet: $line"
  done < <(cd "$unpacked" && find . -type f | sed 's|^\./||' | sort)
  [ -f "$unpacked/Program Files/VYR-ETH/vyr-eth.exe" ] || report "MSI cabinet: vyr-eth.exe missing"
  # Streams: the cabinet, the shortcut's icon, the summary (and a signature);
  # the names of the last two begin with a control character.
  while IFS= read -r line; do
    case $line in
      station.cab | Icon.StationIcon.ico | SummaryInformation | DigitalSignature | MsiDigitalSignatureEx) ;;
      *) report "MSI stream: $line" ;;
    esac
  done < <(msiinfo streams "$msi" | tr -d '\005')
  # Nothing that runs at install time, no binaries beside the files.
  for table in Binary CustomAction ServiceInstall; do
    while IFS=$'\t' read -r line _; do
      report "MSI $table table: $line"
    done < <(msi_table "$msi" "$table" | tail -n +4)
  done
  while IFS= read -r line; do
    [ "$line" = VYR-ETH/vyr-eth.exe ] || report "zip: $line"
  done < <(unzip -Z1 "$zip")
  unzip -Z1 "$zip" | grep -qx VYR-ETH/vyr-eth.exe || report "zip: VYR-ETH/vyr-eth.exe missing"
  return $found
}

msis=("$dist"/vyr-eth-*.msi) zips=("$dist"/vyr-eth-*-win32.zip)
if [ ${#msis[@]} -ne 1 ] || [ ${#zips[@]} -ne 1 ] || [ ! -f "${msis[0]}" ] || [ ! -f "${zips[0]}" ]; then
  echo "contents_test: $dist must hold one MSI and one zip; run scripts/package --out $dist" >&2
  exit 1
fi
msi=${msis[0]} zip=${zips[0]}

echo "== the package holds vyr-eth.exe and nothing else ($(basename "$msi"), $(basename "$zip"))"
# Doctored packages: each row adds one file that must never ship.
cp "$zip" "$scratch/with-library.zip"
mkdir -p "$scratch/add/VYR-ETH" && cp "$root/res/vyr-eth.ico" "$scratch/add/VYR-ETH/kvapi32.dll"
(cd "$scratch/add" && zip -q "$scratch/with-library.zip" VYR-ETH/kvapi32.dll)
unzip -p "$zip" VYR-ETH/vyr-eth.exe >"$scratch/vyr-eth.exe"
cp "$root/res/vyr-eth.ico" "$scratch/vyr-eth.ico"
cp "$root/res/vyr-eth.ico" "$scratch/kvdlg32.dll"
sed 's|Source="$(var.StationExe)" KeyPath="yes"/>|&<File Id="kvdlg32.dll" Name="kvdlg32.dll" Source="kvdlg32.dll"/>|' \
  "$root/installer/vyr-eth.wxs" >"$scratch/with-library.wxs"
(cd "$scratch" && wixl -D Version=0 -D MsiVersion=4.2.160 -D ProductCode="$(package_guid test)" \
   -D StationExe=vyr-eth.exe -D StationIcon=vyr-eth.ico -o with-library.msi with-library.wxs) ||
  fail "doctored MSI" "wixl could not build it"

#     case                                   MSI                         zip                          expected report
rows=("the package as built                | $msi                        | $zip                         | "
      "zip with the simulation library     | $msi                        | $scratch/with-library.zip    | zip: VYR-ETH/kvapi32.dll"
      "MSI with the simulation dialog library | $scratch/with-library.msi | $zip                         | MSI File table: kvdlg32.dll")
for row in "${rows[@]}"; do
  IFS='|' read -r name row_msi row_zip expected <<<"$row"
  name=$(echo $name) row_msi=$(echo $row_msi) row_zip=$(echo $row_zip) expected=$(echo $expected)
  found=$(package_unexpected "$row_msi" "$row_zip")
  if [ -z "$expected" ]; then
    expect_equal "$name: nothing beyond vyr-eth.exe" "" "$found"
  elif grep -qxF "$expected" <<<"$found"; then
    pass "$name: reported ($expected)"
  else
    fail "$name" "expected the report [$expected], got [$found]"
  fi
done

echo "== names, version and SHA256SUMS"
exe=$scratch/vyr-eth.exe
version=$(package_version "$exe")
expect_equal "MSI named after the exe's version" "vyr-eth-$version.msi" "$(basename "$msi")"
expect_equal "zip named after the exe's version" "vyr-eth-$version-win32.zip" "$(basename "$zip")"
msiextract -C "$scratch/msi" "$msi" >/dev/null 2>&1
if cmp -s "$exe" "$scratch/msi/Program Files/VYR-ETH/vyr-eth.exe"; then
  pass "the MSI and the zip hold the same vyr-eth.exe"
else
  fail "the MSI and the zip hold the same vyr-eth.exe" "they differ"
fi
expect_equal "SHA256SUMS names the MSI and the zip" "$(basename "$msi") $(basename "$zip")" \
  "$(awk '{printf "%s%s", sep, $2; sep=" "}' "$dist/SHA256SUMS")"
if (cd "$dist" && sha256sum --quiet -c SHA256SUMS); then pass "SHA256SUMS matches"; else
  fail "SHA256SUMS matches" "sha256sum -c failed"; fi

echo "== the version comes from the exe's version resource, whose four mentions agree"
# doctored_exe NAME TEXT: a copy of the exe with the UTF-16 string value
# after NAME replaced by TEXT (of the same length).
doctored_exe() {
  python3 - "$exe" "$scratch/$1.exe" "$1" "$2" <<'EOF'
import sys
source, target, name, text = sys.argv[1:]
data = bytearray(open(source, "rb").read())
key = (name + "\0").encode("utf-16-le")
at = data.find(key) + len(key)
at += (-at) % 4
data[at:at + 2 * len(text)] = text.encode("utf-16-le")
open(target, "wb").write(data)
EOF
  echo "$scratch/$1.exe"
}
#     exe                                                   version read (empty: refused)
rows=("$exe                                               | $version"
      "$(doctored_exe FileVersion "${version%?}9")        | "
      "$(doctored_exe ProductVersion "${version%?}9")     | ")
for row in "${rows[@]}"; do
  IFS='|' read -r file expected <<<"$row"
  file=$(echo $file) expected=$(echo $expected)
  expect_equal "version of $(basename "$file")" "$expected" "$(package_version "$file" 2>/dev/null)"
done
expect_equal "a disagreeing exe is not packaged" "1" \
  "$(package_make "$root" "$scratch/FileVersion.exe" "$scratch/refused" >/dev/null 2>&1; echo $?)"

echo "== the MSI's properties and shortcut"
property() { msi_table "$msi" Property | awk -F'\t' -v k="$1" '$1 == k { print $2 }'; }
#     property        expected
rows=("ProductName    | VYR-ETH Production Test"
      "ProductVersion | $(package_msi_version "$version")"
      "Manufacturer   | Kinetic Vector"
      "ALLUSERS       | 1"
      "UpgradeCode    | {$package_upgrade_code}")
for row in "${rows[@]}"; do
  IFS='|' read -r key expected <<<"$row"
  key=$(echo $key) expected=$(echo "$expected" | sed 's/^ *//')
  expect_equal "property $key" "$expected" "$(property "$key")"
done
expect_equal "Start-menu shortcut" $'ProgramMenuFolder\tVYR-ETH Production Test\t[INSTALLDIR]vyr-eth.exe' \
  "$(msi_table "$msi" Shortcut | tail -n +4 | cut -f2,3,5)"
expect_equal "installed into its own folder under Program Files" $'INSTALLDIR\tProgramFilesFolder\tVYR-ETH' \
  "$(msi_table "$msi" Directory | grep -P '^INSTALLDIR\t')"
expect_equal "major upgrade: older versions found and removed" "WIX_UPGRADE_DETECTED" \
  "$(msi_table "$msi" Upgrade | awk -F'\t' -v v="$(property ProductVersion)" '$3 == v { print $7 }')"
expect_equal "package code made from the content" "$(package_guid "package $version $(package_epoch "$root") $(sha256sum "$exe" "$root/res/vyr-eth.ico" "$root/installer/vyr-eth.wxs" | cut -d' ' -f1 | tr '\n' ' ')")" \
  "$(msiinfo suminfo "$msi" | sed -n 's/^Revision number (UUID): {\(.*\)}$/\1/p')"

echo "== the MSI version of each file version"
#     file version    MSI version (empty: refused)
rows=("4.2.0.160      | 4.2.160"
      "4.2.0.161      | 4.2.161"
      "4.2.1.7        | 4.2.1007"
      "4.3.0.0        | 4.3.0"
      "255.255.64.999 | 255.255.64999"
      "4.2.65.0       | "
      "4.2.0.1000     | "
      "256.0.0.0      | "
      "4.2.0          | "
      "4.2.x.1        | ")
for row in "${rows[@]}"; do
  IFS='|' read -r given expected <<<"$row"
  given=$(echo $given) expected=$(echo $expected)
  expect_equal "file version $given" "$expected" "$(package_msi_version "$given" 2>/dev/null)"
done

echo "== the exe needs nothing but Windows itself"
# The motion libraries are loaded at run time (LoadLibraryA), never imported.
imports=$(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
others=$(for dll in $imports; do
  case $dll in
    kernel32.dll | user32.dll | gdi32.dll | comdlg32.dll | comctl32.dll | shlwapi.dll | \
    winmm.dll | advapi32.dll | shell32.dll | msvcrt.dll) ;;
    *) echo "$dll" ;;
  esac
done)
expect_equal "imports only system libraries ($imports)" "" "$others"

finish
