#pragma once
// TSharedImage: a record shared by several holders through a plain reference count, and
// TSharedRef, the handle that holds one reference for its lifetime.
//
// A record is created with count 0; each holder calls AddRef. DropRef subtracts one and, when
// the count reaches 0, empties the record (FreeHandle) and deletes it. Counts are plain integers:
// records are used on one thread only.

#include <cstdint>
#include <utility>

namespace fw {

class TSharedImage {
public:
    TSharedImage() = default;
    TSharedImage(const TSharedImage&) = delete;
    TSharedImage& operator=(const TSharedImage&) = delete;
    virtual ~TSharedImage() = default;

    int32_t RefCount() const { return refCount_; }
    void AddRef() { ++refCount_; }
    // Drops one reference of a record made with new; a null record is ignored.
    static void DropRef(TSharedImage* image) {
        if (image == nullptr) return;
        if (--image->refCount_ <= 0) {
            image->FreeHandle();
            delete image;
        }
    }

protected:
    // Empties the record just before it is deleted.
    virtual void FreeHandle() = 0;

private:
    int32_t refCount_ = 0;
};

// Holds one reference on a record of type T (a TSharedImage made with new) or nothing.
template <class T>
class TSharedRef {
public:
    TSharedRef() = default;
    // Takes a reference on record (null allowed).
    explicit TSharedRef(T* record) : record_(record) {
        if (record_ != nullptr) record_->AddRef();
    }
    TSharedRef(const TSharedRef& other) : TSharedRef(other.record_) {}
    TSharedRef(TSharedRef&& other) noexcept : record_(std::exchange(other.record_, nullptr)) {}
    TSharedRef& operator=(TSharedRef other) noexcept {
        std::swap(record_, other.record_);
        return *this;
    }
    ~TSharedRef() { TSharedImage::DropRef(record_); }

    // A new record of type T with this handle as its first holder.
    template <class... Args>
    static TSharedRef Make(Args&&... args) {
        return TSharedRef(new T(std::forward<Args>(args)...));
    }

    T* Get() const { return record_; }
    T& operator*() const { return *record_; }
    T* operator->() const { return record_; }
    explicit operator bool() const { return record_ != nullptr; }
    void Reset() { TSharedRef().Swap(*this); }
    void Swap(TSharedRef& other) noexcept { std::swap(record_, other.record_); }

private:
    T* record_ = nullptr;
};

}  // namespace fw
