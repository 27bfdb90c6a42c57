#pragma once
// Small helpers of the peer fixtures: a free 127.0.0.1 port (bound once and
// let go, so a later bind by a peer may race with another program: the
// fixtures retry), and whether a port takes links.
//
// Threads: any.

// A port no socket is bound to now, 0 when none could be found.
[[nodiscard]] int LoopbackPort_Free();

// TRUE when a link to 127.0.0.1:port can be made now.
[[nodiscard]] bool LoopbackPort_Accepts(int port);
