/*
 * Runs TCP connections on background threads. Calls such as connectToHost, disconnect and reset
 * only set bits in the atomic _flags; the manager's update thread acts on them later by closing,
 * connecting or counting down to the next try. Each connected socket has a receive thread, which
 * collects bytes, lets the handler cut them into packets and passes these to the delegate, and a
 * send thread, which empties the queue. _lock guards the host, the port, the queue and its pool. A
 * broken connection is only flagged by those two threads, because closing joins them and so has to
 * happen elsewhere.
 */
#include "mylib/common/socket.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <netdb.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include "engine/seams.h"
#include "mylib/common/output.h"

namespace
{

// Starting size of the receive buffer; recvStep doubles it on demand, so it must not be 0.
constexpr int32_t kInitialBufferSize = 1024;
constexpr int kRecvChunk = 1024;
// Pause of a receive or send thread when its step had nothing to do, so a newly queued block may
// wait about 16 ms.
constexpr useconds_t kIdleSleepUs = 16000;
constexpr useconds_t kUpdateSleepUs = 33000;

// These errors mean "try again", not that the connection is lost.
bool IsRetryable(int error)
{
    return error == EINTR || error == EAGAIN || error == EWOULDBLOCK;
}

// Read without a lock on the fast path; the mutex below orders creation against destruction.
std::atomic<SocketMgr*> g_socket_mgr { nullptr };
std::mutex g_socket_mgr_creation;

} // namespace

// Without a protocol of its own, whatever has arrived so far counts as one packet, so packet
// borders follow the reads and not the sender's blocks.
bool SocketHandler::separatePacket(std::vector<SocketBuffer>& packets, const char* buffer, int32_t length)
{
    packets.push_back(SocketBuffer { buffer, length });
    return true;
}

void SocketHandler::separatePacketCleanup(std::vector<SocketBuffer>&) { }

SocketHandler* SocketHandler::defaultHandler()
{
    static SocketHandler handler;
    return &handler;
}

MySocket::MySocket()
    : _handler(SocketHandler::defaultHandler())
    , _recv_buffer(kInitialBufferSize, 0)
{
}

// Leaving the manager first waits for an update pass in progress and keeps later ones away, so
// nothing can reconnect the socket while it closes.
MySocket::~MySocket()
{
    SocketMgr::forgetSocket(this);
    closeSocket();
}

// Meant for a socket without running threads: it resets the flags and the receive buffer without
// closing anything.
bool MySocket::init(ISocketDelegate* delegate, SocketHandler* handler, int64_t userValue)
{
    _delegate = delegate;
    _handler = handler ? handler : SocketHandler::defaultHandler();
    _user_value = userValue;
    _recv_buffer.assign(kInitialBufferSize, 0);
    _recv_length = 0;
    _flags.store(0);
    return true;
}

// Only files a request. The flags are set last, so an update that sees them also finds the new
// host and a countdown of zero. While still connected, update drops the request, so a change of
// host needs disconnect() first.
void MySocket::connectToHost(const std::string& host, uint16_t port)
{
    {
        MutexesGuard guard(_lock);
        _host = host;
        _port = port;
    }
    _reconnect_count.store(0);
    _countdown.store(0.0f);
    _flags.fetch_or(FLAG_CONNECT_REQUESTED | FLAG_CONNECT_PENDING);
}

void MySocket::reconnect()
{
    _reconnect_count.store(0);
    _countdown.store(0.0f);
    _flags.fetch_or(FLAG_CONNECT_REQUESTED | FLAG_CONNECT_PENDING);
}

// Unlike reconnect, this request does not survive a disconnect(); doReset keeps only those marked
// FLAG_CONNECT_REQUESTED.
void MySocket::autoReconnect()
{
    _reconnect_count.store(0);
    _countdown.store(0.0f);
    _flags.fetch_or(FLAG_AUTO_RECONNECT | FLAG_CONNECT_PENDING);
}

// The socket closes on a later update, not before this returns. Blocks still queued then are
// discarded.
void MySocket::disconnect()
{
    _flags.fetch_or(FLAG_DISCONNECT_REQUESTED | FLAG_RESET_REQUESTED);
}

void MySocket::reset()
{
    _flags.fetch_or(FLAG_RESET_REQUESTED);
}

