# Release packaging shared by scripts/package and the package tests
# (sourced, not run): the station's version, the MSI (msitools' wixl), the
# zip and SHA256SUMS, made reproducibly from one vyr-eth.exe, and the
# optional signature (osslsigncode, no time stamp).
#
# Only vyr-eth.exe ships. The simulation libraries, stand-in tools, figures' programs
# programs and sample files lie beside it in the build tree and never go in.

# The MSI's upgrade code: the same for every version, so that a new version
# replaces an older one (installer/vyr-eth.wxs holds it too).
package_upgrade_code=59C5631C-A35B-4E6C-911E-2EFFE14359B1

# package_fail TEXT: one line on stderr, then failure.
package_fail() {
  echo "package: $*" >&2
  return 1
}

# package_version EXE: the four-part file version of the exe's version
# resource (4.2.0.160); fails when its four mentions disagree.
package_version() {
  python3 "$root/scripts/lib/pe_version.py" "$1"
}

# package_msi_version VERSION: the MSI's three-part ProductVersion.
# Windows Installer compares only the first three fields (at most 255, 255,
# 65535), so the last two fields of ours go into the third:
# A.B.C.D -> A.B.(C*1000+D), e.g. 4.2.0.160 -> 4.2.160, 4.2.1.7 -> 4.2.1007.
# Every later file version gets a later MSI version while C <= 64 and
# D <= 999; beyond that this refuses.
package_msi_version() {
  local a b c d
  IFS=. read -r a b c d <<<"$1"
  if ! [[ $a =~ ^[0-9]+$ && $b =~ ^[0-9]+$ && $c =~ ^[0-9]+$ && $d =~ ^[0-9]+$ ]] ||
     [ "$a" -gt 255 ] || [ "$b" -gt 255 ] || [ "$c" -gt 64 ] || [ "$d" -gt 999 ]; then
    package_fail "version $1 has no MSI form (A.B.C.D with A, B <= 255, C <= 64, D <= 999); change it in res/vyr-eth.rc"
    return 1
  fi
  echo "$a.$b.$((c * 1000 + d))"
}

# package_guid TEXT: a GUID made from TEXT (the first 128 bits of its
# SHA-256, marked as a name-based UUID), so that the same input always gives
# the same code.
package_guid() {
  python3 -c 'import hashlib, sys, uuid
print(str(uuid.UUID(bytes=hashlib.sha256(sys.argv[1].encode()).digest()[:16], version=5)).upper())' "$1"
}

# package_epoch SOURCE_ROOT: the time every packaged file and the MSI carry:
# SOURCE_DATE_EPOCH when set, else the time of the commit checked out in
# SOURCE_ROOT.
package_epoch() {
  if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    echo "$SOURCE_DATE_EPOCH"
  elif ! git -C "$1" log -1 --format=%ct 2>/dev/null; then
    package_fail "no commit in $1 to take the time from; set SOURCE_DATE_EPOCH"
  fi
}

# package_sign FILE CERT KEY EPOCH: signs FILE in place with osslsigncode,
# SHA-256, no time stamp, the signing time set to EPOCH (so the same key
# signs the same bytes the same way).
package_sign() {
  local file=$1 cert=$2 key=$3 epoch=$4 log why
  log=$(osslsigncode sign -certs "$cert" -key "$key" -h sha256 \
          -n "VYR-ETH Production Test" -time "$epoch" -in "$file" -out "$file.signed" 2>&1)
  if [ $? -ne 0 ] || [ ! -s "$file.signed" ]; then
    rm -f "$file.signed"
    # OpenSSL's lines read "…:error:CODE:LIBRARY:FUNCTION:REASON:…": keep the reason.
    why=$(echo "$log" | awk -F: '$2 == "error" { reason = $6 } END { print reason }')
    [ -n "$why" ] || why=$(echo "$log" | grep -v '^Failed$' | tail -1)
    package_fail "signing $(basename "$file") failed ($why); check that CERT and KEY are the PEM certificate and its private key"
    return 1
  fi
  mv "$file.signed" "$file"
}

