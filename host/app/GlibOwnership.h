// Owning GLib things the C++ way: a holder per kind of thing the host keeps
// (an object reference, a variant, an error, a main-loop source, a signal
// handler, a D-Bus signal subscription), each releasing it when it goes.
//
// And the one way the host keeps late callbacks safe: an owner holds a
// Lifeline; a callback that can outlive the owner (the reply to an
// asynchronous call, which cannot be taken back) carries a weak reference to
// it, made by NewWeakRef and freed by DeleteWeakRef, and does nothing when the
// owner is gone. Callbacks of sources, handlers and subscriptions are removed
// by their holders before the owner goes, so they may use a plain pointer.
#pragma once

#include <gio/gio.h>
#include <glib-object.h>
#include <glib.h>

#include <memory>
#include <utility>

namespace zt::host {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct GVariantUnref {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};

// One reference to a GObject (GDBusConnection, GCancellable, ...).
template <class T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
using GVariantPtr = std::unique_ptr<GVariant, GVariantUnref>;
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

// Takes a new reference (for borrowed objects that are to be kept).
template <class T> GObjectPtr<T> RefObject(T* object) {
    return GObjectPtr<T>(object == nullptr ? nullptr : static_cast<T*>(g_object_ref(object)));
}

// A source on the default main context (g_timeout_add, g_unix_fd_add, ...),
// removed when the holder goes or is reset. A callback that ends its source
// by returning G_SOURCE_REMOVE calls Forget() first, since the id is dead.
class SourceId {
  public:
    SourceId() = default;
    explicit SourceId(guint id) : id_(id) {}
    SourceId(SourceId&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    SourceId& operator=(SourceId&& other) noexcept {
        if (this != &other) {
            Reset();
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    ~SourceId() { Reset(); }

    void Reset() {
        if (id_ != 0) g_source_remove(std::exchange(id_, 0));
    }
    void Forget() { id_ = 0; }
    explicit operator bool() const { return id_ != 0; }

  private:
    guint id_ = 0;
};

// A signal handler on an object, disconnected when the holder goes. The
// holder keeps the object alive while connected.
class SignalConnection {
  public:
    SignalConnection() = default;
    SignalConnection(gpointer instance, gulong handler)
        : instance_(RefObject(G_OBJECT(instance))), handler_(handler) {}
    SignalConnection(SignalConnection&&) noexcept = default;
    SignalConnection& operator=(SignalConnection&& other) noexcept {
        if (this != &other) {
            Reset();
            instance_ = std::move(other.instance_);
            handler_ = std::exchange(other.handler_, 0);
        }
        return *this;
    }
    ~SignalConnection() { Reset(); }

    void Reset() {
        if (instance_ && handler_ != 0) g_signal_handler_disconnect(instance_.get(), handler_);
        instance_.reset();
        handler_ = 0;
    }

  private:
    GObjectPtr<GObject> instance_;
    gulong handler_ = 0;
};

// A D-Bus signal subscription, unsubscribed when the holder goes.
class DBusSubscription {
  public:
    DBusSubscription() = default;
    DBusSubscription(GDBusConnection* connection, guint id)
        : connection_(RefObject(connection)), id_(id) {}
    DBusSubscription(DBusSubscription&&) noexcept = default;
    DBusSubscription& operator=(DBusSubscription&& other) noexcept {
        if (this != &other) {
            Reset();
            connection_ = std::move(other.connection_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    ~DBusSubscription() { Reset(); }

    void Reset() {
        if (connection_ && id_ != 0) g_dbus_connection_signal_unsubscribe(connection_.get(), id_);
        connection_.reset();
        id_ = 0;
    }

  private:
    GObjectPtr<GDBusConnection> connection_;
    guint id_ = 0;
};

// What an owner holds so that late callbacks can tell whether it still lives.
// Not copyable or movable: callbacks know the owner by its address.
template <class Owner> class Lifeline {
  public:
    explicit Lifeline(Owner* owner) : alive_(std::make_shared<Owner*>(owner)) {}
    Lifeline(const Lifeline&) = delete;
    Lifeline& operator=(const Lifeline&) = delete;

    using Weak = std::weak_ptr<Owner*>;
    Weak weak() const { return alive_; }
    // A weak reference as GLib user data, for one callback or a destroy-notified
    // registration; DeleteWeakRef frees it.
    gpointer NewWeakRef() const { return new Weak(alive_); }

  private:
    std::shared_ptr<Owner*> alive_;
};

// The owner a weak reference names, or nullptr when it is gone. Host's thread
// only: the owner cannot go between this and its use.
template <class Owner> Owner* Lock(const std::weak_ptr<Owner*>& weak) {
    std::shared_ptr<Owner*> alive = weak.lock();
    return alive ? *alive : nullptr;
}
template <class Owner> Owner* LockWeakRef(gpointer weakRef) {
    return Lock(*static_cast<std::weak_ptr<Owner*>*>(weakRef));
}

template <class Owner> void DeleteWeakRef(gpointer weakRef) {
    delete static_cast<std::weak_ptr<Owner*>*>(weakRef);
}

} // namespace zt::host
