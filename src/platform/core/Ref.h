#pragma once
#include <memory>
#include <type_traits>

namespace tuvik {

// A weak handle to an object owned elsewhere (a scene owns its objects, an object its components).
// It reads as empty once the target is destroyed. Destruction only happens between frames, so a
// pointer taken from a handle stays valid for the rest of the current call.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) weak_ = std::static_pointer_cast<T>(target->shared_from_this());
    }
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : weak_(other.weak()) {}

    T* get() const { return weak_.lock().get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return !weak_.expired(); }
    bool expired() const { return weak_.expired(); }
    void reset() { weak_.reset(); }

    const std::weak_ptr<T>& weak() const { return weak_; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    std::weak_ptr<T> weak_;
};

}  // namespace tuvik
