#!/usr/bin/python3
"""Reads SMS-SUBMIT PDUs with Gammu's own PDU decoder, for the SMS tests.

  sms_pdu_reader.py < PDUS
      PDUS: one PDU a line in hexadecimal text, as "AT+CMGS=" takes it (with its
      service-centre length octet). Prints one JSON object: "messages", the messages
      the PDUs make once Gammu has joined the parts of concatenated ones, each with its
      "number", "text" and "parts".
"""

import json
import sys

import gammu


def main():
    parts = [gammu.DecodePDU(bytes.fromhex(line.strip()))
             for line in sys.stdin if line.strip()]
    messages = []
    for linked in gammu.LinkSMS([[part] for part in parts]):
        decoded = gammu.DecodeSMS(linked)
        if decoded is None:
            text = "".join(part["Text"] for part in linked)
        else:
            text = "".join(entry["Buffer"] or "" for entry in decoded["Entries"])
        messages.append({"number": linked[0]["Number"], "text": text, "parts": len(linked)})
    json.dump({"messages": messages}, sys.stdout)


if __name__ == "__main__":
    sys.exit(main())
