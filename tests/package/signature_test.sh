#!/usr/bin/env bash
# The release signature: a throw-away certificate authority and code-signing
# certificate made with openssl; scripts/package --sign signs the exe and the
# MSI; osslsigncode verify against that root passes for both (and for the
# exe inside the MSI), fails against another root, and fails once one byte
# of a signed file has changed. Unsigned by default; a key that does not
# belong to the certificate is refused and leaves nothing behind.
# Packages the vyr-eth.exe already built in build/win (scripts/package
# --no-build).
#
#   tests/package/signature_test.sh [UNSIGNED_DIST]
#     UNSIGNED_DIST: a package made without --sign (default: one made here)
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../scripts/lib/common.sh"
. "$root/scripts/lib/package.sh"
. "$here/test_lib.sh"
scratch_dir
cd "$scratch" || exit 1

echo "== a throw-away certificate authority and code-signing certificate"
# make_ca NAME: NAME.key and a self-signed NAME.pem that may sign certificates.
make_ca() {
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.pem" -days 2 \
    -subj "/CN=VYR-ETH throw-away root $1" -addext basicConstraints=critical,CA:TRUE \
    -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
}
make_ca root && make_ca other-root || { echo "signature_test: openssl cannot make a root"; exit 1; }
openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr \
  -subj "/CN=VYR-ETH throw-away code signer" 2>/dev/null &&
printf '%s\n' basicConstraints=CA:FALSE keyUsage=critical,digitalSignature \
  extendedKeyUsage=codeSigning >signer.ext &&
openssl x509 -req -in signer.csr -CA root.pem -CAkey root.key -CAcreateserial -days 2 \
  -extfile signer.ext -out signer.pem 2>/dev/null || { echo "signature_test: openssl cannot make the signer"; exit 1; }
pass "root and signer made"

echo "== scripts/package --sign"
if "$root/scripts/package" --no-build --out "$scratch/signed" --sign signer.pem signer.key >package.log 2>&1; then
  pass "signed package built"
else
  fail "signed package built" "$(tail -1 package.log)"
  finish
fi
msi=$(echo "$scratch"/signed/*.msi)
unzip -q -d zip "$scratch"/signed/*-win32.zip
exe=$scratch/zip/VYR-ETH/vyr-eth.exe
msiextract -C msi "$msi" >/dev/null 2>&1
installed=$scratch/msi/Program\ Files/VYR-ETH/vyr-eth.exe
if [ -n "${1:-}" ]; then unsigned=$1; else
  "$root/scripts/package" --no-build --out "$scratch/unsigned" >/dev/null 2>&1
  unsigned=$scratch/unsigned
fi
unzip -q -d unsigned-zip "$unsigned"/*-win32.zip

# verify FILE ROOT: status of osslsigncode verify against ROOT's certificate.
verify() { osslsigncode verify -CAfile "$2" -in "$1" >>verify.log 2>&1; }
# tampered FILE NEEDLE [SKIP]: a copy of FILE with one byte changed, SKIP
# bytes after the first NEEDLE.
tampered() {
  local copy=$scratch/tampered-$(basename "$1")
  cp "$1" "$copy"
  python3 - "$copy" "$2" "${3:-0}" <<'EOF' || return 1
import sys
path, needle, skip = sys.argv[1], sys.argv[2].encode(), int(sys.argv[3])
data = bytearray(open(path, "rb").read())
at = data.find(needle)
if at < 0:
    sys.exit(f"{needle!r} not in {path}")
data[at + skip] ^= 0x20
open(path, "wb").write(data)
EOF
  echo "$copy"
}

#     case                                          file             root            passes?
rows=("signed exe, against the root              | $exe             | root.pem       | yes"
      "signed MSI, against the root              | $msi             | root.pem       | yes"
      "the exe inside the signed MSI             | $installed       | root.pem       | yes"
      "signed exe, against another root          | $exe             | other-root.pem | no"
      "signed MSI, against another root          | $msi             | other-root.pem | no"
      "exe without --sign                        | $scratch/unsigned-zip/VYR-ETH/vyr-eth.exe | root.pem | no"
      "MSI without --sign                        | $(echo "$unsigned"/*.msi) | root.pem | no"
      "exe, one byte of its code's data changed  | tamper:$exe:VOVEDEWndClass | root.pem | no"
      "MSI, one byte of a table's text changed   | tamper:$msi:VYR-ETH Production Test | root.pem | no"
      "MSI, one byte of its cabinet changed      | tamper:$msi:MSCF:200 | root.pem | no")
for row in "${rows[@]}"; do
  IFS='|' read -r name file ca expected <<<"$row"
  name=$(echo $name) ca=$(echo $ca) expected=$(echo $expected)
  file=$(echo "$file" | sed 's/^ *//; s/ *$//')
  if [[ $file == tamper:* ]]; then
    IFS=: read -r _ original needle skip <<<"$file"
    file=$(tampered "$original" "$needle" "$skip") || { fail "$name" "cannot change a byte of $needle"; continue; }
  fi
  if verify "$file" "$ca"; then got=yes; else got=no; fi
  expect_equal "$name: verification passes?" "$expected" "$got"
done

echo "== signing the same bytes again gives the same signed files"
"$root/scripts/package" --no-build --out "$scratch/signed-again" --sign signer.pem signer.key >/dev/null 2>&1
expect_equal "same SHA256SUMS" "$(cat "$scratch/signed/SHA256SUMS")" "$(cat "$scratch/signed-again/SHA256SUMS" 2>&1)"
# Should they differ (seen once, under load, not reproduced since), say where.
for file in "$scratch"/signed/*.msi "$scratch"/signed/*.zip; do
  again=$scratch/signed-again/$(basename "$file")
  cmp -s "$file" "$again" && continue
  echo "   $(basename "$file"): $(cmp -l "$file" "$again" 2>/dev/null | wc -l) bytes differ, first at $(cmp "$file" "$again" 2>/dev/null | sed 's/.*byte //')"
  for stream in $(msiinfo streams "$file" 2>/dev/null); do
    cmp -s <(msiinfo extract "$file" "$stream" 2>/dev/null) <(msiinfo extract "$again" "$stream" 2>/dev/null) ||
      echo "   stream $stream differs"
  done
done

echo "== a key that does not belong to the certificate"
"$root/scripts/package" --no-build --out "$scratch/mismatch" --sign signer.pem other-root.key >mismatch.log 2>&1
expect_equal "refused" "1" "$?"
expect_equal "says why" "1" "$(grep -c 'signing vyr-eth.exe failed (key values mismatch)' mismatch.log)"
expect_equal "nothing written" "" "$(ls "$scratch/mismatch" 2>/dev/null)"
"$root/scripts/package" --no-build --out "$scratch/missing" --sign signer.pem missing.key >missing.log 2>&1
expect_equal "a missing key file is refused before anything is built" "2" "$?"

finish
