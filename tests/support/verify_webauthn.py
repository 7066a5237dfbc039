#!/usr/bin/python3
"""Checks a registration and its sign-ins as a relying party would, with a
WebAuthn library this project did not write (python3-fido2).

Reads on standard input:
  {"rp_id": ..., "origin": ..., "registration": {"challenge": b64url, "credential": <toJSON()>},
   "assertions": [{"challenge": b64url, "credential": <toJSON()>}, ...]}
Writes {"ok": true, "registration": {...}, "assertions": [...]} or {"ok": false, "error": ...}.
"""
import json
import sys

from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.serialization import load_der_public_key
from fido2.client import ClientData
from fido2.ctap2 import AttestationObject, AuthenticatorData
from fido2.server import Fido2Server
from fido2.utils import websafe_decode, websafe_encode
from fido2.webauthn import PublicKeyCredentialRpEntity


def main():
    given = json.load(sys.stdin)
    origin = given["origin"]
    server = Fido2Server(PublicKeyCredentialRpEntity(given["rp_id"], "test"), verify_origin=lambda o: o == origin)

    reg = given["registration"]
    cred = reg["credential"]
    response = cred["response"]
    attestation = AttestationObject(websafe_decode(response["attestationObject"]))
    auth_data = server.register_complete({"challenge": reg["challenge"], "user_verification": None},
                                         ClientData(websafe_decode(response["clientDataJSON"])), attestation)
    attested = auth_data.credential_data
    if websafe_encode(attested.credential_id) != cred["id"] or cred["rawId"] != cred["id"]:
        raise ValueError("credential id differs from the attested one")
    if attestation.fmt != "none" or attestation.att_statement != {}:
        raise ValueError("attestation is not 'none'")
    # The DER key the page gets is the attested COSE key.
    der = load_der_public_key(websafe_decode(response["publicKey"]))
    numbers = der.public_numbers()
    cose = attested.public_key
    if not isinstance(der, ec.EllipticCurvePublicKey) or numbers.x.to_bytes(32, "big") != cose[-2] \
            or numbers.y.to_bytes(32, "big") != cose[-3]:
        raise ValueError("publicKey is not the attested key")
    if websafe_decode(response["authenticatorData"]) != bytes(auth_data):
        raise ValueError("authenticatorData differs from the attestation's")
    out = {"ok": True,
           "registration": {"flags": auth_data.flags, "sign_count": auth_data.counter,
                            "alg": response["publicKeyAlgorithm"], "cose_alg": cose[3],
                            "aaguid": bytes(attested.aaguid).hex()},
           "assertions": []}

    for a in given.get("assertions", []):
        c = a["credential"]
        r = c["response"]
        data = AuthenticatorData(websafe_decode(r["authenticatorData"]))
        server.authenticate_complete({"challenge": a["challenge"], "user_verification": None}, [attested],
                                     websafe_decode(c["id"]), ClientData(websafe_decode(r["clientDataJSON"])), data,
                                     websafe_decode(r["signature"]))
        out["assertions"].append({"flags": data.flags, "sign_count": data.counter, "user_handle": r["userHandle"]})
    return out


if __name__ == "__main__":
    try:
        result = main()
    except Exception as error:  # every failure is the test's answer
        result = {"ok": False, "error": "%s: %s" % (type(error).__name__, error)}
    json.dump(result, sys.stdout)
