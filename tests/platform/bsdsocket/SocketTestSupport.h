#pragma once
// Loopback peers for the socket tests: a listening socket on 127.0.0.1 or
// ::1 with a port the system picks, and a connected pair made from it.

#include <gtest/gtest.h>

#include "platform/bsdsocket/BsdSocket.h"

namespace sockettest {

// A listening socket; closed by the destructor.
struct Listener {
    LONG fd = -1;
    UWORD port = 0;
    HostAddress address;

    explicit Listener(LONG family = AF_INET)
    {
        fd = bsdsocket::socket(family, SOCK_STREAM, 0);
        if (fd < 0) return;
        address.family = family;
        address.bytes[family == AF_INET6 ? 15 : 0] = family == AF_INET6 ? 1 : 127;
        if (family == AF_INET) address.bytes[3] = 1;
        sockaddr_storage storage;
        LONG length = HostLookup_ToSockaddr(address, 0, &storage);
        if (bsdsocket::bind(fd, reinterpret_cast<sockaddr *>(&storage), length) != 0 || bsdsocket::listen(fd, 8) != 0) {
            CloseSocket(fd);
            fd = -1;
            return;
        }
        length = sizeof storage;
        if (bsdsocket::getsockname(fd, reinterpret_cast<sockaddr *>(&storage), &length) == 0)
            (void)HostLookup_FromSockaddr(reinterpret_cast<sockaddr *>(&storage), address, &port);
    }
    ~Listener()
    {
        if (fd >= 0) CloseSocket(fd);
    }
    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;

    // The socket address to connect to.
    LONG target(sockaddr_storage &storage) const { return HostLookup_ToSockaddr(address, port, &storage); }
};

// A blocking client socket connected to the listener, and the accepted end.
struct Pair {
    LONG client = -1;
    LONG server = -1;

    explicit Pair(const Listener &listener)
    {
        client = bsdsocket::socket(listener.address.family, SOCK_STREAM, 0);
        sockaddr_storage storage;
        LONG length = listener.target(storage);
        if (client < 0 || bsdsocket::connect(client, reinterpret_cast<sockaddr *>(&storage), length) != 0) return;
        server = bsdsocket::accept(listener.fd, nullptr, nullptr);
    }
    ~Pair()
    {
        if (client >= 0) CloseSocket(client);
        if (server >= 0) CloseSocket(server);
    }
    Pair(const Pair &) = delete;
    Pair &operator=(const Pair &) = delete;

    bool ok() const { return client >= 0 && server >= 0; }
};

inline timeval seconds(long s)
{
    return timeval{s, 0};
}

}  // namespace sockettest
