// libwebsockets is opened the first time the game connects to a ws:// server, not when the
// program starts: it pulls in OpenSSL (libssl, libcrypto and their tens of thousands of
// relocations), libcap and more, which a headless race, a sim tool or an ENet game never uses
// and should not pay for at every start.
//
// The transport calls the library's functions by their usual names; the ones it uses are
// defined here and forward to the library once it is loaded. A function the transport starts
// using must be added below, or the link fails and says which.
#include <dlfcn.h>

#include <string>

#include <libwebsockets.h>

#include "platform/core/Log.h"

namespace rl {
namespace {

void* Library() {
    // Loaded once per process, then only read.
    static void* const handle = [] {
        for (const char* name : {"libwebsockets.so.17", "libwebsockets.so"})
            if (void* h = dlopen(name, RTLD_NOW | RTLD_LOCAL)) return h;
        const char* why = dlerror();
        Log::Error(std::string("cannot load libwebsockets (") + (why ? why : "not found") +
                   "): no WebSocket connections");
        return static_cast<void*>(nullptr);
    }();
    return handle;
}

// The library's own function of that name, or null when it cannot be loaded.
template <class Fn>
Fn Resolve(const char* name) {
    void* handle = Library();
    return reinterpret_cast<Fn>(handle ? dlsym(handle, name) : nullptr);
}

}  // namespace
}  // namespace rl

// Without the library, making a context fails (the transport's usual error path runs) and
// nothing else is reached; the other calls only follow a context that was made.
#define RL_LWS_FORWARD(ret, name, params, args, fallback)                \
    extern "C" ret name params {                                        \
        static const auto fn = rl::Resolve<ret(*) params>(#name);       \
        if (!fn) return fallback;                                       \
        return fn args;                                                 \
    }
#define RL_LWS_FORWARD_VOID(name, params, args)                         \
    extern "C" void name params {                                       \
        static const auto fn = rl::Resolve<void(*) params>(#name);      \
        if (fn) fn args;                                                \
    }

RL_LWS_FORWARD_VOID(lws_set_log_level, (int level, void (*emit)(int level, const char* line)), (level, emit))
RL_LWS_FORWARD(lws_context*, lws_create_context, (const lws_context_creation_info* info), (info), nullptr)
RL_LWS_FORWARD_VOID(lws_context_destroy, (lws_context * context), (context))
RL_LWS_FORWARD(void*, lws_context_user, (lws_context * context), (context), nullptr)
RL_LWS_FORWARD(lws*, lws_client_connect_via_info, (const lws_client_connect_info* info), (info), nullptr)
RL_LWS_FORWARD(lws_context*, lws_get_context, (const lws* wsi), (wsi), nullptr)
RL_LWS_FORWARD(int, lws_service, (lws_context * context, int timeoutMs), (context, timeoutMs), -1)
RL_LWS_FORWARD(int, lws_callback_on_writable, (lws * wsi), (wsi), -1)
RL_LWS_FORWARD(int, lws_send_pipe_choked, (lws * wsi), (wsi), 1)
RL_LWS_FORWARD(int, lws_write, (lws * wsi, unsigned char* buf, size_t len, lws_write_protocol protocol),
               (wsi, buf, len, protocol), -1)
RL_LWS_FORWARD_VOID(lws_close_reason, (lws * wsi, lws_close_status status, unsigned char* buf, size_t len),
                    (wsi, status, buf, len))
RL_LWS_FORWARD(int, lws_frame_is_binary, (lws * wsi), (wsi), 0)
RL_LWS_FORWARD(int, lws_is_final_fragment, (lws * wsi), (wsi), 1)
RL_LWS_FORWARD(size_t, lws_remaining_packet_payload, (lws * wsi), (wsi), 0)
RL_LWS_FORWARD(lws_sockfd_type, lws_get_socket_fd, (lws * wsi), (wsi), LWS_SOCK_INVALID)
