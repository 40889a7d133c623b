"""A test peer ends with its test: the test holds the other end of the peer's standard
input, so the end of the input (the test closed it, ended or died) ends the peer."""
import os
import sys
import threading


def _leave_at_end_of_input():
    while sys.stdin.buffer.read(4096):
        pass
    os._exit(0)


def end_with_parent():
    threading.Thread(target=_leave_at_end_of_input, daemon=True).start()
