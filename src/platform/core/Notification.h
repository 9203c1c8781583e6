#pragma once
#include <array>
#include <cstring>
#include <string>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/Guard.h"
#include "platform/core/Ref.h"

namespace tuvik {

class Component;
// Names a listener in the error line of a listener that threw.
std::string DescribeListener(const Component* target);

// A public list of listeners, each an operation of a component. A listener has identity (target +
// operation), so the one added can be removed again. Raising calls a snapshot of the list: a listener
// added during a raise runs from the next raise on, one removed during a raise still runs in it.
// Listeners whose component is gone are skipped and dropped. A listener that throws ends with one
// error line; the others still run.
//
// A parameterless list also takes bindings with a constant argument, as a scene editor binds a
// button's click to `PlayTouchEvent(TA_HEAD)`: an operation with one argument (a number, bool or
// enumeration) and the value to pass it. The constant is part of the binding's identity.
//
// The list is copied only when it changes during a raise (the raise holds the old one), so adding n
// listeners costs O(n). A list that never had a listener is not made: most notifications never
// get one, and raising those then reads nothing but the notification itself.
template <class... Args>
class Notification {
public:
    // The operation may be one the target's class inherits.
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void AddListener(T* target, void (U::*operation)(Args...)) {
        Add(target, Key(operation), [target, operation](Args... args) { (target->*operation)(args...); });
    }

    // Removes every entry of that listener.
    template <class T, class U>
        requires std::is_base_of_v<U, T>
    void RemoveListener(T* target, void (U::*operation)(Args...)) {
        Remove(target, Key(operation));
    }

    template <class T, class U, class C>
        requires(sizeof...(Args) == 0 && std::is_base_of_v<U, T>)
    void AddListener(T* target, void (U::*operation)(C), std::type_identity_t<C> constant) {
        Add(target, Key(operation, constant), [target, operation, constant] { (target->*operation)(constant); });
    }

    // Removes every entry of that binding with this very constant.
    template <class T, class U, class C>
        requires(sizeof...(Args) == 0 && std::is_base_of_v<U, T>)
    void RemoveListener(T* target, void (U::*operation)(C), std::type_identity_t<C> constant) {
        Remove(target, Key(operation, constant));
    }

    void RemoveAllListeners() { list_.reset(); }
    int ListenerCount() const { return list_ ? static_cast<int>(list_->size()) : 0; }
    bool HasListeners() const { return list_ && !list_->empty(); }

    void Raise(Args... args) {
        if (!list_) return;
        std::shared_ptr<const List> snapshot = list_;
        bool sawDead = false;
        for (const auto& l : *snapshot) {
            if (l.alive.expired()) {
                sawDead = true;
                continue;
            }
            CallGuarded([&] { l.call(args...); }, [&] { return DescribeListener(l.alive.get()); });
        }
        if (sawDead) DropDead();
    }

private:
    // The operation's type and bytes, and those of the constant it is bound with (zero without one).
    struct OperationKey {
        std::type_index type{typeid(void)};
        std::array<unsigned char, 2 * sizeof(void*)> bytes{};
        std::array<unsigned char, 8> constant{};
        bool operator==(const OperationKey&) const = default;
    };
    struct Listener {
        Ref<Component> alive;
        const void* target;
        OperationKey operation;
        std::function<void(Args...)> call;
    };
    using List = std::vector<Listener>;

    template <class M>
    static OperationKey Key(M operation) {
        static_assert(sizeof(M) <= sizeof(OperationKey::bytes));
        OperationKey key{typeid(M), {}, {}};
        std::memcpy(key.bytes.data(), &operation, sizeof(M));
        return key;
    }

    // Constants compare by their bytes, so a binding with NaN can be removed like any other.
    template <class M, class C>
    static OperationKey Key(M operation, C constant) {
        static_assert(std::is_arithmetic_v<C> || std::is_enum_v<C>,
                      "a bound constant is a number, a bool or an enumeration");
        static_assert(sizeof(C) <= sizeof(OperationKey::constant));
        OperationKey key = Key(operation);
        std::memcpy(key.constant.data(), &constant, sizeof(C));
        return key;
    }

    template <class T>
    void Add(T* target, OperationKey key, std::function<void(Args...)> call) {
        static_assert(std::is_base_of_v<Component, T>, "listeners are operations of components");
        Writable().push_back(Listener{Ref<Component>(target), target, key, std::move(call)});
    }

    void Remove(const void* target, const OperationKey& key) {
        std::erase_if(Writable(), [&](const Listener& l) { return l.target == target && l.operation == key; });
    }

    void DropDead() {
        std::erase_if(Writable(), [](const Listener& l) { return l.alive.expired(); });
    }

    // The list to change: this one when no raise holds it, else a copy that replaces it.
    List& Writable() {
        if (!list_)
            list_ = std::make_shared<List>();
        else if (list_.use_count() > 1)
            list_ = std::make_shared<List>(*list_);
        return *list_;
    }

    std::shared_ptr<List> list_;
};

}  // namespace tuvik
