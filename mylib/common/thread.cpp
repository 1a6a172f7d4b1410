#include "mylib/common/thread.h"

#include <system_error>

#include "mylib/common/output.h"

void Mutexes::Lock()
{
    _mutex.lock();
}

void Mutexes::Unlock()
{
    _mutex.unlock();
}

bool Mutexes::TryLock()
{
    return _mutex.try_lock();
}

void SignEvent::Signal(void* payload)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _payload = payload;
    _signaled = true;
    _cond.notify_one();
}

void* SignEvent::WaitAndReset(bool reset)
{
    std::unique_lock<std::mutex> lock(_mutex);
    _cond.wait(lock, [this] { return _signaled; });
    void* payload = _payload;
    if (reset) {
        _signaled = false;
        _payload = nullptr;
    }
    return payload;
}

void SignEvent::Reset()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _signaled = false;
    _payload = nullptr;
}

Thread::~Thread()
{
    WaitForEnding();
}

bool Thread::Create(Function function)
{
    // A thread still there is stopped and joined first, so that no handle is ever lost.
    WaitForEnding();
    _running.store(true);
    _function = std::move(function);
    try {
        _thread = std::thread([this] {
            if (_function)
                _function(this);
        });
    } catch (const std::system_error& e) {
        OutputString(OUTPUT_WARNING, 12, "Thread::Create failed! [%d]", e.code().value());
        _running.store(false);
        return false;
    }
    return true;
}

void Thread::Exit()
{
    _running.store(false);
}

int Thread::WaitForEnding()
{
    _running.store(false);
    if (!_thread.joinable())
        return 0;
    // A body that ends its own Thread cannot join itself; it is let go and finishes on its own.
    if (_thread.get_id() == std::this_thread::get_id()) {
        _thread.detach();
        return 0;
    }
    try {
        _thread.join();
    } catch (const std::system_error& e) {
        return e.code().value();
    }
    return 0;
}
