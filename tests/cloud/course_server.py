#!/usr/bin/env python3
"""A course server for the tests, on 127.0.0.1 only and over TLS only.

It speaks the client's protocol on POST /app-portal-v2/index.php: form fields
split on "&" at the first "=", never percent-decoded; "post_data" is base64 of
the UTF-8 JSON request {"function", "data"}. Every request goes to the journal
(one JSON line each); stored submissions and uploads go to the ledger.

Faults come from the scenario file or from POST /control (a path the client
never uses): each names a function, an ordinal (the n-th request of that
function, counted from 1, or "every"; "through" n matches the first n) and a
kind:
  delay (seconds, then the normal reply), drip (200 bytes a second for
  "seconds", then a reply), lose-reply (the request is carried out, then
  the connection closes unanswered), status500, status-then-close,
  headers-then-close, close, kill (the process "pid", then close), trickle,
  body (raw "body" text, optional "status" and "content_type"), nested (10^7
  "["), huge (100 MB), redirect ("count" hops, 307), redirect-http (to a
  plain-HTTP trap that only journals what reaches it).
A control command may also set scenario keys, and "reset" empties the ledger.

Usage: course_server.py --tls-dir DIR --journal FILE [--scenario FILE]
                        [--lifetime SECONDS]
Prints "PORT n" and "CA path" first; stops at the end of its standard input,
after the lifetime (1,800 s: a loaded machine runs a whole check slowly), or when killed.
"""
import argparse
import base64
import hashlib
import json
import os
import signal
import socket
import ssl
import subprocess
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from email import policy as email_policy
from email.parser import BytesParser
from urllib.parse import urlsplit, parse_qs
from xml.etree import ElementTree

PORTAL = "/app-portal-v2/index.php"
MAX_REQUEST = 600 * 1024 * 1024


class State:
    def __init__(self, journal_path, scenario):
        self.lock = threading.Lock()
        self.journal = open(journal_path, "a", encoding="utf-8")
        self.scenario = scenario
        self.faults = list(scenario.get("faults", []))
        self.counts = {}
        self.ledger = {"submissions": [], "uploads": []}
        self.ledger_path = os.path.join(os.path.dirname(os.path.abspath(journal_path)), "ledger.json")
        self.trap_port = 0
        self.foreign_port = 0

    def clock(self):
        pinned = self.scenario.get("clock")
        return int(pinned) if pinned is not None else int(time.time())

    def record(self, entry):
        with self.lock:
            self.journal.write(json.dumps(entry, sort_keys=True) + "\n")
            self.journal.flush()

    def write_ledger(self):
        """Under the lock: the ledger as a file beside the journal."""
        with open(self.ledger_path + ".tmp", "w", encoding="utf-8") as f:
            json.dump(self.ledger, f)
        os.replace(self.ledger_path + ".tmp", self.ledger_path)

    def next_ordinal(self, function):
        with self.lock:
            self.counts[function] = self.counts.get(function, 0) + 1
            return self.counts[function]

    def fault_for(self, function, ordinal):
        with self.lock:
            for fault in self.faults:
                if fault.get("function", "") != function:
                    continue
                through = fault.get("through")
                wanted = fault.get("ordinal", "every" if through is None else None)
                if wanted == "every" or wanted == ordinal or (through is not None and ordinal <= through):
                    return fault
        return None

    def control(self, command):
        with self.lock:
            if command.get("clear"):
                self.faults = []
                self.counts = {}
            if command.get("reset"):
                self.ledger = {"submissions": [], "uploads": []}
                self.write_ledger()
            if "faults" in command:
                self.faults.extend(command["faults"])
            for key, value in command.items():
                if key not in ("faults", "clear", "reset"):
                    self.scenario[key] = value
            return {"ok": True, "ledger": self.ledger, "counts": self.counts}


STATE = None


def split_fields(body):
    """The form fields as the client sends them: no percent or plus decoding."""
    fields = {}
    for part in body.split("&"):
        name, _, value = part.partition("=")
        if name not in fields:
            fields[name] = value
    return fields


def decode_request(fields):
    """The request object of "post_data", or None when it is not one."""
    try:
        text = base64.b64decode(fields["post_data"], validate=True).decode("utf-8")
        request = json.loads(text)
    except (KeyError, ValueError, UnicodeDecodeError):
        return None
    return request if isinstance(request, dict) else None


