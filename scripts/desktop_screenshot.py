"""The body of scripts/desktop-screenshot.sh, run by tests/e2e/run_e2e.sh:
types the worked example, clicks the button and grabs the framed window."""

import sys

from e2e_helpers import outer_frame, run_session, wait_for
from window_capture import Calculator, grab


def take(app):
    calculator = Calculator(app)
    calculator.calculate_worked_example()
    grab(sys.argv[2], wait_for(lambda: outer_frame(calculator.window), "the window's frame"))


if __name__ == "__main__":
    run_session(take)
