#!/usr/bin/env bash
# Produces cifras.txt with the openssl command line, independently of the program's own code:
# one line per case, passphrase <TAB> enciphered Base64 <TAB> plain bytes in hexadecimal.
# Key: SHA-1 of the passphrase followed by four zero bytes (three DES keys); IV: Triple DES of eight zero bytes;
# mode: CFB-8. Run it again only to add cases; the committed file is the reference.
set -euo pipefail
cd "$(dirname "$0")"
caso() {  # passphrase, plain text given as hexadecimal
    local frase=$1 hex=$2 chave iv b64
    chave=$(printf '%s' "$frase" | openssl dgst -sha1 -hex | awk '{print $2}')00000000
    iv=$(head -c 8 /dev/zero | openssl enc -des-ede3 -K "$chave" -nopad -e | xxd -p)
    b64=$(printf '%s' "$hex" | xxd -r -p | openssl enc -des-ede3-cfb8 -K "$chave" -iv "$iv" -e | openssl base64 -A)
    printf '%s\t%s\t%s\n' "$frase" "$b64" "$hex"
}
hex() { printf '%s' "$1" | xxd -p | tr -d '\n'; }
{
    caso 0123456789abcdef0123456789abcdef "$(hex SYSDBA)"
    caso 0123456789abcdef0123456789abcdef "$(hex masterkey)"
    caso 5f4dcc3b5aa765d61d8327deb882cf99 "$(hex senha)"
    caso 5f4dcc3b5aa765d61d8327deb882cf99 "$(hex ab)"
    caso 5f4dcc3b5aa765d61d8327deb882cf99 "$(hex a)"
    caso d41d8cd98f00b204e9800998ecf8427e "61e7e36f20e9206f206e6f6d65"
    caso "frase com espaço" "$(hex 'Um texto mais longo, de quarenta bytes!!')"
} > cifras.txt
