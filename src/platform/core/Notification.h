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
// The list is copied only when it changes during a raise (the raise holds the old one), so adding n
// listeners costs O(n).
template <class... Args>
class Notification {
public:
    template <class T>
    void AddListener(T* target, void (T::*operation)(Args...)) {
        static_assert(std::is_base_of_v<Component, T>, "listeners are operations of components");
        Listener listener{Ref<Component>(target), target, Key(operation),
                          [target, operation](Args... args) { (target->*operation)(args...); }};
        Writable().push_back(std::move(listener));
    }

    // Removes every entry of that listener.
    template <class T>
    void RemoveListener(T* target, void (T::*operation)(Args...)) {
        auto key = Key(operation);
        std::erase_if(Writable(), [&](const Listener& l) { return l.target == target && l.operation == key; });
    }

    void RemoveAllListeners() { list_ = std::make_shared<List>(); }
    int ListenerCount() const { return static_cast<int>(list_->size()); }
    bool HasListeners() const { return !list_->empty(); }

    void Raise(Args... args) {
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
    struct OperationKey {
        std::type_index type{typeid(void)};
        std::array<unsigned char, 2 * sizeof(void*)> bytes{};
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
        OperationKey key{typeid(M), {}};
        std::memcpy(key.bytes.data(), &operation, sizeof(M));
        return key;
    }

    void DropDead() {
        std::erase_if(Writable(), [](const Listener& l) { return l.alive.expired(); });
    }

    // The list to change: this one when no raise holds it, else a copy that replaces it.
    List& Writable() {
        if (list_.use_count() > 1) list_ = std::make_shared<List>(*list_);
        return *list_;
    }

    std::shared_ptr<List> list_ = std::make_shared<List>();
};

}  // namespace tuvik
