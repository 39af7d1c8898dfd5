"""Starting and driving the loopback course server from check scripts.

The server (course_server.py beside this file) runs with an argument vector
in a private folder, is stopped by its process id, and also ends with its
standard input or after its lifetime.
"""
import json
import os
import select
import shutil
import ssl
import subprocess
import sys
import tempfile
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))


class Loopback:
    def __init__(self, scenario=None, lifetime=1800):
        self.folder = tempfile.mkdtemp(prefix="snv-loopback-")
        self.journal_path = os.path.join(self.folder, "journal.jsonl")
        scenario_path = os.path.join(self.folder, "scenario.json")
        with open(scenario_path, "w") as f:
            json.dump(scenario or {}, f)
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(HERE, "course_server.py"), "--tls-dir", os.path.join(self.folder, "tls"),
             "--scenario", scenario_path, "--journal", self.journal_path, "--lifetime", str(lifetime)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        lines, pending = [], b""
        deadline = time.monotonic() + 180
        fd = self.process.stdout.fileno()
        while len(lines) < 2 and time.monotonic() < deadline:
            ready, _, _ = select.select([fd], [], [], max(0, deadline - time.monotonic()))
            if not ready:
                break
            chunk = os.read(fd, 4096)
            if not chunk:
                break
            pending += chunk
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                lines.append(line.decode().strip())
        if len(lines) < 2 or not lines[0].startswith("PORT ") or not lines[1].startswith("CA "):
            self.stop()
            raise RuntimeError("the loopback course server did not start: %r" % lines)
        self.port = int(lines[0][5:])
        self.ca = lines[1][3:]
        self.origin = "https://127.0.0.1:%d" % self.port

    def control(self, command):
        context = ssl.create_default_context(cafile=self.ca)
        request = urllib.request.Request(self.origin + "/control", data=json.dumps(command).encode(), method="POST")
        with urllib.request.urlopen(request, context=context, timeout=60) as reply:
            return json.loads(reply.read().decode())

    def faults(self, *faults):
        """Replaces the faults (and the request counts) with these."""
        return self.control({"clear": True, "faults": list(faults)})

    def journal(self):
        with open(self.journal_path, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait(timeout=10)
        for stream in (self.process.stdin, self.process.stdout):
            if stream:
                stream.close()

    def close(self):
        self.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
