"""Waiting for what a test observes, with a bound, never for a fixed time."""
import time


class NotObserved(AssertionError):
    pass


def wait_until(condition, what, timeout, interval=0.02):
    """Calls condition until it gives a true value, which it returns; raises
    NotObserved naming `what` once timeout seconds have passed."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(interval)
    raise NotObserved(f"{what} did not happen within {timeout:.0f} s")
