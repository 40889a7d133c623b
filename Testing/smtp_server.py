#!/usr/bin/python3
"""SMTP server for tests on 127.0.0.1 and a free port, printed as the first line of
standard output. Each accepted message goes to <folder>/<n>/ as files: the envelope,
the content as received, and what the mail parser reads from it."""
import argparse
import asyncio
import email
import email.policy
import logging
import os
import ssl

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

import peer_life

parser = argparse.ArgumentParser()
parser.add_argument("--folder", required=True)
parser.add_argument("--cert")
parser.add_argument("--key")
parser.add_argument("--user")
parser.add_argument("--password", default="")
args = parser.parse_args()
peer_life.end_with_parent()
# aiosmtpd warns about its own use of a deprecated field on every login.
logging.getLogger("mail.log").setLevel(logging.ERROR)


class Recorder:
    def __init__(self):
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        work = os.path.join(args.folder, f".{self.count}")
        os.makedirs(work)

        def put(name, data):
            with open(os.path.join(work, name), "wb") as f:
                f.write(data if isinstance(data, bytes) else data.encode())

        put("from", envelope.mail_from)
        put("rcpt", "\n".join(envelope.rcpt_tos))
        put("content", envelope.original_content)
        put("login", getattr(session.auth_data, "login", None) or b"")
        put("tls", "1" if session.ssl is not None else "0")
        msg = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        put("subject", str(msg.get("Subject", "")))
        n = 0
        for part in msg.walk():
            if part.is_multipart():
                continue
            if part.get_content_disposition() == "attachment":
                put(f"attachment{n}.name", part.get_filename() or "")
                put(f"attachment{n}.data", part.get_payload(decode=True) or b"")
                n += 1
            else:
                put("text", part.get_content())
        os.rename(work, os.path.join(args.folder, str(self.count)))
        return "250 OK"


class Server(SMTP):
    async def smtp_AUTH(self, arg):
        # Mechanism names match whatever their case, as on most servers.
        if arg:
            mechanism, space, rest = arg.partition(" ")
            arg = mechanism.upper() + space + rest
        return await super().smtp_AUTH(arg)


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword) and args.user is not None
          and auth_data.login == args.user.encode() and auth_data.password == args.password.encode())
    return AuthResult(success=ok, handled=False, auth_data=auth_data)


async def main():
    loop = asyncio.get_running_loop()
    recorder = Recorder()
    options = {"hostname": "mail.test", "auth_require_tls": True}
    if args.cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
        options["tls_context"] = context
    if args.user is not None:
        options["authenticator"] = authenticator
    server = await loop.create_server(lambda: Server(recorder, **options), "127.0.0.1", 0)
    print(server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()


asyncio.run(main())