# package_msi SOURCE_ROOT STAGE VERSION EPOCH MSI: builds MSI from STAGE's
# vyr-eth.exe and vyr-eth.ico as version VERSION (four parts), dated EPOCH.
# wixl stamps the summary's creation and save times with the clock and draws
# a random package code: it runs on a clock stopped at EPOCH, and msibuild
# then sets the package code, derived from all that goes into the package
# (version, date, the files and the installer description).
package_msi() {
  local src=$1 stage=$2 version=$3 epoch=$4 msi=$5
  local msi_version product_code package_code stamp log
  msi_version=$(package_msi_version "$version") || return 1
  product_code=$(package_guid "product $package_upgrade_code $msi_version")
  package_code=$(package_guid "package $version $epoch $(sha256sum "$stage/vyr-eth.exe" "$stage/vyr-eth.ico" "$src/installer/vyr-eth.wxs" | cut -d' ' -f1 | tr '\n' ' ')")
  stamp=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
  log=$(cd "$stage" && TZ=UTC faketime "$stamp" wixl -a x86 \
          -D Version="$version" -D MsiVersion="$msi_version" -D ProductCode="$product_code" \
          -D StationExe=vyr-eth.exe -D StationIcon=vyr-eth.ico \
          -o "$msi" "$src/installer/vyr-eth.wxs" 2>&1) ||
    { package_fail "wixl failed: $(echo "$log" | tail -1)"; return 1; }
  log=$(TZ=UTC msibuild "$msi" -s "VYR-ETH Production Test $version" "Kinetic Vector" \
          "Intel;1033" "{$package_code}" 2>&1) ||
    { package_fail "msibuild failed: $(echo "$log" | tail -1)"; return 1; }
}

# package_make SOURCE_ROOT EXE OUT_DIR [CERT KEY]: writes into OUT_DIR
# vyr-eth-<version>.msi, vyr-eth-<version>-win32.zip and SHA256SUMS, made
# from EXE with SOURCE_ROOT's installer description and icon. Earlier
# package files in OUT_DIR are removed first; nothing else there is touched.
# With CERT and KEY the exe (before it is packed) and the MSI are signed.
package_make() {
  local src=$1 exe=$2 out=$3 cert=${4:-} key=${5:-}
  local version epoch work name
  [ -f "$exe" ] || { package_fail "$exe does not exist; build the station first"; return 1; }
  version=$(package_version "$exe") || return 1
  package_msi_version "$version" >/dev/null || return 1
  epoch=$(package_epoch "$src") || return 1
  name=vyr-eth-$version
  mkdir -p "$out" || return 1
  out=$(cd "$out" && pwd)
  work=$(mktemp -d "${TMPDIR:-/tmp}/vyr-eth-package.XXXXXX") || return 1
  # Fixed names, modes and times: the packages hold nothing of this machine.
  mkdir -p "$work/zip/VYR-ETH" "$work/msi"
  cp "$exe" "$work/zip/VYR-ETH/vyr-eth.exe"
  if [ -n "$cert" ]; then
    package_sign "$work/zip/VYR-ETH/vyr-eth.exe" "$cert" "$key" "$epoch" || { rm -rf "$work"; return 1; }
  fi
  cp "$work/zip/VYR-ETH/vyr-eth.exe" "$work/msi/vyr-eth.exe"
  cp "$src/res/vyr-eth.ico" "$work/msi/vyr-eth.ico"
  chmod 644 "$work/zip/VYR-ETH/vyr-eth.exe" "$work/msi/"*
  chmod 755 "$work/zip/VYR-ETH"
  touch -d "@$epoch" "$work/zip/VYR-ETH/vyr-eth.exe" "$work/zip/VYR-ETH" "$work/msi/"*

  # The zip: no extra attributes (-X), no folder entries (-D), times in UTC.
  (cd "$work/zip" && TZ=UTC zip -q -X -D -9 "$work/$name-win32.zip" VYR-ETH/vyr-eth.exe) ||
    { rm -rf "$work"; package_fail "zip failed"; return 1; }

  package_msi "$src" "$work/msi" "$version" "$epoch" "$work/$name.msi" || { rm -rf "$work"; return 1; }
  if [ -n "$cert" ]; then
    package_sign "$work/$name.msi" "$cert" "$key" "$epoch" || { rm -rf "$work"; return 1; }
  fi

  (cd "$work" && sha256sum "$name.msi" "$name-win32.zip" >SHA256SUMS)
  rm -f "$out"/vyr-eth-*.msi "$out"/vyr-eth-*-win32.zip "$out/SHA256SUMS"
  mv "$work/$name.msi" "$work/$name-win32.zip" "$work/SHA256SUMS" "$out/"
  rm -rf "$work"
  package_built=("$out/$name.msi" "$out/$name-win32.zip" "$out/SHA256SUMS")
}