// A pause holds back connecting, countdowns and resets, but running receive and send threads go
// on.
void MySocket::setPause(bool on)
{
    if (on)
        _flags.fetch_or(FLAG_PAUSED);
    else
        _flags.fetch_and(~uint32_t(FLAG_PAUSED));
}

// Counts the retries after the first try: 3 allows four tries in all. With 0, a broken connection
// is not reconnected by itself.
void MySocket::setMaxReconnectTimes(int times)
{
    _max_reconnect.store(times > 0 ? times : 0);
}

void MySocket::setReconnectInterval(float seconds)
{
    _reconnect_interval.store(seconds > 0.0f ? seconds : 0.0f);
}

void MySocket::sendPack(const void* data, int32_t length)
{
    sendDataWithHead(data, length, nullptr, 0);
}

// Joins head and body into one block, so no other sender's data can come between them. A null body
// or a length of 0 or less counts as no body. The data is copied, so the caller may reuse its
// buffers at once, and blocks queued before a connection exists wait for it.
void MySocket::sendDataWithHead(const void* head, int32_t headLength, const void* body, int32_t bodyLength)
{
    MYLIB_CHECK_RETURN_VOID(headLength >= 0 && (head || headLength == 0));
    const int32_t bodyPart = body && bodyLength > 0 ? bodyLength : 0;
    // Compared by subtraction, because adding the two lengths first could overflow.
    MYLIB_CHECK_RETURN_VOID(bodyPart <= INT32_MAX - headLength);
    const int32_t length = headLength + bodyPart;

    MutexesGuard guard(_lock);
    char* block = static_cast<char*>(_pool.Allocate(std::size_t(length)));
    MYLIB_CHECK_RETURN_VOID(block != nullptr);
    if (headLength > 0)
        std::memcpy(block, head, std::size_t(headLength));
    if (bodyPart > 0)
        std::memcpy(block + headLength, body, std::size_t(bodyPart));
    _send_queue.push_back(QueuedBlock { block, length });
    ++_send_count;
}

// Handles a reset before any connection work, so disconnect() followed by connectToHost() closes
// the old connection and opens the new one in the same pass.
void MySocket::update(float seconds)
{
    uint32_t flags = _flags.load();
    if (flags & FLAG_PAUSED)
        return;
    if (flags & FLAG_RESET_REQUESTED)
        doReset();
    // Read again, because doReset changes the connected and pending bits.
    flags = _flags.load();
    if (!(flags & FLAG_CONNECT_PENDING))
        return;
    if (flags & FLAG_CONNECTED) {
        _flags.fetch_and(~uint32_t(FLAG_CONNECT_REQUESTED | FLAG_AUTO_RECONNECT | FLAG_CONNECT_PENDING));
        return;
    }
    // Requests start the countdown at 0, so the first update after them connects at once; after a
    // failed try it starts at the reconnect interval.
    const float countdown = _countdown.load() - seconds;
    _countdown.store(countdown);
    if (countdown > 0.0f)
        return;
    const int count = _reconnect_count.load();
    if (count == 0) {
        MutexesGuard guard(_lock);
        OutputString(OUTPUT_INFO, 12, "try to connect [%s : %u].", _host.c_str(), unsigned(_port));
    } else {
        OutputString(OUTPUT_INFO, 12, "reconnect %d times.", count);
    }
    connect();
}

std::string MySocket::hostCopy()
{
    MutexesGuard guard(_lock);
    return _host;
}

