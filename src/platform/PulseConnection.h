#pragma once

#include <pulse/pulseaudio.h>

#include <chrono>
#include <thread>

namespace platform {

// The connection to the sound server: a threaded libpulse mainloop and one context on it. The
// owner locks the mainloop around every call into libpulse (lock()/unlock(), or LockedLoop);
// the mainloop's thread runs the streams' callbacks under the same lock. A lost server is
// connected again on request, at most every reconnectInterval, so that a server that is away
// never holds a caller up.
class PulseConnection
{
public:
    using Steady = std::chrono::steady_clock;

    PulseConnection() = default;
    ~PulseConnection();
    PulseConnection(const PulseConnection &) = delete;
    PulseConnection &operator=(const PulseConnection &) = delete;

    // Starts the mainloop's thread; false when it cannot run (no sound at all then).
    bool startLoop();
    // Stops the mainloop's thread; the context must be dropped first.
    void stopLoop();
    bool hasLoop() const { return m_loop != nullptr; }

    void lock() { pa_threaded_mainloop_lock(m_loop); }
    void unlock() { pa_threaded_mainloop_unlock(m_loop); }

    // Everything below with the mainloop locked.
    pa_context *context() const { return m_context; }
    pa_mainloop_api *api() const { return pa_threaded_mainloop_get_api(m_loop); }
    bool ready() const;
    bool everConnected() const { return m_everConnected; }
    // True when the server is PipeWire's PulseAudio server.
    bool isPipeWire() const { return m_pipeWire; }

    // Connects a new context, waiting at most `within`; the old one must have been dropped.
    void connect(std::chrono::milliseconds within);
    void disconnect();
    // True when the server is lost and the last attempt to connect is long enough ago.
    bool shouldRetry() const;

    // Waits until `done` holds or the time is up; the lock is let go while sleeping so that
    // the mainloop's thread can run.
    template <class Done> bool waitLocked(Done done, Steady::time_point deadline)
    {
        while (!done()) {
            if (Steady::now() >= deadline)
                return false;
            unlock();
            std::this_thread::sleep_for(pollStep);
            lock();
        }
        return true;
    }

    static constexpr auto pollStep = std::chrono::microseconds(200);
    static constexpr auto reconnectInterval = std::chrono::milliseconds(200);

private:
    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    bool m_everConnected = false;
    bool m_pipeWire = false;
    Steady::time_point m_lastAttempt{};
};

// Holds the mainloop's lock for a scope.
class LockedLoop
{
public:
    explicit LockedLoop(PulseConnection &connection) : m_connection(connection)
    {
        m_connection.lock();
    }
    ~LockedLoop() { m_connection.unlock(); }
    LockedLoop(const LockedLoop &) = delete;
    LockedLoop &operator=(const LockedLoop &) = delete;

private:
    PulseConnection &m_connection;
};

// Drops an operation whose result nobody waits for.
inline void dropOperation(pa_operation *op)
{
    if (op)
        pa_operation_unref(op);
}

// Drops an operation whose callback must not run any more.
inline void cancelOperation(pa_operation *op)
{
    if (op) {
        pa_operation_cancel(op);
        pa_operation_unref(op);
    }
}

} // namespace platform
