/*
 * Runs a libpulse mainloop thread and makes, checks and drops the one context on it. startLoop()
 * must succeed before connect(), which blocks the caller in waitLocked() while the mainloop's
 * thread moves the context on. A connection that does not become ready is dropped at once, and
 * shouldRetry() then spaces the attempts by m_lastAttempt.
 */
#include "platform/PulseConnection.h"

#include <cstring>

namespace platform {

PulseConnection::~PulseConnection()
{
    // The context is dropped under the lock, but the loop is stopped without it: stopping waits
    // for the mainloop's thread, which may need that lock to finish.
    if (m_loop) {
        lock();
        disconnect();
        unlock();
        stopLoop();
    }
}

bool PulseConnection::startLoop()
{
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop || pa_threaded_mainloop_start(m_loop) < 0) {
        if (m_loop)
            pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
        return false;
    }
    return true;
}

void PulseConnection::stopLoop()
{
    if (!m_loop)
        return;
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
}

bool PulseConnection::ready() const
{
    return m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

void PulseConnection::connect(std::chrono::milliseconds within)
{
    disconnect();
    // Stamped before the attempt, so failed attempts count towards the retry interval too.
    m_lastAttempt = Steady::now();
    pa_proplist *props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Tikton");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "tikton");
    m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), "Tikton", props);
    pa_proplist_free(props);
    if (!m_context)
        return;
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0)
        waitLocked(
            [this] {
                // A failed or terminated context also ends the wait, so a refusal does not use up
                // the whole time.
                const pa_context_state_t state = pa_context_get_state(m_context);
                return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
            },
            Steady::now() + within);
    if (!ready()) {
        disconnect();
        return;
    }
    m_everConnected = true;
    // The server's name tells whether it is PipeWire's.
    struct Answer
    {
        bool done = false;
        bool pipeWire = false;
    } answer;
    pa_operation *info = pa_context_get_server_info(
        m_context,
        [](pa_context *, const pa_server_info *server, void *userdata) {
            auto *answer = static_cast<Answer *>(userdata);
            answer->pipeWire =
                server && server->server_name && std::strstr(server->server_name, "PipeWire");
            answer->done = true;
        },
        &answer);
    if (info) {
        // The callback writes to `answer` on this stack frame, so the operation is cancelled
        // before returning, even after a timeout; without an answer m_pipeWire becomes false.
        waitLocked([&answer] { return answer.done; }, Steady::now() + within);
        cancelOperation(info);
    }
    m_pipeWire = answer.pipeWire;
}

void PulseConnection::disconnect()
{
    if (!m_context)
        return;
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
}

bool PulseConnection::shouldRetry() const
{
    return !ready() && Steady::now() - m_lastAttempt >= reconnectInterval;
}

} // namespace platform