// Blocks the calling thread while the name is resolved and the connection is made. Works on copies
// of host and port, so _lock is not held during that time.
void MySocket::connect()
{
    std::string host;
    uint16_t port;
    {
        MutexesGuard guard(_lock);
        host = _host;
        port = _port;
    }
    char service[16];
    std::snprintf(service, sizeof service, "%u", unsigned(port));
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    // IPv4 only, and only the first address found is tried.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    hints.ai_protocol = 0;
    addrinfo* result = nullptr;
    const int error = getaddrinfo(host.c_str(), service, &hints, &result);
    if (error != 0) {
        OutputString(OUTPUT_ERROR, 12, "getaddrinfo error[%d]", error);
        result = nullptr;
    }

    bool connected = false;
    if (result) {
        // Threads of an earlier connection are gone before a new descriptor is handed out.
        stopThreads();
        const int fd = ::socket(result->ai_family, result->ai_socktype, result->ai_protocol);
        _fd.store(fd);
        if (fd >= 0 && ::connect(fd, result->ai_addr, result->ai_addrlen) == 0)
            connected = true;
        freeaddrinfo(result);
    }

    if (connected) {
        // The connected flag is set before the threads start, since both steps return without work
        // while it is off.
        _flags.fetch_and(~uint32_t(FLAG_CONNECT_REQUESTED | FLAG_AUTO_RECONNECT | FLAG_CONNECT_PENDING));
        _flags.fetch_or(FLAG_CONNECTED);
        _recv_thread.Create([this](Thread* t) { recvThreadBody(t); });
        _send_thread.Create([this](Thread* t) { sendThreadBody(t); });
        if (_delegate)
            _delegate->onConnected(this, host);
        return;
    }

    const int fd = _fd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
    // fetch_add returns the count before this failure. With a maximum of 2, the failures see 0, 1
    // and 2: the first two wait for the interval, the third gives up and tells the delegate.
    const int count = _reconnect_count.fetch_add(1);
    if (count < _max_reconnect.load()) {
        _countdown.store(_reconnect_interval.load());
    } else {
        _flags.fetch_and(~uint32_t(FLAG_CONNECT_REQUESTED | FLAG_AUTO_RECONNECT | FLAG_CONNECT_PENDING));
        if (_delegate)
            _delegate->onConnectFailed(this, host, std::string());
    }
}

// Both threads are told to end before either is waited for, so they wind down together. The
// descriptor is shut down but not closed here: its number stays taken until the threads are gone,
// so they cannot touch a descriptor that was opened anew under the same number.
void MySocket::stopThreads()
{
    _recv_thread.Exit();
    _send_thread.Exit();
    // Shutting the descriptor down wakes a receive or send that is blocked in the system.
    const int fd = _fd.load();
    if (fd >= 0 && (_recv_thread.HasThread() || _send_thread.HasThread()))
        ::shutdown(fd, SHUT_RDWR);
    _recv_thread.WaitForEnding();
    _send_thread.WaitForEnding();
}

// The flags are cleared and read after closing, because the shutdown can make a receive thread
// report a broken connection and set the reset and reconnect bits once more.
void MySocket::doReset()
{
    closeSocket();
    _flags.fetch_and(~uint32_t(FLAG_RESET_REQUESTED));
    const uint32_t flags = _flags.load();
    if (flags & FLAG_DISCONNECT_REQUESTED) {
        uint32_t clear = FLAG_DISCONNECT_REQUESTED | FLAG_AUTO_RECONNECT;
        // A connect asked for explicitly stays pending through the disconnect; an automatic one is
        // dropped with it.
        if (!(flags & FLAG_CONNECT_REQUESTED))
            clear |= FLAG_CONNECT_PENDING;
        _flags.fetch_and(~clear);
    }
    if (_delegate)
        _delegate->onDisconnected(this, hostCopy());
}

// Joins the threads first; after that the receive buffer can be reset without a lock. Unsent
// blocks go back to the pool.
void MySocket::closeSocket()
{
    stopThreads();
    {
        MutexesGuard guard(_lock);
        for (QueuedBlock& block : _send_queue)
            _pool.Free(block.data);
        _send_queue.clear();
        _send_count = 0;
    }
    _recv_length = 0;
    _recv_buffer[0] = 0;
    const int fd = _fd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
    _flags.fetch_and(~uint32_t(FLAG_CONNECTED));
}

// Called on the receive and send threads, which cannot join themselves, so the closing is left to
// the next update.
void MySocket::connectionBroken()
{
    _flags.fetch_and(~uint32_t(FLAG_CONNECTED));
    _flags.fetch_or(FLAG_RESET_REQUESTED | FLAG_AUTO_RECONNECT);
    if (_max_reconnect.load() > 0) {
        _reconnect_count.store(0);
        _countdown.store(0.0f);
        _flags.fetch_or(FLAG_CONNECT_PENDING);
    }
}

