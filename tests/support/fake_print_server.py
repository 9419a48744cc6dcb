#!/usr/bin/env python3
"""A print server for tests, for what a real scheduler cannot be made to do:
answers the requests the print program makes (the default printer, the
printer's state, a print job) on the loopback, records them, and ends by
itself.

usage: fake_print_server.py DIR MODE
  MODE: "slow" (the job's answer comes after the print program has stopped
  waiting), "hangup" (the server goes away while the job's document is on
  its way), "garbage" (every request is answered with bytes that are no
  HTTP), "hangup-at-once" (every request is met by a closed connection).
Writes DIR/port once listening and DIR/requests (one operation a line).
"""
import os
import socket
import struct
import sys
import time

GET_DEFAULT = 0x4001
PRINT_JOB = 0x0002
GET_PRINTER_ATTRIBUTES = 0x000B
SLOW_ANSWER_S = 6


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
    """The operation and the request id."""
    _, _, operation, request_id = struct.unpack(">BBHI", body[:8])
    return operation, request_id


def answer(operation, request_id, folder):
    with open(folder + "/requests", "a") as log:
        log.write("%04x\n" % operation)
    if operation == GET_DEFAULT:
        return response(0, request_id, [(0x04, [attribute(0x42, b"printer-name", b"Office")])])
    if operation == GET_PRINTER_ATTRIBUTES:  # idle
        return response(0, request_id, [(0x04, [attribute(0x23, b"printer-state", struct.pack(">i", 3))])])
    if operation == PRINT_JOB:
        time.sleep(SLOW_ANSWER_S)  # only "slow" gets this far
        return response(0, request_id, [(0x02, [attribute(0x21, b"job-id", struct.pack(">i", 7))])])
    return response(0x0501, request_id, [])  # operation not supported


class HungUp(Exception):
    pass


def read_request(conn, pending, mode):
    """One HTTP request: headers and body (Content-Length or chunked)."""
    while b"\r\n\r\n" not in pending:
        chunk = conn.recv(65536)
        if not chunk:
            return None, b""
        pending += chunk
    head, pending = pending.split(b"\r\n\r\n", 1)
    lines = head.decode("latin-1").split("\r\n")
    headers = {k.strip().lower(): v.strip() for k, v in (l.split(":", 1) for l in lines[1:] if ":" in l)}
    # A request with a document in it is the job: the server goes away
    # under it, before the document has come.
    chunked = headers.get("transfer-encoding", "").lower() == "chunked"
    if mode == "hangup" and (chunked or int(headers.get("content-length", "0")) > 1000):
        raise HungUp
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
    if chunked:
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
                request, pending = read_request(conn, pending, mode)
                if request is None:
                    break
                if mode in ("garbage", "hangup-at-once"):
                    with open(folder + "/requests", "a") as log:
                        log.write(mode + "\n")
                    if mode == "garbage":
                        conn.sendall(b"this is no answer at all\r\n\r\n")
                    break
                body = answer(*parse(request[1]), folder)
                conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: %d\r\n\r\n"
                             % len(body) + body)
        except HungUp:
            with open(folder + "/requests", "a") as log:
                log.write("hung up\n")
            conn.shutdown(socket.SHUT_RDWR)
        except (EOFError, OSError, socket.timeout):
            pass
        conn.close()


main()
