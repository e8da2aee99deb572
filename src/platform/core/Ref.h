#pragma once
// Weak references to scene objects and components. The scene owns every object; whoever
// keeps a reference across frames keeps a Ref, which reads as null once its target is
// destroyed.
#include <memory>

namespace sky {

/// Shared by an object and every Ref to it; flips to dead when the object is destroyed.
struct LifeToken {
    bool alive = true;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { reset(p); }
    Ref(T& p) { reset(&p); }
    template <class U>
    Ref(const Ref<U>& o) : ptr_(o.ptr_), token_(o.token_) {}

    void reset(T* p = nullptr) {
        ptr_ = p;
        token_ = p ? p->lifeToken() : std::shared_ptr<LifeToken>{};
    }
    T* get() const { return (ptr_ && token_ && token_->alive) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    template <class U>
    friend class Ref;
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> token_;
};

}  // namespace sky
