"""Starts the servers the campaign tools need on loopback, without racing other programs for ports.

The backend binds port 0 and says the port it got ("listening on URL"); Redis cannot bind port 0,
so it gets a port that was free a moment ago and counts as started only once the server on that
port answers with Redis's own process id (another program may have taken the port meanwhile: then
this Redis exits, and another port is tried).
"""
import os
import re
import selectors
import socket
import subprocess
import time


def start_backend(program, args, timeout=20.0):
    """Starts `program --listen 127.0.0.1:0 ARGS...`: (process, port) once it serves.

    Raises RuntimeError when it exits or says nothing within `timeout` seconds; the process is
    gone then. Its standard output stays a pipe of ours (it writes nothing after that line)."""
    if not os.access(program, os.X_OK):
        raise RuntimeError(f"no server program at {program} (build first, or set QUORBITAL_BACKEND_BIN)")
    server = subprocess.Popen([program, "--listen", "127.0.0.1:0"] + list(args),
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    line = b""
    with selectors.DefaultSelector() as sel:
        sel.register(server.stdout, selectors.EVENT_READ)
        until = time.monotonic() + timeout
        while not line.endswith(b"\n"):
            left = until - time.monotonic()
            if left <= 0 or not sel.select(left):
                break
            byte = os.read(server.stdout.fileno(), 1)
            if not byte:
                break  # it exited
            line += byte
    found = re.match(rb"listening on https?://[^\s]*:(\d+)\s*$", line)
    if not found:
        stop(server)
        raise RuntimeError(f"the server did not start ({program})")
    return server, int(found.group(1))


def stop(process, timeout=30.0):
    """Ends `process` with SIGTERM, or SIGKILL after `timeout` seconds; closes its pipes."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    for pipe in (process.stdin, process.stdout, process.stderr):
        if pipe:
            pipe.close()


def _free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _redis_pid(port):
    """The process id the Redis server on `port` reports, or None while none answers there."""
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1) as s:
            s.sendall(b"INFO server\r\n")
            data = b""
            while b"process_id:" not in data or not data.endswith(b"\r\n"):
                chunk = s.recv(65536)
                if not chunk:
                    break
                data += chunk
    except OSError:
        return None
    found = re.search(rb"process_id:(\d+)", data)
    return int(found.group(1)) if found else None


def start_redis(data_dir, timeout=20.0):
    """A redis-server of our own, keeping its files in `data_dir`: (process, url) once it answers.

    Raises RuntimeError when none starts within `timeout` seconds."""
    until = time.monotonic() + timeout
    while time.monotonic() < until:
        port = _free_port()
        redis = subprocess.Popen(["redis-server", "--port", str(port), "--bind", "127.0.0.1", "--save", "",
                                  "--appendonly", "no", "--dir", data_dir],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        while time.monotonic() < until and redis.poll() is None:
            if _redis_pid(port) == redis.pid:
                return redis, f"redis://127.0.0.1:{port}"
            time.sleep(0.01)
        stop(redis)  # it lost the port to another program: try another
    raise RuntimeError("redis-server did not start")