def current_time(request):
    return {"response": {"timestamp": str(STATE.clock())}}


DEMO_COURSE = "4b9ff876-7788-4be6-80ae-1914044c8107"
VISITOR_MAIL = "visitor@sonavert.example"


def visitor_response():
    return {
        "uuid": "0f0e0d0c-0b0a-0908-0706-050403020100", "mail": VISITOR_MAIL, "firstName": "Visitor",
        "middleName": "", "lastName": "", "notification": "", "media": [],
        "courses": [{
            "title": "Try Sonavert!", "description": "Demo content", "school": "Sonavert",
            "academicTerm": "", "uuid": DEMO_COURSE, "year": "2026", "instructors": [], "tas": [],
            "assignmentGroups": [],
            "assignments": [{"title": "Demo Tutorial", "uuid": "5b9ff876-7788-4be6-80ae-1914044c8107",
                             "fileuuid": "6b9ff876-7788-4be6-80ae-1914044c8107", "assignmentgroupkey": "0",
                             "filetype": "practice"}],
        }],
    }


def login(request):
    """The scenario's "accounts": each {"email", "password", and "response" or
    "responses" (the n-th sign-in of the account gets the n-th, the last
    repeating)}. Unknown e-mail 1100, wrong password 1101; an empty password
    with "includedemo" "1" and an empty or the visitor's e-mail signs in the
    visitor."""
    data = request.get("data") or {}
    email, password = data.get("email", ""), data.get("password", "")
    if password == "" and data.get("includedemo") == "1" and email in ("", VISITOR_MAIL):
        return {"response": STATE.scenario.get("visitor") or visitor_response()}
    for account in STATE.scenario.get("accounts", []):
        if account.get("email") != email:
            continue
        if account.get("password") != password:
            return {"fail_code": 1101}
        replies = account.get("responses") or [account.get("response", {})]
        ordinal = STATE.next_ordinal("login:" + email)
        return {"response": replies[min(ordinal, len(replies)) - 1]}
    return {"fail_code": 1100}


def file_download(request):
    """The scenario's "files": file UUID to {"path" (the bytes), "disposition"
    (the Content-Disposition header; none without it), "content_type"}. An
    unknown file is refused with text/html and fail code 1200."""
    data = request.get("data") or {}
    entry = STATE.scenario.get("files", {}).get(data.get("fileUUID", ""))
    if entry is None:
        return RawReply(200, json.dumps({"fail_code": 1200}), "text/html")
    with open(entry["path"], "rb") as f:
        body = f.read()
    extra = [("Content-Disposition", entry["disposition"])] if "disposition" in entry else []
    return RawReply(200, body, entry.get("content_type", "application/octet-stream"), extra)


class RawReply:
    """A reply that is not the JSON object of the other requests."""

    def __init__(self, status, body, content_type, extra=()):
        self.status, self.body, self.content_type, self.extra = status, body, content_type, list(extra)


def scenario_assignment(uuid):
    """The scenario's assignment of the UUID, in any letter case."""
    assignments = STATE.scenario.get("assignments", {})
    return assignments.get(uuid) or next((v for k, v in assignments.items() if k.lower() == uuid.lower()), None)


def submit_grade_report(request):
    """The scenario's "assignments": UUID to {"course", "duedate" (seconds),
    "acceptsubmitafterdue", "allowmultisubmission", "info"}. Checks in order:
    unknown assignment 1401, no grade report 1400, demo course 1404, late on
    the server's clock 1403, submitted before 1402; else the ledger gets it."""
    text = (request.get("data") or {}).get("filemetadata", "")
    try:
        root = ElementTree.fromstring(text.encode("utf-8"))
    except (ElementTree.ParseError, ValueError):
        return {"fail_code": 1400}
    uuid = root.findtext("assignment/uuid", "")
    user = root.findtext("user/uuid", "")
    assignment = scenario_assignment(uuid)
    if assignment is None:
        return {"fail_code": 1401}
    if root.find("gradereport") is None:
        return {"fail_code": 1400}
    if assignment.get("course", root.findtext("course/uuid", "")) == DEMO_COURSE:
        return {"fail_code": 1404}
    due = assignment.get("duedate")
    if due and STATE.clock() > int(due) and str(assignment.get("acceptsubmitafterdue", "0")) != "1":
        return {"fail_code": 1403}
    with STATE.lock:
        submissions = STATE.ledger["submissions"]
        if str(assignment.get("allowmultisubmission", "0")) != "1" and any(
                e["assignment"] == uuid and e["user"] == user for e in submissions):
            return {"fail_code": 1402}
        submissions.append({"assignment": uuid, "user": user, "report": root.findtext("gradereport/id", ""),
                            "metadata": text})
        STATE.write_ledger()
    return {"response": "ok"}


