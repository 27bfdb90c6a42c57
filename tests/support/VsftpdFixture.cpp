/*
 * Runs a real vsftpd on loopback over a tree of known files and reads back from its log what the
 * client did. Start creates the directory and files once, then tries fresh ports until the server
 * accepts a connection. Commands and AnonymousPasswords parse the log anew on each call, and
 * Sessions builds on Commands, so they reflect what the server has written so far. Stop ends only
 * the process; the files and the log stay until the destructor, so they can still be read after
 * it.
 */
#include "tests/support/VsftpdFixture.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/LoopbackPort.h"

namespace {

constexpr int START_ATTEMPTS = 5;
constexpr int ACCEPT_WAIT_MS = 10000;
constexpr int PASSIVE_PORTS = 100;

bool write_file(const std::string &path, const std::string &bytes)
{
    if (!ChildProcess_WriteFile(path, bytes))
        return false;
    // The mode is set explicitly because the umask may have removed bits at creation, and vsftpd
    // by default lets anonymous users download only files that are readable by everyone.
    return chmod(path.c_str(), 0644) == 0;
}

// The text of a log line between the quotes after `marker`.
bool quoted_after(const std::string &line, const std::string &marker, std::string &out)
{
    size_t at = line.find(marker);
    if (at == std::string::npos)
        return false;
    size_t open = line.find('"', at + marker.size());
    // The last quote of the line closes the text, so quotes inside it survive: a logged "RETR
    // quote"d.txt" gives RETR quote"d.txt.
    size_t close = open == std::string::npos ? open : line.rfind('"');
    // With a single quote after the marker, rfind finds the opening one again, and close <= open
    // rejects the line.
    if (close == std::string::npos || close <= open)
        return false;
    out = line.substr(open + 1, close - open - 1);
    return true;
}

// The process number that vsftpd puts in front of a log line stands for the session: "[pid 4242]
// ..." gives "4242", where 5 is the length of "[pid ". A line without it gives "?".
std::string session_of(const std::string &line)
{
    size_t at = line.find("[pid ");
    size_t end = at == std::string::npos ? at : line.find(']', at);
    return end == std::string::npos ? "?" : line.substr(at + 5, end - at - 5);
}

}  // namespace

VsftpdFixture::VsftpdFixture(unsigned long long bigSize, bool sparse) : bigSize_(bigSize), sparse_(sparse) {}

VsftpdFixture::~VsftpdFixture()
{
    // The server has to be gone before its directory is removed, or it could still be writing the
    // log there.
    Stop();
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
}

std::string VsftpdFixture::SmallText()
{
    // One line ends in CR LF and the other in a bare LF, so a transfer that converts line ends
    // does not compare equal.
    return "A small text file on the FTP peer.\r\nWith a second line.\n";
}

std::string VsftpdFixture::BinaryBody()
{
    std::string body(70000, '\0');
    // i * 7 alone would repeat every 256 bytes. The added i >> 8 shifts each block by one: byte 0
    // is 0 and byte 256 is (1792 + 1) & 255 = 1, so neighbouring blocks cannot be swapped
    // unnoticed. As 7 is odd, every byte value occurs, zero, CR and LF among them.
    for (size_t i = 0; i < body.size(); i++)
        body[i] = char((i * 7 + (i >> 8)) & 0xff);
    return body;
}

std::vector<std::string> VsftpdFixture::NameList()
{
    // The names need care in URLs, HTML or quoted replies. The single byte E9 in the last one is
    // not valid UTF-8, so a client cannot assume that encoding.
    return {"two words.txt", "quote\"d.txt", "<tag>.html", "R&D notes.txt", "caf\xe9.txt"};
}

std::string VsftpdFixture::BigBody() const
{
    // The whole file is read into memory, so this suits only sizes that fit there.
    return ChildProcess_ReadFile(Root() + "/big.bin");
}

std::string VsftpdFixture::URL(const std::string &path, const std::string &login) const
{
    return "ftp://" + (login.empty() ? "" : login + "@") + "127.0.0.1:" + std::to_string(port_) + "/" + path;
}

