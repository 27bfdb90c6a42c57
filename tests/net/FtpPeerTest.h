#pragma once
// The fixture of the FTP client's end-to-end tests: the HTTP tests' fixture
// (network server, resolver, question port with scripted password answers,
// a program drawer of its own) with the FTP client as the machine of
// ftp: URLs.

#include "net/Ftp.h"
#include "tests/net/HttpPeerTest.h"

namespace ftp_peer_test {

using namespace http_peer_test;

class FtpPeerTest : public HttpPeerTest {
protected:
    void SetUp() override
    {
        HttpPeerTest::SetUp();
        NetServer_Stop();
        Ftp_Init();
        ASSERT_TRUE(NetServer_Start());
    }

    void TearDown() override
    {
        EXPECT_TRUE(DrainConnections());
        HttpPeerTest::TearDown();
        NetServer_SetProtocolMachine(PROTO_FTP, nullptr);
    }

    // Opens url with the owner deciding later, then saves it to path from
    // offset on once it is answered; serves until done.
    Owner &SaveFrom(const std::string &url, const std::string &path, ULONG offset)
    {
        Owner &owner = NewOwner(Answer::Wait);
        NetRequest *request = Open(owner, url, nullptr, NETREQF_RELOAD);
        EXPECT_TRUE(Serve([&] { return !owner.events.empty(); })) << url;
        if (!owner.events.empty())
            NetRequest_SaveToFile(request, path.c_str(), offset);
        EXPECT_TRUE(Serve([&] { return owner.done(); }, 60000)) << url << " did not end";
        return owner;
    }
};

}  // namespace ftp_peer_test