INFO_FIELDS = ["instructions", "assigndate", "duedate", "acceptsubmitafterdue", "allowmultisubmission",
               "delayshowinggrade", "dateofshowinggrade", "collectfile", "filetype", "incrementalgrading",
               "timedassignment", "timedassignmenttime"]


def update_assignment_info(request):
    """The assignment's "info" (the twelve fields; "drop" lists fields left
    out), or 1401 for an unknown assignment."""
    assignment = scenario_assignment((request.get("data") or {}).get("uuid", ""))
    if assignment is None:
        return {"fail_code": 1401}
    info = assignment.get("info", {})
    dropped = set(assignment.get("drop", []))
    return {"response": {k: info.get(k, "") for k in INFO_FIELDS if k not in dropped}}


def metadata_parses(data):
    """Whether a document file's metadata element, which its record holds as
    plain text, parses; a file without one passes."""
    start = data.find(b"<filemetadata")
    if start < 0:
        return True
    end = data.find(b"</filemetadata>", start)
    if end >= 0:
        text = data[start:end + len(b"</filemetadata>")]
    else:
        close = data.find(b">", start)
        if close < 0 or data[close - 1:close] != b"/":
            return False
        text = data[start:close + 1]
    try:
        ElementTree.fromstring(text)
    except (ElementTree.ParseError, ValueError):
        return False
    return True


def upload(parts):
    """Exactly one part "file", else 1300; a file that is neither a document
    file nor a PDF 1301; a document file whose metadata does not parse 1302;
    else stored with its digest in the ledger."""
    files = [p for p in parts if p[0] == "file"]
    if len(parts) != 1 or len(files) != 1:
        return {"fail_code": 1300, "error_detail": "expected one part named file, got %d parts" % len(parts)}
    _, filename, content_type, data = files[0]
    if not (data[:4] in (b"Qvm1", b"Qvm2") or data[:4] == b"%PDF"):
        return {"fail_code": 1301}
    if data[:4] != b"%PDF" and not metadata_parses(data):
        return {"fail_code": 1302}
    with STATE.lock:
        STATE.ledger["uploads"].append({"filename": filename, "content_type": content_type, "size": len(data),
                                        "sha256": hashlib.sha256(data).hexdigest()})
        STATE.write_ledger()
    return {"response": "stored"}


def multipart_parts(content_type, raw):
    """(name, filename, content type, bytes) of each part of a form body."""
    message = BytesParser(policy=email_policy.HTTP).parsebytes(
        b"Content-Type: " + content_type.encode("latin-1") + b"\r\n\r\n" + raw)
    parts = []
    if not message.is_multipart():
        return parts
    for part in message.iter_parts():
        parts.append((part.get_param("name", header="content-disposition"), part.get_filename(),
                      part.get_content_type(), part.get_payload(decode=True) or b""))
    return parts


