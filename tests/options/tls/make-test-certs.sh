#!/usr/bin/env bash
# Remakes the test-only TLS material of the update tests. Nothing here is
# trusted outside the tests: the client trusts test-ca.pem only because a
# test names it in UpdateCAFile.
#   test-ca.pem              the CA the tests trust
#   server.pem / server.key  127.0.0.1 and localhost, signed by test-ca
#   stranger.pem / .key      127.0.0.1 and localhost, signed by another CA
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
days=36500
san="subjectAltName=IP:127.0.0.1,DNS:localhost"

make_ca() {  # name subject
  openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days $days \
    -subj "/CN=$2" -keyout "$work/$1.key" -out "$work/$1.pem" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
}
make_leaf() {  # name ca
  openssl req -newkey rsa:2048 -nodes -sha256 -subj "/CN=127.0.0.1" \
    -keyout "$1.key" -out "$work/$1.csr" 2>/dev/null
  printf '%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$san" > "$work/$1.ext"
  openssl x509 -req -in "$work/$1.csr" -CA "$work/$2.pem" -CAkey "$work/$2.key" -CAcreateserial \
    -days $days -sha256 -extfile "$work/$1.ext" -out "$1.pem" 2>/dev/null
}
make_ca test-ca "Corvane test CA"
make_ca other-ca "Corvane stranger CA"
cp "$work/test-ca.pem" test-ca.pem
make_leaf server test-ca
make_leaf stranger other-ca
