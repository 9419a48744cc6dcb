#!/usr/bin/env python3
"""A print server for tests: answers the two requests the print program
makes (the default printer, and a print job) on the loopback, records them,
and ends by itself.

usage: fake_print_server.py DIR MODE
  MODE: "accept" (default printer Office, jobs taken), "refuse" (Office
  refuses jobs), "none" (no default printer).
Writes DIR/port once listening, DIR/requests (one operation a line) and
DIR/document (the last job's bytes with its job-name in DIR/job-name).
"""
import os
import socket
import struct
import sys
import time

GET_DEFAULT = 0x4001
PRINT_JOB = 0x0002


def attribute(tag, name, value):
    return struct.pack(">BH", tag, len(name)) + name + struct.pack(">H", len(value)) + value


def response(status, request_id, groups):
    body = struct.pack(">BBHI", 2, 0, status, request_id)
    body += b"\x01" + attribute(0x47, b"attributes-charset", b"utf-8")
    body += attribute(0x48, b"attributes-natural-language", b"en")
    for tag, attributes in groups:
        body += bytes([tag]) + b"".join(attributes)
    return body + b"\x03"


def parse(body):
    """The operation, request id, operation attributes, and the data after them."""
    _, _, operation, request_id = struct.unpack(">BBHI", body[:8])
    attributes, pos = {}, 8
    name = b""
    while pos < len(body):
        tag = body[pos]
        pos += 1
        if tag == 0x03:
            break
        if tag < 0x10:
            continue
        (length,) = struct.unpack(">H", body[pos:pos + 2])
        pos += 2
        if length:
            name = body[pos:pos + length]
        pos += length
        (length,) = struct.unpack(">H", body[pos:pos + 2])
        pos += 2
        attributes[name.decode()] = body[pos:pos + length]
        pos += length
    return operation, request_id, attributes, body[pos:]


def answer(operation, request_id, attributes, data, mode, folder):
    with open(folder + "/requests", "a") as log:
        log.write("%04x\n" % operation)
    if operation == GET_DEFAULT:
        if mode == "none":
            return response(0x0406, request_id, [])  # not found
        return response(0, request_id, [(0x04, [attribute(0x42, b"printer-name", b"Office")])])
    if operation == PRINT_JOB:
        if mode == "refuse":
            return response(0x040A, request_id, [])  # document format not supported
        with open(folder + "/document", "wb") as out:
            out.write(data)
        with open(folder + "/job-name", "wb") as out:
            out.write(attributes.get("job-name", b""))
        return response(0, request_id, [(0x02, [attribute(0x21, b"job-id", struct.pack(">i", 7))])])
    return response(0x0501, request_id, [])  # operation not supported


def read_request(conn, pending):
    """One HTTP request: headers and body (Content-Length or chunked)."""
    while b"\r\n\r\n" not in pending:
        chunk = conn.recv(65536)
        if not chunk:
            return None, b""
        pending += chunk
    head, pending = pending.split(b"\r\n\r\n", 1)
    lines = head.decode("latin-1").split("\r\n")
    headers = {k.strip().lower(): v.strip() for k, v in (l.split(":", 1) for l in lines[1:] if ":" in l)}
    if headers.get("expect", "").lower() == "100-continue":
        conn.sendall(b"HTTP/1.1 100 Continue\r\n\r\n")

    def need(n):
        nonlocal pending
        while len(pending) < n:
            chunk = conn.recv(65536)
            if not chunk:
                raise EOFError
            pending += chunk

    body = b""
    if headers.get("transfer-encoding", "").lower() == "chunked":
        while True:
            while b"\r\n" not in pending:
                need(len(pending) + 1)
            size_line, pending = pending.split(b"\r\n", 1)
            size = int(size_line.split(b";")[0], 16)
            need(size + 2)
            body += pending[:size]
            pending = pending[size + 2:]
            if size == 0:
                break
    else:
        length = int(headers.get("content-length", "0"))
        need(length)
        body, pending = pending[:length], pending[length:]
    return (lines[0], body), pending


def main():
    folder, mode = sys.argv[1], sys.argv[2]
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(4)
    server.settimeout(1.0)
    with open(folder + "/port.tmp", "w") as out:
        out.write(str(server.getsockname()[1]))
    os.rename(folder + "/port.tmp", folder + "/port")
    deadline = time.time() + 30
    # Ends when told to, when its folder is gone, or after half a minute.
    while time.time() < deadline and os.path.exists(folder + "/port") and not os.path.exists(folder + "/stop"):
        try:
            conn, _ = server.accept()
        except socket.timeout:
            continue
        conn.settimeout(5.0)
        pending = b""
        try:
            while True:
                request, pending = read_request(conn, pending)
                if request is None:
                    break
                body = answer(*parse(request[1]), mode, folder)
                conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: %d\r\n\r\n"
                             % len(body) + body)
        except (EOFError, OSError, socket.timeout):
            pass
        conn.close()


main()