bool VsftpdFixture::write_files()
{
    std::string root = dir_ + "/anon";
    std::error_code error;
    // Every level is listed by itself because create_directories would make the parents, but chmod
    // changes just the directory it is given.
    for (const std::string &sub : {"", "/names", "/names/sub dir", "/empty"}) {
        std::filesystem::create_directories(root + sub, error);
        if (error || chmod((root + sub).c_str(), 0755) != 0)
            return false;
    }
    // vsftpd sends the text of .message when a client enters the directory, as dirmessage_enable
    // is set in the configuration.
    if (!write_file(root + "/small.txt", SmallText()) || !write_file(root + "/binary.bin", BinaryBody()) ||
        !write_file(root + "/names/.message", std::string(WELCOME_FIRST) + "\n" + WELCOME_SECOND + "\n"))
        return false;
    for (const std::string &name : NameList())
        if (!write_file(root + "/names/" + name, "file " + name + "\n"))
            return false;
    if (bigSize_ == 0)
        return true;
    if (sparse_) {
        std::ofstream(root + "/big.bin", std::ios::binary).close();
        // Growing an empty file this way writes no data. It reads as zeros, and on file systems
        // with holes even a very large size takes hardly any disk space.
        std::filesystem::resize_file(root + "/big.bin", bigSize_, error);
        return !error && chmod((root + "/big.bin").c_str(), 0644) == 0;
    }
    std::ofstream big(root + "/big.bin", std::ios::binary);
    // 1 << 18 words of four bytes make a block of 1 MiB.
    std::vector<uint32_t> block(1 << 18);
    for (unsigned long long at = 0; at < bigSize_ && big; at += block.size() * 4) {
        // Each word holds its own index in the file: the second block starts at byte 1048576 with
        // the number 262144. Data resumed at a wrong offset therefore shows up. The numbers wrap
        // only after 16 GiB.
        for (size_t i = 0; i < block.size(); i++)
            block[i] = uint32_t(at / 4 + i);
        // The last block is cut to the size asked for: with 1500000 bytes the second write is
        // 451424 long.
        size_t length = size_t(std::min<unsigned long long>(block.size() * 4, bigSize_ - at));
        big.write(reinterpret_cast<const char *>(block.data()), std::streamsize(length));
    }
    big.close();
    // The state is tested after close, so an error in writing out the last buffered bytes counts
    // as well.
    return big.good() && chmod((root + "/big.bin").c_str(), 0644) == 0;
}

bool VsftpdFixture::write_configuration(int passiveBase)
{
    std::ostringstream conf;
    // background=NO keeps vsftpd in the process that was started, which is the one process_
    // watches and stops. log_ftp_protocol=YES produces the log lines that Commands searches for.
    // The passive range is inclusive, so a base of 30000 ends at 30099. port_ must be set before
    // this is called.
    conf << "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=" << port_ << "\n"
         << "background=NO\nanonymous_enable=YES\nlocal_enable=NO\nwrite_enable=NO\n"
         << "anon_root=" << dir_ << "/anon\n"
         // Everything runs as the launching user: no chroot, no ids changed.
         << "run_as_launching_user=YES\nseccomp_sandbox=NO\n"
         << "secure_chroot_dir=" << dir_ << "/empty\n"
         << "pasv_enable=YES\npasv_address=127.0.0.1\npasv_min_port=" << passiveBase
         << "\npasv_max_port=" << passiveBase + PASSIVE_PORTS - 1 << "\n"
         << "vsftpd_log_file=" << dir_ << "/vsftpd.log\nlog_ftp_protocol=YES\nxferlog_enable=YES\n"
         << "dirmessage_enable=YES\nuse_localtime=NO\nidle_session_timeout=120\nmax_clients=200\n"
         << "max_per_ip=200\n";
    return ChildProcess_WriteFile(dir_ + "/vsftpd.conf", conf.str()) && chmod((dir_ + "/vsftpd.conf").c_str(), 0600) == 0;
}

