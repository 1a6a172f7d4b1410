/*
 * Runs MySocket and SocketMgr against a real TCP server on the loopback address and checks what
 * the delegate hears, what the peer receives and what the log records. In the MySocket tests the
 * test thread calls update() itself, so connecting and disconnecting happen at known steps, while
 * data callbacks come in their own time and are awaited with WaitUntil. The SocketMgr tests make
 * no update() call and rely on the manager's thread. The fixture owns the server, the delegate and
 * the log capture, so a socket must be gone before these are torn down.
 */
#include "mylib/common/socket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/log.h"
#include "mylib/common/output.h"
#include "support/outputmask.h"

namespace
{

// Upper bound for a wait, not a delay: a wait ends as soon as its condition holds, so the full
// time is spent only when something expected fails to happen.
constexpr int kTimeoutMs = 5000;

// Checks done() before looking at the clock, so a condition that already holds succeeds even with
// a time-out of 0. done() runs on the calling thread; whatever it reads must be guarded against
// the socket's threads, as the getters of RecordingDelegate are.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kTimeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Binds to port 0, which lets the system pick a free port, and reads the choice back into *port.
// It does not listen: LoopbackServer does that itself, and a test that needs a refused connection
// leaves it out. On success the caller owns the descriptor; on -1 the port is left untouched.
int BoundLoopbackSocket(uint16_t* port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return -1;
    // getsockname reads this as the room available before it writes the actual size, so it must be
    // set first.
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    *port = ntohs(addr.sin_port);
    return fd;
}

// A server on 127.0.0.1 at an ephemeral port, driven from the test thread with time-outs.
class LoopbackServer
{
public:
    // A failure here is not reported at once: _listen stays -1 and port stays 0. poll ignores a
    // negative descriptor, so accept() then times out and returns -1, which the tests assert on.
    LoopbackServer()
    {
        _listen = BoundLoopbackSocket(&port);
        // Once the socket listens, the system completes connections by itself and queues them.
        // That is why a test can connect and only afterwards call accept() on the same thread.
        if (_listen >= 0)
            ::listen(_listen, 8);
    }
    // Closes the accepted connections a test left open. Those ended through close(fd) have left
    // the list, so no descriptor is closed twice.
    ~LoopbackServer()
    {
        for (int fd : _clients)
            ::close(fd);
        if (_listen >= 0)
            ::close(_listen);
    }

    // A listening socket polls as readable while a connection waits in its queue. The connection
    // is not taken, so a later accept() still gets it. A time-out of 0 only looks at the present
    // state.
    bool hasPendingConnection(int timeoutMs)
    {
        pollfd p { _listen, POLLIN, 0 };
        return ::poll(&p, 1, timeoutMs) == 1;
    }
    // Polls first because a plain accept would block the test forever if no connection came. The
    // server keeps ownership of the returned descriptor.
    int accept()
    {
        if (!hasPendingConnection(kTimeoutMs))
            return -1;
        int fd = ::accept(_listen, nullptr, nullptr);
        if (fd >= 0)
            _clients.push_back(fd);
        return fd;
    }
    // Without MSG_NOSIGNAL, writing to a connection the socket has already closed would raise
    // SIGPIPE and end the whole test program.
    void send(int fd, const std::string& bytes) { ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // Up to count bytes, or fewer when the peer closes or the time-out passes.
    std::string receive(int fd, std::size_t count)
    {
        std::string out;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
        while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
            // Waits in slices of 50 ms so that the deadline is looked at again even when the peer
            // stays silent.
            pollfd p { fd, POLLIN, 0 };
            if (::poll(&p, 1, 50) != 1)
                continue;
            char buf[256];
            // Never asks for more than is still missing, so bytes beyond count stay in the
            // connection for the next call.
            ssize_t n = ::recv(fd, buf, std::min(sizeof buf, count - out.size()), 0);
            if (n <= 0)
                break;
            out.append(buf, std::size_t(n));
        }
        return out;
    }
    // recv returns 0 only after an orderly close with nothing left to read. An unread byte gives 1
    // and a reset gives -1, and both count as not closed, so read any expected data first.
    bool peerClosed(int fd)
    {
        pollfd p { fd, POLLIN, 0 };
        char c;
        return ::poll(&p, 1, kTimeoutMs) == 1 && ::recv(fd, &c, 1, 0) == 0;
    }
    // The leading :: is needed here and in send() and accept(): the plain name would find the
    // class's own method instead of the system call.
    void close(int fd)
    {
        ::close(fd);
        _clients.erase(std::remove(_clients.begin(), _clients.end(), fd), _clients.end());
    }

