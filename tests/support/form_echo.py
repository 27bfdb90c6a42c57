#!/usr/bin/env python3
"""The form echo server of the form tests: answers every request with what it
received, as JSON, parsed by the standard library's own parsers.

    form_echo.py PORT_FILE

Listens on 127.0.0.1 at a port the system picks, and writes that port's
number to PORT_FILE (replaced whole once the server listens). GET and POST on any path answer 200 with a JSON
object, one key a line, in this order:
  "method"        the request method
  "path"          the path without the query
  "query"         [[name, value], ...] of the query (urllib.parse.parse_qsl)
  "content_type"  the Content-Type header or ""
  "fields"        [[name, value], ...] of the body: an urlencoded body
                  through parse_qsl, a multipart body through the email
                  package (only parts without a file name)
  "files"         [[name, file name, size, sha256 hex], ...] of the parts
                  with a file name
  "errors"        what could not be parsed ([] when all went well)
Texts are ISO-8859-1: every byte is one character of the JSON text.
"""

import email.parser
import email.policy
import hashlib
import json
import os
import sys
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LATIN1 = "latin-1"
LARGEST_BODY = 64 * 1024 * 1024


def parse_urlencoded(text):
    return [list(pair) for pair in urllib.parse.parse_qsl(text, keep_blank_values=True, encoding=LATIN1)]


def parse_multipart(content_type, body):
    fields, files, errors = [], [], []
    head = ("Content-Type: " + content_type + "\r\nMIME-Version: 1.0\r\n\r\n").encode(LATIN1)
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(head + body)
    if not message.is_multipart():
        return fields, files, ["not a multipart body"]
    errors.extend(type(defect).__name__ for defect in message.defects)
    for part in message.iter_parts():
        disposition = part.get("Content-Disposition", "")
        params = dict(part.get_params(header="content-disposition", failobj=[]) or [])
        name = params.get("name")
        if not disposition.startswith("form-data") or name is None:
            errors.append("part without form-data name")
            continue
        data = part.get_payload(decode=True) or b""
        filename = part.get_filename()
        if filename is None:
            fields.append([name, data.decode(LATIN1)])
        else:
            files.append([name, filename, len(data), hashlib.sha256(data).hexdigest()])
    return fields, files, errors


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def answer(self):
        url = urllib.parse.urlsplit(self.path)
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(min(length, LARGEST_BODY)) if length > 0 else b""
        content_type = self.headers.get("Content-Type") or ""
        fields, files, errors = [], [], []
        if content_type.startswith("multipart/form-data"):
            fields, files, errors = parse_multipart(content_type, body)
        elif body:
            fields = parse_urlencoded(body.decode(LATIN1))
        keys = [
            ("method", self.command),
            ("path", url.path),
            ("query", parse_urlencoded(url.query)),
            ("content_type", content_type),
            ("fields", fields),
            ("files", files),
            ("errors", errors),
        ]
        text = "{" + ",\n".join(json.dumps(key) + ": " + json.dumps(value) for key, value in keys) + "}\n"
        data = text.encode("ascii")
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(data)

    do_GET = answer
    do_POST = answer


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    partial = sys.argv[1] + ".part"
    with open(partial, "w") as out:
        out.write(str(server.server_address[1]))
    os.replace(partial, sys.argv[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
