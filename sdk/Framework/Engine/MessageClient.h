#pragma once
#include <string>

#include "Engine/FastDelegate.h"
#include "Engine/UtilMap.h"

// Prints the unknown-message error through the platform's error output.
void MessageClientReportUnknown(const std::string &name);

// Named messages with one handler each; the payload is the caller's, so a
// handler may write a reply into it.
template <class T>
class MessageClient {
public:
    typedef fastdelegate::FastDelegate1<T &> Handler;

    MessageClient() {}
    virtual ~MessageClient() {}
    MessageClient(const MessageClient &) = delete;
    MessageClient &operator=(const MessageClient &) = delete;

    // The last registration under a name wins.
    void HandleMessage(const std::string &name, Handler handler) { messageHandlers.Set(name, handler); }

    // Runs the handler of name with payload; false (payload untouched) and an
    // error line when there is none.
    bool RecvMessage(const std::string &name, T &payload) {
        Handler handler;
        if (messageHandlers.Get(name, handler) && !handler.empty()) {
            // The copy lets the handler re-register, clear, or destroy us.
            handler(payload);
            return true;
        }
        MessageClientReportUnknown(name);
        return false;
    }

    // The same with a fresh, empty payload; replies are lost.
    bool RecvMessage(const std::string &name) {
        T payload = T();
        return RecvMessage(name, payload);
    }

    UtilMap<std::string, Handler> messageHandlers;
};
