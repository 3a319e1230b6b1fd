#pragma once

// Asks the display servers the environment names whether they answer, each
// within a deadline. A server that accepts the connection and then says
// nothing, or only listens, costs the deadline and answers nothing: Qt, which
// waits on its server without a limit, is then never sent to it.

#include <chrono>

// How long each server is given to answer. Both silent still leave the
// program time to say so within two seconds of its start.
inline constexpr std::chrono::milliseconds kDisplayProbeDeadline{800};

// Whether an X server answers the connection setup on DISPLAY, read by
// xcb_parse_display: the forms ":N", "unix:N", "host:N" and "[v6]:N", with
// an optional "protocol/" and ".S" (the abstract socket, then the one in /tmp/.X11-unix, then TCP
// port 6000 + N on the local host where neither is there, as xcb does).
// A server that refuses a connection without credentials is asked again
// through xcb with the user's, since it has shown that it answers. Another
// form of DISPLAY is left to xcb, without a deadline. False where DISPLAY is
// unset or empty.
//   DISPLAY=:0 with Xorg running          -> true
//   DISPLAY=:301, a socket nobody answers -> false, after the deadline
bool X11Answers(std::chrono::milliseconds deadline = kDisplayProbeDeadline);

// Whether a Wayland compositor completes a round trip (wl_display.sync,
// answered by wl_callback.done, through libwayland-client on a socket
// connected within the deadline) on the socket WAYLAND_DISPLAY names (a path,
// or a name in XDG_RUNTIME_DIR; "wayland-0" where none is named). A socket
// handed over in WAYLAND_SOCKET is taken as answering: it is Qt's to use,
// and a question asked on it would leave its answer to Qt. A name left
// behind by a session that has ended answers nothing.
bool WaylandAnswers(std::chrono::milliseconds deadline = kDisplayProbeDeadline);