    uint16_t port = 0;

private:
    int _listen = -1;
    std::vector<int> _clients;
};

// Callbacks arrive while the test thread is reading, so every access to the records takes the
// mutex and the getters return copies. A test can then compare a result without holding a lock.
class RecordingDelegate : public ISocketDelegate
{
public:
    void onConnected(MySocket*, const std::string& host) override { add("connected " + host); }
    void onDisconnected(MySocket*, const std::string& host) override { add("disconnected " + host); }
    void onConnectFailed(MySocket*, const std::string& host, const std::string& message) override
    {
        add("failed " + host + message);
    }
    void onReceived(MySocket*, const char* data, int32_t length, int64_t userValue) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Copies the bytes, so the record does not depend on the socket's buffer once the callback
        // has returned.
        _packets.emplace_back(data, std::size_t(length));
        _user_value = userValue;
    }
    void onSent(MySocket*, const char*, int32_t length, int64_t userValue) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _sent.push_back(length);
        _user_value = userValue;
    }

    std::vector<std::string> events()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _events;
    }
    std::vector<std::string> packets()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _packets;
    }
    // Joins the packets because TCP may deliver one send in several pieces. The lock is taken
    // inside packets(); taking it here as well would deadlock, since std::mutex cannot be locked
    // twice by one thread.
    std::string received()
    {
        std::string all;
        for (const std::string& p : packets())
            all += p;
        return all;
    }
    std::vector<int32_t> sent()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _sent;
    }
    int64_t userValue()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _user_value;
    }

private:
    void add(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _events.push_back(event);
    }

    std::mutex _mutex;
    std::vector<std::string> _events;
    std::vector<std::string> _packets;
    std::vector<int32_t> _sent;
    int64_t _user_value = 0;
};

// Reports packets of a fixed size; the rest stays buffered.
class FixedSizeHandler : public SocketHandler
{
public:
    explicit FixedSizeHandler(int32_t size)
        : _size(size)
    {
    }
    bool separatePacket(std::vector<SocketBuffer>& packets, const char* buffer, int32_t length) override
    {
        // With size 10 and length 25 this reports packets at 0 and 10 and stops at 20, because 30
        // exceeds 25; the last 5 bytes are not reported. The size must be above 0 or the loop
        // would never advance.
        for (int32_t at = 0; at + _size <= length; at += _size)
            packets.push_back(SocketBuffer { buffer + at, _size });
        return true;
    }

private:
    int32_t _size;
};

// Each test gets a fresh server, delegate and log capture. Sockets made inside a test body are
// destroyed before these members, so their callbacks never reach a dead delegate.
class SocketTest : public ::testing::Test
{
protected:
    void SetUp() override { _log = std::make_unique<engine::LogCapture>(); }
    void TearDown() override { _log.reset(); }

    // Connects the socket to the server in one step and returns the server's end.
    int Connect(MySocket& socket)
    {
        // connectToHost alone only leaves a request pending; the update() after it makes the
        // connection, and the socket must be connected by the time that call returns.
        socket.connectToHost("127.0.0.1", _server.port);
        socket.update(0.0f);
        EXPECT_TRUE(socket.isConnected());
        return _server.accept();
    }

    // The first attempt and the later ones are logged in different words, so both counts are
    // added. The result depends on the exact log texts: rewording them in the socket breaks the
    // tests that use it.
    size_t Attempts() const { return _log->count("try to connect [127.0.0.1 : ") + _log->count("reconnect "); }

    LoopbackServer _server;
    RecordingDelegate _delegate;
    std::unique_ptr<engine::LogCapture> _log;
    testing_support::OutputMaskGuard _mask { 0xff000000u };
};