// Returns false when the thread should pause before the next step. A receive of 0 bytes means that
// the peer closed the connection.
bool MySocket::recvStep()
{
    if (!isConnected())
        return false;
    char scratch[kRecvChunk];
    const ssize_t received = ::recv(_fd.load(), scratch, sizeof scratch, 0);
    if (received == 0) {
        connectionBroken();
        return false;
    }
    if (received < 0) {
        if (IsRetryable(errno))
            return true;
        connectionBroken();
        return false;
    }

    // One byte more than the data, for the zero written after it. With 1000 bytes held and 100
    // received, 1101 are needed and a buffer of 1024 grows to 2048.
    const std::size_t needed = std::size_t(_recv_length) + std::size_t(received) + 1;
    if (needed > _recv_buffer.size()) {
        std::size_t size = _recv_buffer.size();
        while (size < needed)
            size *= 2;
        _recv_buffer.resize(size);
    }
    std::memcpy(_recv_buffer.data() + _recv_length, scratch, std::size_t(received));
    _recv_length += int32_t(received);
    _recv_buffer[std::size_t(_recv_length)] = 0;

    std::vector<SocketBuffer> packets;
    // A handler that refuses the data loses all that was collected, but the connection stays open.
    // To wait for more bytes it returns true without packets.
    if (!_handler->separatePacket(packets, _recv_buffer.data(), _recv_length)) {
        _recv_length = 0;
        _recv_buffer[0] = 0;
        return false;
    }
    // The packet lengths add up to what is removed from the front, so a handler has to list
    // packets without gaps. With 10 bytes held and two packets of 4, the last 2 move to the front
    // and wait for the next receive.
    int64_t consumed = 0;
    for (const SocketBuffer& packet : packets) {
        if (_delegate)
            _delegate->onReceived(this, packet.data, packet.length, _user_value);
        if (packet.length > 0)
            consumed += packet.length;
    }
    if (consumed > _recv_length)
        consumed = _recv_length;
    // Has to run before the move below, because packets may point into the receive buffer. For the
    // same reason the delegate may use packet data only during its call.
    _handler->separatePacketCleanup(packets);
    const int32_t rest = _recv_length - int32_t(consumed);
    std::memmove(_recv_buffer.data(), _recv_buffer.data() + consumed, std::size_t(rest));
    _recv_length = rest;
    _recv_buffer[std::size_t(rest)] = 0;
    return true;
}

