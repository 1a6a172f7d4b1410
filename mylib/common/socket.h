// TCP client sockets with automatic reconnection. A MySocket keeps one IPv4 stream connection, a
// send queue served by its send thread and a receive buffer served by its receive thread; the
// owner (or SocketMgr's update thread) steps it to connect, reset and reconnect. A socket stops and
// joins its own threads before it closes or is destroyed; it never owns its delegate or handler.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "mylib/common/mempool.h"
#include "mylib/common/thread.h"

class MySocket;

// One packet: a view into the receive buffer, valid during the delivery of that step.
struct SocketBuffer {
    const char* data;
    int32_t length;
};

// Splits the received bytes into packets; the bytes of the reported packets leave the buffer and
// the rest waits for more data. A false answer drops the whole buffer.
class SocketHandler
{
public:
    virtual ~SocketHandler() = default;
    virtual bool separatePacket(std::vector<SocketBuffer>& packets, const char* buffer, int32_t length);
    virtual void separatePacketCleanup(std::vector<SocketBuffer>& packets);

    // Delivers everything buffered as one packet.
    static SocketHandler* defaultHandler();
};

// onConnected, onDisconnected and onConnectFailed run on the thread that steps the socket (for a
// managed socket under the manager's lock); onReceived on its receive thread, onSent on its send
// thread, which a reset joins. No callback may wait for the manager or destroy its socket.
class ISocketDelegate
{
public:
    virtual ~ISocketDelegate() = default;
    virtual void onConnected(MySocket* socket, const std::string& host) = 0;
    virtual void onDisconnected(MySocket* socket, const std::string& host) = 0;
    virtual void onConnectFailed(MySocket* socket, const std::string& host, const std::string& message) = 0;
    virtual void onReceived(MySocket* socket, const char* data, int32_t length, int64_t userValue) = 0;
    virtual void onSent(MySocket* socket, const char* data, int32_t length, int64_t userValue) = 0;
};

class MySocket
{
public:
    enum Flag : uint32_t {
        FLAG_CONNECTED = 0x01,
        FLAG_CONNECT_REQUESTED = 0x02,
        FLAG_DISCONNECT_REQUESTED = 0x04,
        FLAG_AUTO_RECONNECT = 0x08,
        FLAG_RESET_REQUESTED = 0x10,
        FLAG_CONNECT_PENDING = 0x20,
        FLAG_PAUSED = 0x40,
    };

    MySocket();
    ~MySocket();
    MySocket(const MySocket&) = delete;
    MySocket& operator=(const MySocket&) = delete;

    bool init(ISocketDelegate* delegate, SocketHandler* handler, int64_t userValue);

    void connectToHost(const std::string& host, uint16_t port);
    void reconnect();
    void autoReconnect();
    void disconnect();
    void reset();
    void setPause(bool on);
    bool isConnected() const { return (_flags.load() & FLAG_CONNECTED) != 0; }
    uint32_t getFlags() const { return _flags.load(); }

    void setMaxReconnectTimes(int times);
    void setReconnectInterval(float seconds);

    void sendPack(const void* data, int32_t length);
    void sendDataWithHead(const void* head, int32_t headLength, const void* body, int32_t bodyLength);

    void update(float seconds);
    void closeSocket();

private:
    struct QueuedBlock {
        char* data;
        int32_t length;
    };

    void connect();
    void doReset();
    void stopThreads();
    void connectionBroken();
    bool recvStep();
    bool sendStep();
    void recvThreadBody(Thread* thread);
    void sendThreadBody(Thread* thread);
    std::string hostCopy();

    std::atomic<uint32_t> _flags { 0 };
    ISocketDelegate* _delegate = nullptr;
    SocketHandler* _handler = nullptr;
    std::string _host;
    uint16_t _port = 0;
    std::atomic<int> _fd { -1 };
    std::vector<char> _recv_buffer;
    int32_t _recv_length = 0;
    std::list<QueuedBlock> _send_queue;
    int32_t _send_count = 0;
    MemPoolST _pool;
    Mutexes _lock;
    Thread _recv_thread;
    Thread _send_thread;
    int64_t _user_value = 0;
    std::atomic<int> _reconnect_count { 0 };
    std::atomic<int> _max_reconnect { 3 };
    std::atomic<float> _countdown { 0.0f };
    std::atomic<float> _reconnect_interval { 5.0f };
};

// Owns sockets by name and steps them from its own update thread, under its lock.
class SocketMgr
{
public:
    static SocketMgr* singleton();
    // Stops the update thread and frees the manager; sockets still held are not destroyed.
    static void destroySingleton();

    // An empty name gets one made from the socket itself.
    MySocket* createSocket(
        ISocketDelegate* delegate, SocketHandler* handler, int64_t userValue, const std::string& name = std::string());
    MySocket* getSocketByName(const std::string& name);
    void releaseSocket(MySocket* socket);
    void releaseAllSockets();

    void update(float seconds);
    void beginUpdate();
    void endUpdate();

private:
    friend class MySocket;

    SocketMgr();
    ~SocketMgr();
    void updateThreadBody(Thread* thread);
    // Drops every entry of the socket, so that the update thread never steps it again.
    static void forgetSocket(MySocket* socket);

    std::map<std::string, MySocket*> _sockets;
    Mutexes _lock;
    Thread _update_thread;
};
