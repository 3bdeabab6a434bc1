# tests/support/ftp_server.py: a loopback FTP server for tests, on pyftpdlib.
#
# Serves one folder to one user (and, with --anonymous, read-only to anonymous logins) on
# 127.0.0.1. It binds an ephemeral port and prints "PORT <n>" once it listens, so the test
# that started it knows where to connect. TCP_NODELAY is set on the control and data
# sockets; without it delayed acknowledgements stall every reply by about 40 ms.
import argparse
import logging
import socket
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer


def no_delay(sock):
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)


class NoDelayDTPHandler(DTPHandler):
    def __init__(self, sock, cmd_channel):
        no_delay(sock)
        super().__init__(sock, cmd_channel)


class NoDelayFTPHandler(FTPHandler):
    dtp_handler = NoDelayDTPHandler

    def __init__(self, conn, server, ioloop=None):
        no_delay(conn)
        super().__init__(conn, server, ioloop)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--anonymous", action="store_true")
    args = parser.parse_args()

    logging.basicConfig(level=logging.WARNING)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    if args.anonymous:
        authorizer.add_anonymous(args.root)
    handler = NoDelayFTPHandler
    handler.authorizer = authorizer
    handler.passive_ports = None
    handler.auth_failed_timeout = 0  # answer a wrong password at once
    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT %d" % server.address[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    sys.exit(main())
