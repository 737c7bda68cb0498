// Control-hit events and the handlers installed on window targets.
#include <algorithm>
#include <cstring>

#include "WindowsToolbox.h"

using namespace zt::windows;

namespace {

// True when any of the handler's type specs matches both class and kind. A handler installed with
// no types never listens.
bool Listens(const OpaqueEventHandlerRef& handler, UInt32 eventClass, UInt32 eventKind) {
    return std::any_of(handler.types.begin(), handler.types.end(), [&](const EventTypeSpec& type) {
        return type.eventClass == eventClass && type.eventKind == eventKind;
    });
}

} // namespace

namespace zt::windows {

// The owner is dereferenced, so the control must have one. The hit observer runs whether or not a
// handler took the event.
void DeliverControlHit(OpaqueControlRef& control) {
    OpaqueWindowPtr& window = *control.owner;
    OpaqueEventRef event{kEventClassControl, kEventControlHit, &control};
    // A handler may install or remove handlers: call a snapshot, newest first.
    std::vector<OpaqueEventHandlerRef> snapshot;
    for (auto it = window.handlers.rbegin(); it != window.handlers.rend(); ++it)
        if (Listens(**it, event.eventClass, event.eventKind)) snapshot.push_back(**it);
    for (const OpaqueEventHandlerRef& handler : snapshot) {
        // The first result other than eventNotHandledErr ends delivery, and older handlers are not
        // called.
        if (handler.proc(nullptr, &event, handler.userData) != eventNotHandledErr) break;
    }
    // A copy: the observer may replace itself.
    if (ControlHitObserver observer = Toolbox().hitObserver) observer(&window, control.id.id);
}

} // namespace zt::windows

EventTargetRef GetWindowEventTarget(WindowRef inWindow) {
    return inWindow == nullptr ? nullptr : &inWindow->target;
}

// A UPP is the routine itself, so disposing has nothing to free.
EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr userRoutine) {
    return userRoutine;
}

void DisposeEventHandlerUPP(EventHandlerUPP) {}

OSStatus InstallEventHandler(EventTargetRef inTarget, EventHandlerUPP inHandler, UInt32 inNumTypes,
                             const EventTypeSpec* inList, void* inUserData,
                             EventHandlerRef* outRef) {
    // Cleared first, so any failure leaves the reference null.
    if (outRef != nullptr) *outRef = nullptr;
    // The target must belong to a window. Zero types with a null list is allowed and gives a
    // handler that listens to nothing.
    if (inTarget == nullptr || inTarget->window == nullptr || inHandler == nullptr ||
        (inNumTypes > 0 && inList == nullptr))
        return paramErr;
    try {
        auto handler = std::make_unique<OpaqueEventHandlerRef>();
        handler->window = inTarget->window;
        handler->proc = inHandler;
        // The types are copied, so the caller's list need not outlive the call.
        handler->types.assign(inList, inList + inNumTypes);
        handler->userData = inUserData;
        if (outRef != nullptr) *outRef = handler.get();
        // The window owns the handler. The returned reference stays valid until RemoveEventHandler
        // erases it.
        inTarget->window->handlers.push_back(std::move(handler));
        return noErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

// Every window's handlers are searched by pointer value. A reference removed twice, or never
// installed, gives paramErr.
OSStatus RemoveEventHandler(EventHandlerRef inHandlerRef) {
    // The reference may be stale (removed before): look it up, never read through it.
    for (const auto& window : Toolbox().windows) {
        auto& handlers = window->handlers;
        auto found = std::find_if(handlers.begin(), handlers.end(), [&](const auto& handler) {
            return handler.get() == inHandlerRef;
        });
        if (found != handlers.end()) {
            handlers.erase(found);
            return noErr;
        }
    }
    return paramErr;
}

UInt32 GetEventClass(EventRef inEvent) {
    // A null event reads as class 0, and GetEventKind below does the same.
    return inEvent == nullptr ? 0 : inEvent->eventClass;
}

UInt32 GetEventKind(EventRef inEvent) {
    return inEvent == nullptr ? 0 : inEvent->eventKind;
}

// The only parameter offered is the direct object as a ControlRef.
OSStatus GetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inDesiredType,
                           EventParamType* outActualType, UInt32 inBufferSize,
                           UInt32* outActualSize, void* outData) {
    if (inEvent == nullptr) return paramErr;
    if (inName != kEventParamDirectObject || inDesiredType != typeControlRef ||
        inEvent->control == nullptr)
        return eventParameterNotFoundErr;
    if (outActualType != nullptr) *outActualType = typeControlRef;
    if (outActualSize != nullptr) *outActualSize = sizeof(ControlRef);
    // A null buffer is a size query: the type and size are already filled in and noErr is
    // returned.
    if (outData == nullptr) return noErr;
    // A buffer that is too small fails only after the type and size have been written.
    if (inBufferSize < sizeof(ControlRef)) return paramErr;
    std::memcpy(outData, &inEvent->control, sizeof(ControlRef));
    return noErr;
}
