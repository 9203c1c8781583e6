#pragma once
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tuvik {

// A process-wide cache of values by name, made on first use, that any thread may ask: a scene's
// preparation warms it on a worker while the main thread reads it. A value is made outside the lock,
// so the other names stay at hand meanwhile (the main thread never waits for a worker's decoding of
// something else); a second caller of a name being made waits for it, so each value is made once
// (and whatever its making says, it says once). Values are handed out as copies, so keep them cheap
// to copy (shared pointers).
template <class Value>
class SharedCache {
public:
    // The value of `name`, made by `make()` when there is none yet.
    template <class Make>
    Value Get(std::string_view name, Make&& make) {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (auto it = values_.find(name); it != values_.end()) return it->second;
            if (!making_.contains(name)) break;
            changed_.wait(lock);
        }
        const auto making = making_.emplace(name).first;
        lock.unlock();
        const auto release = [&] {  // the name is free again: its waiters look once more
            making_.erase(making);
            changed_.notify_all();
        };
        std::optional<Value> value;
        try {
            value.emplace(make());
        } catch (...) {
            lock.lock();
            release();
            throw;
        }
        lock.lock();
        release();
        // A value Set meanwhile wins.
        return values_.emplace(std::string(name), std::move(*value)).first->second;
    }

    // From now on `name` is `value`.
    void Set(std::string name, Value value) {
        std::lock_guard lock(mutex_);
        values_.insert_or_assign(std::move(name), std::move(value));
    }

    // Forgets the value of `name`: the next Get makes it again. One being made lands all the same.
    void Forget(std::string_view name) {
        std::lock_guard lock(mutex_);
        if (auto it = values_.find(name); it != values_.end()) values_.erase(it);
    }

    // Forgets every value, once those being made are done (so that none lands after the reset).
    void Clear() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return making_.empty(); });
        values_.clear();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Value, std::less<>> values_;
    std::set<std::string, std::less<>> making_;
};

}  // namespace tuvik
