// Controls: lookup by id, their ids and owners, and their values.
#include <glib.h>

#include <algorithm>
#include <string>

#include "WindowsToolbox.h"

using namespace zt::windows;

// The first control in the window's list whose signature and number both match wins, so with
// duplicate ids the earlier one is returned. The result is cleared before the other arguments are
// checked, so every failure except a null outControl leaves it null.
OSStatus GetControlByID(WindowRef inWindow, const ControlID* inID, ControlRef* outControl) {
    if (outControl == nullptr) return paramErr;
    *outControl = nullptr;
    if (inWindow == nullptr || inID == nullptr) return paramErr;
    for (const auto& control : inWindow->controls) {
        if (control->id.signature == inID->signature && control->id.id == inID->id) {
            *outControl = control.get();
            return noErr;
        }
    }
    // No control matched, and *outControl is still null.
    return errUnknownControl;
}

OSStatus GetControlID(ControlRef inControl, ControlID* outID) {
    if (inControl == nullptr || outID == nullptr) return paramErr;
    *outID = inControl->id;
    return noErr;
}

WindowRef GetControlOwner(ControlRef inControl) {
    return inControl == nullptr ? nullptr : inControl->owner;
}

SInt16 GetControlValue(ControlRef theControl) {
    if (theControl == nullptr) return 0;
    // The backend's SInt32 is narrowed to SInt16. It is 0 or 1 for a check box, the 1-based item
    // for a pop-up, and 0 for buttons and texts.
    return SInt16(ActiveBackend().Value(*theControl));
}

OSErr SetControlData(ControlRef inControl, SInt16 inPart, ResType inTagName, Size inSize,
                     const void* inData) {
    // A zero size with null data passes and sets an empty text.
    if (inControl == nullptr || (inData == nullptr && inSize > 0) || inSize < 0) return paramErr;
    // Only the entire-control text tag of a static text is stored. Any other combination returns
    // errDataNotSupported and changes nothing.
    if (inControl->kind != ControlKind::StaticText || inTagName != kControlStaticTextTextTag ||
        inPart != kControlEntireControl)
        return errDataNotSupported;
    try {
        std::string text(static_cast<const char*>(inData), size_t(inSize));
        // Up to the first NUL: the text is handed on as a C string.
        text.resize(std::min(text.size(), text.find('\0')));
        if (!g_utf8_validate(text.data(), gssize(text.size()), nullptr)) {
            // Invalid byte sequences are replaced, so the stored text is always valid UTF-8.
            gchar* valid = g_utf8_make_valid(text.data(), gssize(text.size()));
            text = valid;
            g_free(valid);
        }
        inControl->text = std::move(text);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    // Runs after the text is stored, because the backend reads control->text.
    ActiveBackend().ShowText(*inControl);
    return noErr;
}

void SetControlValue(ControlRef theControl, SInt16 newValue) {
    if (theControl == nullptr) return;
    // The range is 0 to maximum. For example, a pop-up with 3 items given 5 stores 3, and -1
    // stores 0. A push button or text has maximum 0, so it always gets 0. Neither backend delivers
    // a hit here.
    SInt32 value = std::clamp<SInt32>(newValue, 0, theControl->maximum);
    ActiveBackend().SetValueQuietly(*theControl, value);
}
