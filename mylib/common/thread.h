// Thin wrappers over the system's threads, mutexes and condition variables. A Thread runs the
// function given to Create, which owns a copy of it, until the function sees the running flag
// cleared. The destructor and a second Create stop and join a thread that is still there, so no
// thread outlives its Thread and no handle is lost. Nothing here throws.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class Mutexes
{
public:
    Mutexes() = default;
    Mutexes(const Mutexes&) = delete;
    Mutexes& operator=(const Mutexes&) = delete;

    void Lock();
    void Unlock();
    bool TryLock();

private:
    std::mutex _mutex;
};

// Locks for the scope of a block.
class MutexesGuard
{
public:
    explicit MutexesGuard(Mutexes& m)
        : _m(m)
    {
        _m.Lock();
    }
    ~MutexesGuard() { _m.Unlock(); }
    MutexesGuard(const MutexesGuard&) = delete;
    MutexesGuard& operator=(const MutexesGuard&) = delete;

private:
    Mutexes& _m;
};

class SignEvent
{
public:
    SignEvent() = default;
    SignEvent(const SignEvent&) = delete;
    SignEvent& operator=(const SignEvent&) = delete;

    void Signal(void* payload);
    void* WaitAndReset(bool reset);
    void Reset();

private:
    std::mutex _mutex;
    std::condition_variable _cond;
    bool _signaled = false;
    void* _payload = nullptr;
};

class Thread
{
public:
    using Function = std::function<void(Thread*)>;

    Thread() = default;
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    bool Create(Function function);
    void Exit();
    int WaitForEnding();

    bool IsRunning() const { return _running.load(); }
    bool HasThread() const { return _thread.joinable(); }

private:
    std::atomic<bool> _running { false };
    std::thread _thread;
    Function _function;
};
