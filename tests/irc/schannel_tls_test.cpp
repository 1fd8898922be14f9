// The Schannel TLS session over a plain blocking Winsock socket: against TLS servers on
// 127.0.0.1 started by scripts/wine-tls-check.sh (RUZ_TLS_PORT: one that sends every line back
// reversed and closes on "CLOSE"; RUZ_TLS_COMMAND_PORT: one that renegotiates when asked;
// RUZ_TLS_CERT / RUZ_TLS_OTHER_CERT: their certificate and an unrelated one), and against a
// server in this program that answers the handshake with garbage.

#include "irc/schannel_tls.h"

#include <gtest/gtest.h>

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>

namespace ruz::irc {
namespace {

// The longest wait for one portion of the server's bytes: a hang fails the test instead.
constexpr DWORD kReceiveTimeoutMs = 10000;
// More portions than any handshake and one line take.
constexpr int kMostRounds = 200;

// Winsock for as long as one lives (the system counts the start-ups).
struct Winsock {
    Winsock() {
        WSADATA data{};
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~Winsock() { WSACleanup(); }
    Winsock(const Winsock&) = delete;
    Winsock& operator=(const Winsock&) = delete;
};

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

struct Socket {
    SOCKET s = INVALID_SOCKET;
    explicit Socket(SOCKET socket) : s(socket) {}
    ~Socket() {
        if (s != INVALID_SOCKET) {
            closesocket(s);
        }
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
};

bool sendAll(SOCKET s, std::string_view bytes) {
    while (!bytes.empty()) {
        const int sent = send(s, bytes.data(), static_cast<int>(bytes.size()), 0);
        if (sent <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

struct Outcome {
    bool started = false;
    bool established = false;
    bool failed = false;
    bool untrusted = false;
    bool closed = false;  // the server closed, or went quiet for kReceiveTimeoutMs
    std::string error;
    std::string reply;  // decrypted, up to the first line's end
};

// Connects to 127.0.0.1:`port`, runs the handshake and, once established, sends `line` and
// reads until a line comes back.
Outcome converse(std::uint16_t port, SchannelTls& tls, std::string_view line) {
    Outcome outcome;
    const Winsock winsock;
    Socket socket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    const DWORD timeout = kReceiveTimeoutMs;
    setsockopt(socket.s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
               sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(socket.s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        outcome.error = "cannot connect";
        return outcome;
    }
    const std::string hello = tls.start();
    outcome.started = !hello.empty();
    if (!outcome.started || !sendAll(socket.s, hello)) {
        outcome.error = tls.startError();
        return outcome;
    }
    char buffer[4096];
    for (int round = 0; round < kMostRounds; ++round) {
        const int got = recv(socket.s, buffer, sizeof buffer, 0);
        if (got <= 0) {
            outcome.closed = true;
            break;
        }
        const SchannelTls::Step step =
            tls.received(std::string_view(buffer, static_cast<std::size_t>(got)));
        sendAll(socket.s, step.toSend);
        outcome.reply += step.plain;
        if (step.failed) {
            outcome.failed = true;
            outcome.untrusted = step.untrusted;
            outcome.error = step.error;
            break;
        }
        if (step.established) {
            outcome.established = true;
            sendAll(socket.s, tls.encrypt(line));
        }
        if (outcome.reply.find('\n') != std::string::npos) {
            break;
        }
    }
    sendAll(socket.s, tls.shutdown());
    return outcome;
}

// Against the reversing TLS server: which host the certificate must name and which file to
// trust, and what comes of it.
struct ServerCase {
    const char* name;
    const char* portVariable;
    const char* host;
    const char* caVariable;  // the environment variable naming the PEM file; "" for none
    const char* line;        // sent once established
    // What comes back decrypted once established, "" when the server ends the session instead;
    // nullptr when the server must not be trusted.
    const char* reply;
    const char* reasonHas;  // a part of the reason when untrusted or ended; "" for a clean end
};

constexpr const char* kEcho = "RUZ_TLS_PORT";
constexpr const char* kCommand = "RUZ_TLS_COMMAND_PORT";
constexpr const char* kCa = "RUZ_TLS_CERT";
constexpr const char* kLine = "taviks ruz\n";

const ServerCase kServerCases[] = {
    {"TrustedByTheGivenCertificate", kEcho, "127.0.0.1", kCa, kLine, "zur skivat\n", ""},
    {"TheServersCloseEndsTheSessionCleanly", kEcho, "127.0.0.1", kCa, "CLOSE\n", "", ""},
    {"ARenegotiationEndsTheSession", kCommand, "127.0.0.1", kCa, "please renegotiate\n", "",
     "renegotiate"},
    {"SelfSignedWithoutTheFileIsUntrusted", kEcho, "127.0.0.1", "", kLine, nullptr, "root"},
    {"AnUnrelatedCertificateDoesNotHelp", kEcho, "127.0.0.1", "RUZ_TLS_OTHER_CERT", kLine, nullptr,
     "root"},
    {"ANameTheCertificateDoesNotCarryIsRefused", kEcho, "localhost", kCa, kLine, nullptr,
     "host name"},
    {"AnAddressTheCertificateDoesNotCarryIsRefused", kEcho, "127.0.0.2", kCa, kLine, nullptr,
     "host name"},
};

// Rows print as their names in GoogleTest's messages.
template <typename Row>
void printRow(const Row& row, std::ostream* out) {
    *out << row.name;
}
void PrintTo(const ServerCase& row, std::ostream* out) {
    printRow(row, out);
}

class SchannelServerTest : public ::testing::TestWithParam<ServerCase> {};

TEST_P(SchannelServerTest, VerifiesTheServer) {
    const ServerCase& c = GetParam();
    const std::string port = environment(c.portVariable);
    if (port.empty()) {
        GTEST_SKIP() << "no TLS server (" << c.portVariable << ")";
    }
    const std::string caFile = *c.caVariable ? environment(c.caVariable) : "";
    ASSERT_TRUE(!*c.caVariable || !caFile.empty()) << c.caVariable << " is not set";
    SchannelTls tls(c.host, caFile);
    const Outcome outcome = converse(static_cast<std::uint16_t>(std::stoi(port)), tls, c.line);
    ASSERT_TRUE(outcome.started) << outcome.error;
    if (c.reply) {
        EXPECT_TRUE(outcome.established) << outcome.error;
        EXPECT_EQ(outcome.reply, c.reply);
        EXPECT_FALSE(outcome.untrusted);
        const bool ends = *c.reply == '\0';
        EXPECT_EQ(outcome.failed, ends) << outcome.error;
        if (*c.reasonHas) {
            EXPECT_NE(outcome.error.find(c.reasonHas), std::string::npos) << outcome.error;
        } else {
            EXPECT_EQ(outcome.error, "");
        }
    } else {
        EXPECT_FALSE(outcome.established);
        EXPECT_TRUE(outcome.untrusted) << outcome.error;
        EXPECT_NE(outcome.error.find(c.reasonHas), std::string::npos) << outcome.error;
        EXPECT_TRUE(outcome.reply.empty());
        // Nothing is encrypted for an untrusted server: no fall-back to plain text either.
        EXPECT_TRUE(tls.encrypt("secret\n").empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SchannelServerTest, ::testing::ValuesIn(kServerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A server that takes the client's hello and answers with `reply`, then closes.
struct GarbageCase {
    const char* name;
    std::string reply;
};

const GarbageCase kGarbageCases[] = {
    {"PlainText", "NOTICE AUTH :*** Looking up your hostname\r\n"},
    {"AnAlertRecordWithNonsense", std::string("\x15\x03\x03\x00\x02\xff\xff", 7)},
    {"AHandshakeRecordWithNonsense",
     std::string("\x16\x03\x03\x00\x08", 5) + std::string("\x02\x00\x00\x04zzzz", 8)},
    {"ARecordLongerThanAnyAndNeverEnding",
     std::string("\x16\x03\x03\xff\xff", 5) + std::string(40000, 'x')},
    {"NothingAtAll", ""},
};

void PrintTo(const GarbageCase& row, std::ostream* out) {
    printRow(row, out);
}

class SchannelGarbageTest : public ::testing::TestWithParam<GarbageCase> {};

TEST_P(SchannelGarbageTest, FailsCleanly) {
    const GarbageCase& c = GetParam();
    const Winsock winsock;
    Socket listener(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener.s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener.s, 1), 0);
    int size = sizeof address;
    ASSERT_EQ(getsockname(listener.s, reinterpret_cast<sockaddr*>(&address), &size), 0);
    std::thread server([listening = listener.s, &c] {
        Socket peer(accept(listening, nullptr, nullptr));
        char hello[4096];
        recv(peer.s, hello, sizeof hello, 0);
        sendAll(peer.s, c.reply);
        shutdown(peer.s, SD_SEND);
        // Reads until the client is gone, so that closing sends no reset before it read.
        while (recv(peer.s, hello, sizeof hello, 0) > 0) {
        }
    });
    SchannelTls tls("127.0.0.1", "");
    const Outcome outcome = converse(ntohs(address.sin_port), tls, "never\n");
    // Closing the listener ends a wait for a connection that never came.
    closesocket(listener.s);
    listener.s = INVALID_SOCKET;
    server.join();
    EXPECT_TRUE(outcome.started) << outcome.error;
    EXPECT_FALSE(outcome.established);
    EXPECT_FALSE(outcome.untrusted);
    EXPECT_TRUE(outcome.failed || outcome.closed);
    EXPECT_TRUE(outcome.reply.empty());
    // A failed session takes nothing more.
    if (outcome.failed) {
        EXPECT_TRUE(tls.received("more").failed);
    }
    EXPECT_TRUE(tls.encrypt("line\n").empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, SchannelGarbageTest, ::testing::ValuesIn(kGarbageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The session fed directly: bytes no server sends.
TEST(SchannelTlsTest, GarbageInPortionsFails) {
    SchannelTls tls("127.0.0.1", "");
    ASSERT_FALSE(tls.start().empty()) << tls.startError();
    const std::string garbage =
        std::string("\x16\x03\x03\x40\x00", 5) + std::string(200000, '\x7f');
    // Odd-sized, so that no portion ends on a record's edge.
    constexpr std::size_t kPortion = 997;
    bool failed = false;
    for (std::size_t at = 0; at < garbage.size() && !failed; at += kPortion) {
        const auto step = tls.received(std::string_view(garbage).substr(at, kPortion));
        EXPECT_FALSE(step.established);
        failed = step.failed;
    }
    EXPECT_TRUE(failed);
}

// A certificate file that cannot be used stops the session before a byte is sent.
struct FileCase {
    const char* name;
    const char* content;  // nullptr: no file at all
};

const FileCase kFileCases[] = {
    {"Missing", nullptr},
    {"Empty", ""},
    {"NoCertificateInside", "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n"},
    {"BrokenBase64", "-----BEGIN CERTIFICATE-----\n!!!!\n-----END CERTIFICATE-----\n"},
};

void PrintTo(const FileCase& row, std::ostream* out) {
    printRow(row, out);
}

class SchannelFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(SchannelFileTest, RefusesToStart) {
    const FileCase& c = GetParam();
    const std::string path = std::string("ruz-tls-") + c.name + ".pem";
    std::remove(path.c_str());
    if (c.content) {
        std::ofstream(path, std::ios::binary) << c.content;
    }
    SchannelTls tls("127.0.0.1", path);
    EXPECT_TRUE(tls.start().empty());
    EXPECT_NE(tls.startError().find(path), std::string::npos) << tls.startError();
    EXPECT_TRUE(tls.received("\x16\x03\x03").failed);
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Rows, SchannelFileTest, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ruz::irc