TEST_F(SocketTest, DefaultHandlerDeliversEverythingBuffered)
{
    MySocket socket;
    socket.init(&_delegate, nullptr, 42);
    const int peer = Connect(socket);
    ASSERT_GE(peer, 0);
    EXPECT_EQ(_delegate.events(), std::vector<std::string> { "connected 127.0.0.1" });

    // "world" is sent only after "hello" has been delivered. If delivered bytes stayed in the
    // buffer, the second delivery would repeat them and the text would become "hellohelloworld".
    _server.send(peer, "hello");
    ASSERT_TRUE(WaitUntil([&] { return _delegate.received() == "hello"; }));
    _server.send(peer, "world");
    // Waits for a size rather than for the exact text, so a repeated delivery shows up in the
    // comparison below instead of as a time-out.
    ASSERT_TRUE(WaitUntil([&] { return _delegate.received().size() >= 10; }));
    EXPECT_EQ(_delegate.received(), "helloworld"); // nothing delivered twice
    EXPECT_EQ(_delegate.userValue(), 42);
}

TEST_F(SocketTest, BytesBeyondThePacketsWaitForMoreData)
{
    FixedSizeHandler handler(10);
    MySocket socket;
    socket.init(&_delegate, &handler, 0);
    const int peer = Connect(socket);
    ASSERT_GE(peer, 0);

    // 25 bytes make two packets of 10 and leave "KLMNO" buffered. The next five bytes complete the
    // third packet, which proves that the rest was kept and joined in the right order.
    _server.send(peer, "0123456789abcdefghijKLMNO");
    ASSERT_TRUE(WaitUntil([&] { return _delegate.packets().size() == 2; }));
    _server.send(peer, "PQRST");
    ASSERT_TRUE(WaitUntil([&] { return _delegate.packets().size() == 3; }));
    EXPECT_EQ(_delegate.packets(), (std::vector<std::string> { "0123456789", "abcdefghij", "KLMNOPQRST" }));
}

TEST_F(SocketTest, QueuedBlocksReachThePeerInOrder)
{
    MySocket socket;
    socket.init(&_delegate, nullptr, 9);
    socket.sendPack("abc", 3); // queued before the connection, sent once it stands
    const int peer = Connect(socket);
    ASSERT_GE(peer, 0);
    socket.sendDataWithHead("HD", 2, "body", 4);
    // A null body adds nothing despite its length of 5: only "H" goes out, and 1 byte is reported
    // as sent.
    socket.sendDataWithHead("H", 1, nullptr, 5);

    EXPECT_EQ(_server.receive(peer, 10), "abcHDbodyH");
    // The peer may have the bytes before onSent has been called for them, so the reports need a
    // wait of their own.
    ASSERT_TRUE(WaitUntil([&] { return _delegate.sent().size() == 3; }));
    // Head and body count as one block: 2 + 4 bytes give a single report of 6.
    EXPECT_EQ(_delegate.sent(), (std::vector<int32_t> { 3, 6, 1 }));
    EXPECT_EQ(_delegate.userValue(), 9);
}

TEST_F(SocketTest, FailedConnectRetriesThenReportsOnce)
{
    uint16_t port = 0;
    // The descriptor stays open until the end of the test, so nothing else can take the port and
    // start answering on it.
    const int closedPort = BoundLoopbackSocket(&port); // bound but not listening: refused
    ASSERT_GE(closedPort, 0);
    struct Case {
        int maxReconnects;
        size_t attempts;
    };
    // The limit counts repeats after the first try, so 2 allows 3 attempts. The -1 row never calls
    // setMaxReconnectTimes, and its 4 attempts mean a default of 3 repeats.
    const Case cases[] = { { 0, 1 }, { 2, 3 }, { -1, 4 } }; // -1: the default
    for (const Case& c : cases) {
        SCOPED_TRACE("max reconnects " + std::to_string(c.maxReconnects));
        _log->clear();
        RecordingDelegate delegate;
        MySocket socket;
        socket.init(&delegate, nullptr, 0);
        if (c.maxReconnects >= 0)
            socket.setMaxReconnectTimes(c.maxReconnects);
        socket.connectToHost("127.0.0.1", port);
        socket.update(0.0f);
        EXPECT_EQ(Attempts(), 1u);
        // Time is only what update() is told, so nothing really waits. Ten steps of 4 + 1 seconds
        // make 50 seconds, well beyond the 15 that three repeats need, so an attempt above the
        // limit would be counted too.
        for (int step = 0; step < 10; ++step) {
            socket.update(4.0f);
            const size_t before = Attempts();
            socket.update(1.0f); // the default interval of 5 s has passed
            EXPECT_LE(Attempts(), before + 1);
        }
        EXPECT_EQ(Attempts(), c.attempts);
        // The delegate hears of the failure once, after the last attempt, and not once per
        // attempt.
        EXPECT_EQ(delegate.events(), std::vector<std::string> { "failed 127.0.0.1" });
        EXPECT_FALSE(socket.isConnected());
        EXPECT_EQ(socket.getFlags() & MySocket::FLAG_CONNECT_PENDING, 0u);
    }
    ::close(closedPort);
}

