#pragma once
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/FastDelegate.h"
#include "Engine/Properties.h"
#include "Engine/UtilMap.h"

// A named list of one-argument handlers, called newest first. Entries stay
// in place while handlers subscribe and unsubscribe during a send: a handler
// added during a send waits for the next one, an entry emptied ahead of the
// walk is skipped, and the send removes emptied entries; outside a send an
// entry goes as its handler unsubscribes. Live entries are
// found by their handler through an index, so that unsubscribing (as every
// object does when it goes) costs the same however many listen: thousands of
// objects let go at once are not a square of the work.
template <class T>
class Event {
public:
    typedef fastdelegate::FastDelegate1<T &> Handler;

    Event(const std::string &name, const std::string &hostName) : mName(name), mHostName(hostName), mSending(0) {}
    Event(const Event &) = delete;
    Event &operator=(const Event &) = delete;

    // Puts handler first. Nothing is refused: twice subscribed is twice called.
    void Subscribe(Handler handler) {
        mHandlers.push_front(handler);
        // An empty handler is never called and goes at the next send.
        if (!handler.empty()) mIndex.emplace(handler.Hash(), Spot{++mSubscribed, mHandlers.begin()});
    }

    // Removes the first entry equal to handler (the newest of equals); during
    // a send it is emptied and the send removes it. An event that never
    // fires keeps nothing of those who left it.
    void Unsubscribe(Handler handler) {
        auto range = mIndex.equal_range(handler.Hash());
        auto first = range.second;
        for (auto it = range.first; it != range.second; ++it)
            if (*it->second.entry == handler && (first == range.second || it->second.order > first->second.order))
                first = it;
        if (first == range.second) return;
        if (mSending > 0)
            first->second.entry->clear();
        else
            mHandlers.erase(first->second.entry);
        mIndex.erase(first);
    }

    void Send(T &payload) {
        SendDepth depth(mSending);
        // Only the outermost send frees entries: a send from inside a handler
        // must not free the entry an outer send stands on.
        const bool mayRemove = mSending == 1;
        typename std::list<Handler>::iterator it = mHandlers.begin();
        while (it != mHandlers.end()) {
            if (!it->empty()) {
                Handler call = *it;
                call(payload);
            }
            typename std::list<Handler>::iterator next = it;
            ++next;
            if (mayRemove && it->empty()) mHandlers.erase(it);
            it = next;
        }
    }

    const std::string &GetName() const { return mName; }
    const std::string &GetHostName() const { return mHostName; }
    // Entries, the emptied ones that wait for removal included.
    size_t EntryCount() const { return mHandlers.size(); }

private:
    struct SendDepth {
        explicit SendDepth(int &depth) : mDepth(depth) { ++mDepth; }
        ~SendDepth() { --mDepth; }
        int &mDepth;
    };

    // A live entry: when it was subscribed, and where it is.
    struct Spot {
        unsigned long long order;
        typename std::list<Handler>::iterator entry;
    };

    std::list<Handler> mHandlers;
    std::unordered_multimap<size_t, Spot> mIndex;
    unsigned long long mSubscribed = 0;
    std::string mName;
    std::string mHostName;
    int mSending;
};

// The payload of every name-only send on a Properties host; emptied after each.
extern Properties gEmptyPropertiesForEventHost;

// Owns named events of one payload type.
template <class T>
class EventHost {
public:
    typedef Event<T> EventType;
    typedef boost::shared_ptr<Event<T> > EventPtr;

    explicit EventHost(const std::string &hostName) : mHostName(hostName) {}
    virtual ~EventHost() {}
    EventHost(const EventHost &) = delete;
    EventHost &operator=(const EventHost &) = delete;

    // Events added later carry the new name.
    void SetHostName(const std::string &hostName) { mHostName = hostName; }
    const std::string &GetHostName() const { return mHostName; }

    // A new event under name; one of the same name is replaced together with
    // its subscribers, who are never called again.
    void AddEvent(const char *name) {
        EventPtr event = boost::make_shared<Event<T> >(name ? name : "", mHostName);
        events.Set(HashName(name ? name : ""), event);
    }

    // out untouched when the host has no such event.
    bool GetEvent(const char *name, EventPtr &out) const {
        typename EventMap::const_iterator where;
        if (!events.Find(HashName(name ? name : ""), where)) return false;
        out = where->second;
        return true;
    }

    // Sends the named event without a meaningful payload; a missing name does
    // nothing.
    void SendEvent(const char *name) const;
    void SendEvent(const std::string &name) const { SendEvent(name.c_str()); }

    typedef UtilMap<unsigned long long, EventPtr> EventMap;
    EventMap events;

protected:
    std::string mHostName;
};

template <class T>
void EventHost<T>::SendEvent(const char *name) const {
    EventPtr event;  // keeps the event alive to the end of the send
    if (!GetEvent(name, event)) return;
    T payload = T();
    event->Send(payload);
}

// Sends with gEmptyPropertiesForEventHost and empties it afterwards.
template <>
void EventHost<Properties>::SendEvent(const char *name) const;

// Subscribes by host and event name, remembers its subscriptions and drops
// them when destroyed.
template <class T>
class EventClient {
public:
    typedef fastdelegate::FastDelegate1<T &> Handler;
    struct Subscription {
        boost::weak_ptr<Event<T> > event;
        Handler handler;
    };

    EventClient() {}
    virtual ~EventClient() { UnSubscribeAllEvents(); }
    EventClient(const EventClient &) = delete;
    EventClient &operator=(const EventClient &) = delete;

    // Nothing at all happens when the host has no event of that name.
    void Subscribe(EventHost<T> *host, const std::string &name, Handler handler) {
        boost::shared_ptr<Event<T> > event;
        if (!host->GetEvent(name.c_str(), event)) return;
        event->Subscribe(handler);
        Subscription record;
        record.event = event;
        record.handler = handler;
        subscriptions.push_back(record);
    }
    // Does not keep the host alive.
    template <class H>
    void Subscribe(const boost::shared_ptr<H> &host, const std::string &name, Handler handler) {
        Subscribe(static_cast<EventHost<T> *>(host.get()), name, handler);
    }

    // Newest first; records of events that died are simply dropped.
    void UnSubscribeAllEvents() {
        while (!subscriptions.empty()) {
            Subscription &record = subscriptions.back();
            if (boost::shared_ptr<Event<T> > event = record.event.lock()) event->Unsubscribe(record.handler);
            record.handler.clear();
            subscriptions.pop_back();
        }
    }

    std::vector<Subscription> subscriptions;
};