// Takes one block off the queue and sends it without holding _lock, so callers can go on queueing
// during a slow send.
bool MySocket::sendStep()
{
    if (!isConnected())
        return false;
    QueuedBlock block;
    {
        MutexesGuard guard(_lock);
        if (_send_queue.empty())
            return false;
        block = _send_queue.front();
        _send_queue.pop_front();
        --_send_count;
    }

    int32_t sent = 0;
    while (sent < block.length) {
        // MSG_NOSIGNAL: a peer that went away is a broken connection, not a SIGPIPE.
        const ssize_t n = ::send(_fd.load(), block.data + sent, std::size_t(block.length - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += int32_t(n);
            continue;
        }
        // A send that returns 0 is treated like a closed pipe, as errno is not set in that case.
        const int error = n < 0 ? errno : EPIPE;
        // Bytes already on the wire are not sent twice: a partly sent block goes on from where it stopped.
        if (IsRetryable(error) && sent > 0)
            continue;
        {
            MutexesGuard guard(_lock);
            // Goes back to the front to keep the order. After a broken connection this also leaves
            // the block where closeSocket finds it and frees it.
            _send_queue.push_front(block);
            ++_send_count;
        }
        if (IsRetryable(error))
            return true;
        connectionBroken();
        return false;
    }

    // The block returns to the pool right after this call, so the delegate must copy what it wants
    // to keep.
    if (_delegate)
        _delegate->onSent(this, block.data, block.length, _user_value);
    MutexesGuard guard(_lock);
    _pool.Free(block.data);
    return true;
}

void MySocket::recvThreadBody(Thread* thread)
{
    OutputString(OUTPUT_INFO, 12, "MySocket recv thread startup.");
    while (thread->IsRunning()) {
        if (!recvStep())
            usleep(kIdleSleepUs);
    }
    OutputString(OUTPUT_INFO, 12, "MySocket recv thread exit.");
}

void MySocket::sendThreadBody(Thread* thread)
{
    OutputString(OUTPUT_INFO, 12, "MySocket send thread startup.");
    while (thread->IsRunning()) {
        if (!sendStep())
            usleep(kIdleSleepUs);
    }
    OutputString(OUTPUT_INFO, 12, "MySocket send thread exit.");
}

SocketMgr* SocketMgr::singleton()
{
    SocketMgr* mgr = g_socket_mgr.load();
    if (mgr)
        return mgr;
    std::lock_guard<std::mutex> creation(g_socket_mgr_creation);
    // Another thread may have created the manager while this one waited for the mutex.
    mgr = g_socket_mgr.load();
    if (!mgr) {
        mgr = new SocketMgr();
        g_socket_mgr.store(mgr);
    }
    return mgr;
}

// The pointer is taken out under the mutex, so of two callers only one deletes the manager. The
// update thread is joined outside it.
void SocketMgr::destroySingleton()
{
    SocketMgr* mgr;
    {
        std::lock_guard<std::mutex> creation(g_socket_mgr_creation);
        mgr = g_socket_mgr.exchange(nullptr);
    }
    if (!mgr)
        return;
    mgr->endUpdate();
    delete mgr;
}

// The update thread starts with the manager, so sockets are stepped without any further call.
SocketMgr::SocketMgr()
{
    beginUpdate();
}

SocketMgr::~SocketMgr()
{
    endUpdate();
}

MySocket* SocketMgr::createSocket(
    ISocketDelegate* delegate, SocketHandler* handler, int64_t userValue, const std::string& name)
{
    auto* socket = new MySocket();
    socket->init(delegate, handler, userValue);
    std::string key = name;
    // An unnamed socket gets a key made from its address, which no other living socket shares.
    if (key.empty()) {
        char made[64];
        std::snprintf(made, sizeof made, "socket_%p", static_cast<void*>(socket));
        key = made;
    }
    MutexesGuard guard(_lock);
    _sockets[key] = socket;
    return socket;
}

MySocket* SocketMgr::getSocketByName(const std::string& name)
{
    MutexesGuard guard(_lock);
    auto it = _sockets.find(name);
    return it == _sockets.end() ? nullptr : it->second;
}

void SocketMgr::releaseSocket(MySocket* socket)
{
    MYLIB_CHECK_RETURN_VOID(socket != nullptr);
    // The destructor leaves the map under the lock, then joins its threads outside it, so that a
    // receive callback asking the manager for something cannot deadlock the release.
    delete socket;
}

// Moves the sockets to a private map first, because each destructor takes _lock itself and may
// wait for its threads. No update pass can reach them after the swap.
void SocketMgr::releaseAllSockets()
{
    std::map<std::string, MySocket*> sockets;
    {
        MutexesGuard guard(_lock);
        sockets.swap(_sockets);
    }
    for (auto& entry : sockets)
        delete entry.second;
}

// Holds _lock for the whole pass, so a socket being released waits in forgetSocket until its
// update is over.
void SocketMgr::update(float seconds)
{
    MutexesGuard guard(_lock);
    for (auto& entry : _sockets)
        entry.second->update(seconds);
}

void SocketMgr::beginUpdate()
{
    if (_update_thread.HasThread())
        return;
    _update_thread.Create([this](Thread* t) { updateThreadBody(t); });
}

// Runs twice when destroySingleton ends the manager, once there and once from the destructor.
void SocketMgr::endUpdate()
{
    _update_thread.Exit();
    _update_thread.WaitForEnding();
}

// Passes on the time measured since the last pass instead of a fixed 33 ms, so the countdowns stay
// right when a connect has held up the loop.
void SocketMgr::updateThreadBody(Thread* thread)
{
    OutputString(OUTPUT_INFO, 12, "MySocket socket update thread startup.");
    double previous = engine::wallClockSeconds();
    while (thread->IsRunning()) {
        const double now = engine::wallClockSeconds();
        update(float(now - previous));
        previous = now;
        usleep(kUpdateSleepUs);
    }
    OutputString(OUTPUT_INFO, 12, "MySocket socket update thread exit.");
}

// Looks for the pointer, not a name, since a socket does not know its key. Without a manager there
// is nothing to leave.
void SocketMgr::forgetSocket(MySocket* socket)
{
    SocketMgr* mgr = g_socket_mgr.load();
    if (!mgr)
        return;
    MutexesGuard guard(mgr->_lock);
    for (auto it = mgr->_sockets.begin(); it != mgr->_sockets.end();) {
        if (it->second == socket)
            it = mgr->_sockets.erase(it);
        else
            ++it;
    }
}
