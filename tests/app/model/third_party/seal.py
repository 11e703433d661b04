#!/usr/bin/env python3
"""Seals texts the way the cloud does: base64(nonce(12) | AES-256-GCM ciphertext | tag(16)).

  seal.py KEY_HEX TEXT...   one line per text
"""
import base64
import os
import sys

from cryptography.hazmat.primitives.ciphers.aead import AESGCM

key = bytes.fromhex(sys.argv[1])
for text in sys.argv[2:]:
    nonce = os.urandom(12)
    print(base64.b64encode(nonce + AESGCM(key).encrypt(nonce, text.encode(), None)).decode())