bool VsftpdFixture::wait_until_accepting()
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ACCEPT_WAIT_MS);
    while (std::chrono::steady_clock::now() < end) {
        // A child that has exited ends the wait early. Asking this before trying the port also
        // keeps another program that holds the port from passing for the server after such an
        // exit.
        if (!process_.Running())
            return false;
        if (LoopbackPort_Accepts(port_))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool VsftpdFixture::Start()
{
    vsftpd_ = ChildProcess_Find("vsftpd");
    if (vsftpd_.empty()) {
        error_ = "no vsftpd program (install the packages of scripts/packages/peers.txt)";
        return false;
    }
    // A later Start finds dir_ set and uses the same files again; only the port and the
    // configuration are new.
    if (dir_.empty()) {
        char pattern[] = "/tmp/trevane-vsftpd-XXXXXX";
        if (!mkdtemp(pattern)) {
            error_ = "cannot make a temporary directory";
            return false;
        }
        dir_ = pattern;
        std::filesystem::create_directories(dir_ + "/empty");
        // mkdtemp makes the directory with mode 0700, and 0755 opens it for other users to enter.
        if (chmod(dir_.c_str(), 0755) != 0 || !write_files()) {
            error_ = "cannot write the files";
            return false;
        }
    }
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < START_ATTEMPTS; attempt++) {
        // The port is only known to be free at this moment. Another process may take it before
        // vsftpd binds it, which is why the attempts are repeated with a new one.
        port_ = LoopbackPort_Free();
        // The base lies between 30000 and 54999, so the highest passive port is 55098, well inside
        // the valid range.
        int passiveBase = 30000 + int(random() % 25000);
        if (!port_ || !write_configuration(passiveBase)) {
            error_ = "cannot pick a port or write the configuration";
            return false;
        }
        std::string out = dir_ + "/vsftpd.out";
        std::error_code ignored;
        // Old output is removed so that the messages examined below come from this attempt.
        std::filesystem::remove(out, ignored);
        if (!process_.Start({vsftpd_, dir_ + "/vsftpd.conf"}, out)) {
            error_ = "cannot start " + vsftpd_;
            return false;
        }
        if (wait_until_accepting())
            return true;
        process_.Stop();
        std::string log = ChildProcess_ReadFile(out);
        // Only a failure to get the port is worth another attempt. Any other message, such as one
        // about a bad setting, would come back each time, so it is reported at once.
        if (log.find("listening") == std::string::npos && log.find("in use") == std::string::npos) {
            error_ = "vsftpd did not come up: " + log;
            return false;
        }
    }
    error_ = "vsftpd found no free port in " + std::to_string(START_ATTEMPTS) + " attempts";
    return false;
}

void VsftpdFixture::Stop()
{
    process_.Stop();
}

std::vector<std::string> VsftpdFixture::Commands() const
{
    std::vector<std::string> commands;
    // Each result is the session's number, a space and the command, as in "4242 RETR small.txt",
    // in the order of the log.
    std::istringstream log(ChildProcess_ReadFile(dir_ + "/vsftpd.log"));
    std::string line, command;
    while (std::getline(log, line))
        if (quoted_after(line, "FTP command: Client \"127.0.0.1\",", command))
            commands.push_back(session_of(line) + " " + command);
    return commands;
}

std::vector<std::string> VsftpdFixture::AnonymousPasswords() const
{
    std::vector<std::string> passwords;
    std::istringstream log(ChildProcess_ReadFile(dir_ + "/vsftpd.log"));
    std::string line, password;
    while (std::getline(log, line))
        if (quoted_after(line, "anon password", password))
            passwords.push_back(password);
    return passwords;
}

int VsftpdFixture::Sessions() const
{
    std::vector<std::string> seen;
    for (const std::string &command : Commands()) {
        // The session number contains no space, so the first space ends it even when the command
        // has spaces of its own.
        std::string session = command.substr(0, command.find(' '));
        // Each number is counted once, at its first command. A session that never sent a command
        // is not counted.
        if (std::find(seen.begin(), seen.end(), session) == seen.end())
            seen.push_back(session);
    }
    return int(seen.size());
}