# The functions the server answers; later requests add theirs here.
FUNCTIONS = {
    "currentTime": current_time,
    "login": login,
    "fileDownload": file_download,
    "submitGradeReport": submit_grade_report,
    "updateAssignmentInfo": update_assignment_info,
}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "LoopbackCourseServer/1"

    def log_message(self, format, *args):
        pass

    def reply(self, status, body, content_type="application/json", extra=()):
        data = body.encode("utf-8") if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)
        self.wfile.flush()

    def reply_json(self, value):
        self.reply(200, json.dumps(value))

    def not_found(self):
        self.reply(404, "<html><body><h1>404 Not Found</h1></body></html>", "text/html")

    def read_body(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        if length < 0 or length > MAX_REQUEST:
            raise ValueError("request too large")
        chunks = []
        while length > 0:
            chunk = self.rfile.read(min(length, 1 << 20))
            if not chunk:
                break
            chunks.append(chunk)
            length -= len(chunk)
        return b"".join(chunks)

    def do_GET(self):
        self.not_found()

    def do_POST(self):
        url = urlsplit(self.path)
        raw = self.read_body()
        if url.path == "/control":
            self.reply_json(STATE.control(json.loads(raw.decode("utf-8"))))
            return
        text = raw.decode("latin-1")
        content_type = self.headers.get("Content-Type", "")
        if content_type.startswith("multipart/form-data") and url.path == PORTAL:
            self.answer_upload(content_type, raw)
            return
        fields = split_fields(text)
        request = decode_request(fields) if "post_data" in fields else None
        function = request.get("function", "") if request is not None else ""
        hop = parse_qs(url.query).get("hop")
        STATE.record({
            "method": self.command, "path": self.path, "headers": dict(self.headers.items()),
            "body": text if len(text) <= 1 << 20 else text[:1 << 20], "function": function,
            "data": request.get("data") if request is not None else None,
            "build_fields": "svn_version" in fields or "app_version" in fields,
        })
        if url.path != PORTAL:
            self.not_found()
            return
        if hop is not None:
            self.redirect_hop(int(hop[0]), int(parse_qs(url.query)["of"][0]), request)
            return
        fault = STATE.fault_for(function, STATE.next_ordinal(function))
        if fault is not None and self.apply_fault(fault, request):
            return
        self.answer(fields, request)

    def answer(self, fields, request):
        if "post_data" not in fields:
            self.reply_json({"fail_code": 1000})
        elif request is None or request.get("function") not in FUNCTIONS:
            self.reply_json({"fail_code": 1001})
        else:
            answer = FUNCTIONS[request["function"]](request)
            if isinstance(answer, RawReply):
                self.reply(answer.status, answer.body, answer.content_type, answer.extra)
            else:
                self.reply_json(answer)

    def answer_upload(self, content_type, raw):
        parts = multipart_parts(content_type, raw)
        STATE.record({"method": self.command, "path": self.path, "headers": dict(self.headers.items()),
                      "function": "upload", "parts": [[p[0], p[1], p[2], len(p[3])] for p in parts],
                      "body": raw[:4096].decode("latin-1")})
        fault = STATE.fault_for("upload", STATE.next_ordinal("upload"))
        if fault is not None and self.apply_fault(fault, None):
            return
        self.reply_json(upload(parts))

    def redirect_hop(self, hop, count, request):
        if hop < count:
            self.reply(307, "", "text/plain",
                       [("Location", "%s?hop=%d&of=%d" % (PORTAL, hop + 1, count))])
        else:
            self.answer({"post_data": ""}, request)

    def apply_fault(self, fault, request):
        """Answers with the fault; False when the normal reply follows."""
        kind = fault.get("kind")
        if kind == "delay":
            time.sleep(float(fault.get("seconds", 6)))
            return False
        if kind == "status500":
            self.reply(500, "<html><body>Internal Server Error</body></html>", "text/html")
        elif kind == "status-then-close":
            self.wfile.write(b"HTTP/1.1 200 OK\r\n")
            self.wfile.flush()
            self.close_connection = True
        elif kind == "headers-then-close":
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b'{"response": {"times')
            self.wfile.flush()
            self.close_connection = True
        elif kind == "close":
            self.close_connection = True
        elif kind == "lose-reply":
            if request is not None and request.get("function") in FUNCTIONS:
                FUNCTIONS[request["function"]](request)
            self.close_connection = True
        elif kind == "kill":
            # The client dies before it reads an answer.
            try:
                os.kill(int(fault["pid"]), signal.SIGKILL)
            except (KeyError, ValueError, OSError):
                pass
            self.close_connection = True
        elif kind == "trickle":
            body = b'{"response": {"timestamp": "1"}}'
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            for i in range(len(body)):
                self.wfile.write(body[i:i + 1])
                self.wfile.flush()
                time.sleep(1)
        elif kind == "drip":
            # Far above any speed limit, for "seconds", then a whole reply.
            body = b" " * (200 * int(fault.get("seconds", 20))) + b'{"response": {"timestamp": "1"}}'
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            for i in range(0, len(body), 50):
                self.wfile.write(body[i:i + 50])
                self.wfile.flush()
                time.sleep(0.25)
        elif kind == "body":
            self.reply(int(fault.get("status", 200)), fault.get("body", ""),
                       fault.get("content_type", "application/json"))
        elif kind == "nested":
            self.reply(200, b"[" * 10 ** 7)
        elif kind == "huge":
            size = 100 * 1024 * 1024
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(size))
            self.end_headers()
            chunk = b" " * (1 << 20)
            for _ in range(size // len(chunk)):
                self.wfile.write(chunk)
        elif kind == "redirect":
            self.redirect_hop(0, int(fault.get("count", 1)), request)
        elif kind == "redirect-foreign":
            self.reply(307, "", "text/plain",
                       [("Location", "https://127.0.0.1:%d%s" % (STATE.foreign_port, PORTAL))])
        elif kind == "redirect-http":
            self.reply(307, "", "text/plain",
                       [("Location", "http://127.0.0.1:%d%s" % (STATE.trap_port, PORTAL))])
        else:
            return False
        return True

    def handle_one_request(self):
        try:
            super().handle_one_request()
        except (OSError, ValueError):
            # The client went away, or the TLS handshake failed: nothing to do.
            self.close_connection = True


class TrapHandler(BaseHTTPRequestHandler):
    """Plain HTTP: journals whatever reaches it and answers nothing useful."""

    def log_message(self, format, *args):
        pass

    def do_POST(self):
        STATE.record({"trap": True, "method": self.command, "path": self.path})
        self.send_error(404)

    do_GET = do_POST


class ForeignHandler(BaseHTTPRequestHandler):
    """Another origin: journals what reaches it, body included, and answers
    every request with a response, as a portal would."""
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(min(max(length, 0), 1 << 20)) if length > 0 else b""
        STATE.record({"foreign": True, "method": self.command, "path": self.path,
                      "headers": dict(self.headers.items()), "body": body.decode("latin-1")})
        data = json.dumps({"response": "ok"}).encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    do_GET = do_POST


class QuietServer(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass


def make_certificate(folder):
    os.makedirs(folder, mode=0o700, exist_ok=True)
    os.chmod(folder, 0o700)
    key = os.path.join(folder, "key.pem")
    cert = os.path.join(folder, "cert.pem")
    if not (os.path.exists(key) and os.path.exists(cert)):
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                        "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                        "-keyout", key, "-out", cert],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return key, cert


class TlsServer(QuietServer):
    context = None

    def get_request(self):
        sock, address = self.socket.accept()
        # The handshake runs on the request's thread, so a silent client
        # cannot hold up the others.
        return self.context.wrap_socket(sock, server_side=True, do_handshake_on_connect=False), address


def main():
    global STATE
    parser = argparse.ArgumentParser()
    parser.add_argument("--tls-dir", required=True)
    parser.add_argument("--journal", required=True)
    parser.add_argument("--scenario")
    parser.add_argument("--lifetime", type=float, default=1800)
    args = parser.parse_args()

    scenario = {}
    if args.scenario:
        with open(args.scenario, encoding="utf-8") as f:
            scenario = json.load(f)
    STATE = State(args.journal, scenario)
    key, cert = make_certificate(args.tls_dir)

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server = TlsServer(("127.0.0.1", 0), Handler)
    server.context = context
    trap = QuietServer(("127.0.0.1", 0), TrapHandler)
    STATE.trap_port = trap.server_address[1]
    foreign = TlsServer(("127.0.0.1", 0), ForeignHandler)
    foreign.context = context
    STATE.foreign_port = foreign.server_address[1]

    for s in (server, trap, foreign):
        threading.Thread(target=s.serve_forever, daemon=True).start()
    print("PORT %d" % server.server_address[1])
    print("CA %s" % cert)
    sys.stdout.flush()

    stop = threading.Event()

    def watch_input():
        try:
            while sys.stdin.buffer.read(4096):
                pass
        except OSError:
            pass
        stop.set()

    threading.Thread(target=watch_input, daemon=True).start()
    stop.wait(args.lifetime)
    os._exit(0)


if __name__ == "__main__":
    main()
