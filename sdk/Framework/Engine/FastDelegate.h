#pragma once
#include <cstring>

// Bound member-function delegates: an object pointer and a member function
// of its class, or nothing. Plain two-pointer values; a delegate never owns
// or keeps alive its object. A virtual member function calls the override of
// the object's class at the moment of the call.
namespace fastdelegate {

namespace detail {
class GenericClass;
// Large enough for a member function pointer of any class on our targets.
typedef void (GenericClass::*GenericMemFn)();
}  // namespace detail

// The state every delegate shares: the object and the member function.
class DelegateMemento {
public:
    DelegateMemento() : mObject(nullptr) { std::memset(mMethod, 0, sizeof mMethod); }
    virtual ~DelegateMemento() {}

    void clear() {
        mObject = nullptr;
        std::memset(mMethod, 0, sizeof mMethod);
    }
    bool empty() const { return mObject == nullptr && IsMethodNull(); }
    bool IsEqual(const DelegateMemento &other) const {
        return mObject == other.mObject && std::memcmp(mMethod, other.mMethod, sizeof mMethod) == 0;
    }
    // Equal delegates hash alike.
    size_t Hash() const {
        unsigned long long h = 0xCBF29CE484222325ull;
        const unsigned char *object = reinterpret_cast<const unsigned char *>(&mObject);
        for (size_t i = 0; i < sizeof mObject; ++i) h = (h ^ object[i]) * 0x100000001B3ull;
        for (size_t i = 0; i < sizeof mMethod; ++i) h = (h ^ mMethod[i]) * 0x100000001B3ull;
        return size_t(h);
    }

protected:
    bool IsMethodNull() const {
        static const unsigned char kZero[sizeof(detail::GenericMemFn)] = {};
        return std::memcmp(mMethod, kZero, sizeof mMethod) == 0;
    }

    void *mObject;
    // The member function pointer's bytes, zero-padded.
    unsigned char mMethod[sizeof(detail::GenericMemFn)];
};

namespace detail {

// A memento that knows how to call its member function for one signature.
template <class R, class... Args>
class ClosurePtr : public DelegateMemento {
public:
    typedef R (*Invoker)(void *object, const unsigned char *method, Args... args);

    ClosurePtr() : mInvoker(nullptr) {}

    template <class C, class MemFn>
    void Bind(C *object, MemFn method) {
        static_assert(sizeof(MemFn) <= sizeof(mMethod), "member function pointer too large");
        clear();
        mObject = const_cast<void *>(static_cast<const void *>(object));
        std::memcpy(mMethod, &method, sizeof method);
        mInvoker = method ? &Invoke<C, MemFn> : nullptr;
        if (!method) mObject = nullptr;
    }
    void clear() {
        DelegateMemento::clear();
        mInvoker = nullptr;
    }
    R Call(Args... args) const { return mInvoker(mObject, mMethod, args...); }
    bool IsEqual(const ClosurePtr &other) const {
        return mInvoker == other.mInvoker && DelegateMemento::IsEqual(other);
    }

private:
    template <class C, class MemFn>
    static R Invoke(void *object, const unsigned char *method, Args... args) {
        MemFn fn;
        std::memcpy(&fn, method, sizeof fn);
        return (static_cast<C *>(object)->*fn)(args...);
    }

    Invoker mInvoker;
};

}  // namespace detail

// No argument, no result (R may be given).
template <class R = void>
class FastDelegate0 {
public:
    FastDelegate0() {}
    template <class X, class Y>
    FastDelegate0(X *object, R (Y::*method)()) { bind(object, method); }
    template <class X, class Y>
    FastDelegate0(const X *object, R (Y::*method)() const) { bind(object, method); }

    // The object is taken as the class that declares the method, so delegates
    // made through a derived pointer compare equal to those made through a base.
    template <class X, class Y>
    void bind(X *object, R (Y::*method)()) { mClosure.Bind(static_cast<Y *>(object), method); }
    template <class X, class Y>
    void bind(const X *object, R (Y::*method)() const) { mClosure.Bind(static_cast<const Y *>(object), method); }

    R operator()() const { return mClosure.Call(); }
    bool empty() const { return mClosure.empty(); }
    bool operator!() const { return empty(); }
    void clear() { mClosure.clear(); }
    bool operator==(const FastDelegate0 &other) const { return mClosure.IsEqual(other.mClosure); }
    size_t Hash() const { return mClosure.Hash(); }
    bool operator!=(const FastDelegate0 &other) const { return !(*this == other); }

private:
    detail::ClosurePtr<R> mClosure;
};

// One argument of type P, no result (R may be given).
template <class P, class R = void>
class FastDelegate1 {
public:
    FastDelegate1() {}
    template <class X, class Y>
    FastDelegate1(X *object, R (Y::*method)(P)) { bind(object, method); }
    template <class X, class Y>
    FastDelegate1(const X *object, R (Y::*method)(P) const) { bind(object, method); }

    template <class X, class Y>
    void bind(X *object, R (Y::*method)(P)) { mClosure.Bind(static_cast<Y *>(object), method); }
    template <class X, class Y>
    void bind(const X *object, R (Y::*method)(P) const) { mClosure.Bind(static_cast<const Y *>(object), method); }

    R operator()(P p) const { return mClosure.Call(p); }
    bool empty() const { return mClosure.empty(); }
    bool operator!() const { return empty(); }
    void clear() { mClosure.clear(); }
    bool operator==(const FastDelegate1 &other) const { return mClosure.IsEqual(other.mClosure); }
    size_t Hash() const { return mClosure.Hash(); }
    bool operator!=(const FastDelegate1 &other) const { return !(*this == other); }

private:
    detail::ClosurePtr<R, P> mClosure;
};

template <class X, class Y, class R>
FastDelegate0<R> MakeDelegate(X *object, R (Y::*method)()) {
    return FastDelegate0<R>(object, method);
}
template <class X, class Y, class R>
FastDelegate0<R> MakeDelegate(const X *object, R (Y::*method)() const) {
    return FastDelegate0<R>(object, method);
}
template <class X, class Y, class P, class R>
FastDelegate1<P, R> MakeDelegate(X *object, R (Y::*method)(P)) {
    return FastDelegate1<P, R>(object, method);
}
template <class X, class Y, class P, class R>
FastDelegate1<P, R> MakeDelegate(const X *object, R (Y::*method)(P) const) {
    return FastDelegate1<P, R>(object, method);
}

}  // namespace fastdelegate
