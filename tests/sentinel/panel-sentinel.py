#!/usr/bin/env python3
"""The sentinel panel: listens on the address that the test programs are built with as their
default panel, and records every connection that reaches it.

  panel-sentinel.py start PORT STATE_DIR   listen in the background (replacing a stale sentinel)
  panel-sentinel.py check STATE_DIR        stop it; exit 1 when any connection was recorded
"""
import os
import signal
import socket
import sys
import time


def stop(state):
    pid_file = os.path.join(state, "pid")
    try:
        with open(pid_file) as f:
            os.kill(int(f.read()), signal.SIGTERM)
        time.sleep(0.1)
    except (OSError, ValueError):
        pass
    try:
        os.remove(pid_file)
    except OSError:
        pass


def serve(listener, log_path):
    while True:
        connection, _ = listener.accept()
        connection.settimeout(1.0)
        try:
            first = connection.recv(1024).split(b"\r\n", 1)[0]
        except OSError:
            first = b""
        connection.close()
        with open(log_path, "ab") as log:
            log.write(b"connection: " + (first or b"(nothing sent)") + b"\n")


def start(port, state):
    os.makedirs(state, exist_ok=True)
    stop(state)
    log_path = os.path.join(state, "connections.log")
    open(log_path, "wb").close()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(64)
    pid = os.fork()
    if pid:
        with open(os.path.join(state, "pid"), "w") as f:
            f.write(str(pid))
        print(f"sentinel panel listening on 127.0.0.1:{port}")
        return 0
    os.setsid()
    devnull = os.open(os.devnull, os.O_RDWR)
    for fd in (0, 1, 2):
        os.dup2(devnull, fd)
    serve(listener, log_path)
    return 0


def check(state):
    stop(state)
    try:
        with open(os.path.join(state, "connections.log"), "rb") as log:
            recorded = log.read().decode("utf-8", "replace")
    except OSError:
        print("the sentinel panel was not running")
        return 1
    if recorded:
        print("a test reached the built-in panel:\n" + recorded, end="")
        return 1
    print("no test reached the built-in panel")
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "start":
        sys.exit(start(int(sys.argv[2]), sys.argv[3]))
    if len(sys.argv) == 3 and sys.argv[1] == "check":
        sys.exit(check(sys.argv[2]))
    sys.exit(__doc__)