TEST_F(SocketTest, DroppedConnectionIsResetAndReconnectedWhenAllowed)
{
    struct Case {
        int maxReconnects;
        std::vector<std::string> events;
    };
    // The row that reconnects must stay last: its second connection is never accepted and remains
    // in the server's queue, where accept() in a later row would pick it up instead of its own.
    const Case cases[] = {
        { 0, { "connected 127.0.0.1", "disconnected 127.0.0.1" } },
        { 3, { "connected 127.0.0.1", "disconnected 127.0.0.1", "connected 127.0.0.1" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("max reconnects " + std::to_string(c.maxReconnects));
        RecordingDelegate delegate;
        MySocket socket;
        socket.init(&delegate, nullptr, 0);
        socket.setMaxReconnectTimes(c.maxReconnects);
        socket.connectToHost("127.0.0.1", _server.port);
        socket.update(0.0f);
        const int peer = _server.accept();
        ASSERT_GE(peer, 0);

        _server.close(peer);
        // The loss is noticed without any update() call and first shows as a flag. The delegate's
        // event is checked only after the update() below.
        ASSERT_TRUE(WaitUntil([&] { return (socket.getFlags() & MySocket::FLAG_RESET_REQUESTED) != 0; }));
        EXPECT_FALSE(socket.isConnected());
        // One update with no time passed both reports the loss and, where repeats are allowed,
        // connects again: a dropped connection does not wait for the 5 s interval.
        socket.update(0.0f);
        EXPECT_EQ(delegate.events(), c.events);
        EXPECT_EQ(socket.isConnected(), c.maxReconnects > 0);
        // Asks the server as well, so a socket that merely claims to be connected would fail here.
        EXPECT_EQ(_server.hasPendingConnection(50), c.maxReconnects > 0);
        socket.disconnect();
        socket.update(0.0f);
    }
}

TEST_F(SocketTest, DisconnectClosesTheConnection)
{
    MySocket socket;
    socket.init(&_delegate, nullptr, 0);
    const int peer = Connect(socket);
    ASSERT_GE(peer, 0);
    socket.disconnect();
    socket.update(0.0f);
    EXPECT_FALSE(socket.isConnected());
    // All flags are clear, so neither a pending connect nor a reset request is left for a later
    // update to act on.
    EXPECT_EQ(socket.getFlags(), 0u);
    EXPECT_TRUE(_server.peerClosed(peer));
    EXPECT_EQ(_delegate.events(), (std::vector<std::string> { "connected 127.0.0.1", "disconnected 127.0.0.1" }));
}

TEST_F(SocketTest, PausedSocketKeepsItsState)
{
    MySocket socket;
    socket.init(&_delegate, nullptr, 0);
    socket.connectToHost("127.0.0.1", _server.port);
    socket.setPause(true);
    // Three seconds pass for the paused socket, yet it makes no attempt and does not drop the
    // request, which the first update after the pause then carries out.
    for (int i = 0; i < 3; ++i)
        socket.update(1.0f);
    EXPECT_EQ(Attempts(), 0u);
    EXPECT_FALSE(_server.hasPendingConnection(0));
    EXPECT_NE(socket.getFlags() & MySocket::FLAG_CONNECT_PENDING, 0u);

    socket.setPause(false);
    socket.update(0.0f);
    EXPECT_TRUE(socket.isConnected());
    EXPECT_GE(_server.accept(), 0);
}

TEST_F(SocketTest, ThreadsAreJoinedBeforeTheSocketClosesOrGoes)
{
    struct Case {
        const char* name;
        // Takes the pointer by reference so that the "destroy" row can null it; the code after the
        // call uses that to tell whether a socket is left to check and delete.
        std::function<void(MySocket*&)> end;
    };
    const Case cases[] = {
        { "close", [](MySocket*& s) { s->closeSocket(); } },
        { "destroy",
            [](MySocket*& s) {
                delete s;
                s = nullptr;
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Start-up lines left from the previous row would otherwise satisfy the wait below before
        // the new threads have run.
        _log->clear();
        RecordingDelegate delegate;
        auto* socket = new MySocket();
        socket->init(&delegate, nullptr, 0);
        socket->connectToHost("127.0.0.1", _server.port);
        socket->update(0.0f);
        const int peer = _server.accept();
        ASSERT_GE(peer, 0);
        ASSERT_TRUE(WaitUntil([&] {
            return _log->contains("MySocket recv thread startup.") && _log->contains("MySocket send thread startup.");
        }));
        socket->sendPack("queued", 6);

        c.end(socket);
        // Checked with no wait on purpose: the exit lines must already be logged when closing or
        // deleting returns, which holds only if that call waited for both threads.
        EXPECT_TRUE(_log->contains("MySocket recv thread exit."));
        EXPECT_TRUE(_log->contains("MySocket send thread exit."));
        const std::string rest = _server.receive(peer, 100); // ends when the socket has closed
        // The block may or may not leave before the socket ends, so both outcomes pass; a part of
        // it or other bytes do not.
        EXPECT_TRUE(rest.empty() || rest == "queued") << rest;
        if (socket) {
            EXPECT_FALSE(socket->isConnected());
            delete socket;
        }
        _server.close(peer);
    }
}

class SocketMgrTest : public SocketTest
{
protected:
    // The manager goes first, while the delegate, the server and the log its sockets use still
    // exist. A test may already have destroyed it, so destroySingleton must tolerate a second
    // call.
    void TearDown() override
    {
        SocketMgr::destroySingleton();
        SocketTest::TearDown();
    }
};

TEST_F(SocketMgrTest, SocketsAreHeldByName)
{
    SocketMgr* mgr = SocketMgr::singleton();
    EXPECT_EQ(SocketMgr::singleton(), mgr);
    MySocket* first = mgr->createSocket(&_delegate, nullptr, 0, "game");
    EXPECT_EQ(mgr->getSocketByName("game"), first);
    // A second socket under the same name takes the name over. The first stays valid until it is
    // released, and releasing it must not remove the name that now belongs to the second.
    MySocket* second = mgr->createSocket(&_delegate, nullptr, 0, "game");
    EXPECT_EQ(mgr->getSocketByName("game"), second);
    MySocket* unnamedA = mgr->createSocket(&_delegate, nullptr, 0);
    MySocket* unnamedB = mgr->createSocket(&_delegate, nullptr, 0);
    EXPECT_NE(unnamedA, unnamedB);

    mgr->releaseSocket(first);
    EXPECT_EQ(mgr->getSocketByName("game"), second);
    mgr->releaseSocket(second);
    EXPECT_EQ(mgr->getSocketByName("game"), nullptr);
    mgr->releaseAllSockets();
    EXPECT_EQ(mgr->getSocketByName(""), nullptr);
}

TEST_F(SocketMgrTest, UpdateThreadConnectsAndReleaseStopsTheSocket)
{
    SocketMgr* mgr = SocketMgr::singleton();
    MySocket* socket = mgr->createSocket(&_delegate, nullptr, 7, "live");
    socket->connectToHost("127.0.0.1", _server.port);
    // The test never calls update(), so the connection can only come from the manager's own
    // thread.
    ASSERT_TRUE(WaitUntil([&] { return !_delegate.events().empty(); }));
    EXPECT_EQ(_delegate.events(), std::vector<std::string> { "connected 127.0.0.1" });
    const int peer = _server.accept();
    ASSERT_GE(peer, 0);
    _server.send(peer, "ping");
    ASSERT_TRUE(WaitUntil([&] { return _delegate.received() == "ping"; }));
    EXPECT_EQ(_delegate.userValue(), 7);

    mgr->releaseSocket(socket);
    EXPECT_EQ(mgr->getSocketByName("live"), nullptr);
    // Checked without waiting: releaseSocket must not return before the receiving thread has
    // ended, or callbacks could still come after the release.
    EXPECT_TRUE(_log->contains("MySocket recv thread exit."));
    EXPECT_TRUE(_server.peerClosed(peer));

    SocketMgr::destroySingleton();
    EXPECT_TRUE(_log->contains("MySocket socket update thread exit."));
}

} // namespace
