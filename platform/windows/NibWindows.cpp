// Nib references and the windows made from them, shown and hidden.
#include "WholeFile.h"
#include "WindowsLog.h"
#include "WindowsToolbox.h"

using namespace zt::windows;

// A window description is a few kilobytes.
static constexpr size_t kMaxNibBytes = 4u << 20;

// The nib is read from <folder>/Resources/<name>.ui; a name of "Main" reads Resources/Main.ui.
// Read and parse failures both give kIBCarbonRuntimeCantFindNibFile.
OSStatus CreateNibReferenceWithCFBundle(CFBundleRef inBundle, CFStringRef inNibName,
                                        IBNibRef* outNibRef) {
    if (outNibRef == nullptr) return paramErr;
    *outNibRef = nullptr;
    if (inBundle == nullptr || inNibName == nullptr) return paramErr;
    try {
        std::filesystem::path path = inBundle->folder / "Resources" / (inNibName->text + ".ui");
        std::string text;
        // A non-empty result is the problem. Files over kMaxNibBytes (4 MiB) are read through
        // ReadWholeFile with that cap.
        if (std::optional<std::string> problem =
                zt::ReadWholeFile(path.string(), kMaxNibBytes, text)) {
            LogWindowsProblem("no nib %s: %s", path.c_str(), problem->c_str());
            return kIBCarbonRuntimeCantFindNibFile;
        }
        std::string error;
        std::optional<NibDescription> description = ParseNib(text, &error);
        if (!description) {
            LogWindowsProblem("the nib %s cannot be read: %s", path.c_str(), error.c_str());
            return kIBCarbonRuntimeCantFindNibFile;
        }
        *outNibRef = new OpaqueIBNibRef{std::move(text), std::move(*description)};
        return noErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    } catch (const std::exception& problem) {
        LogWindowsProblem("opening a nib: %s", problem.what());
        return kIBCarbonRuntimeCantFindNibFile;
    }
}

void DisposeNibReference(IBNibRef inNibRef) {
    delete inNibRef;
}

// Builds the model controls from the named window's spec, then lets the backend build. The window
// is registered only when Build succeeds. On failure it is destroyed with its controls and
// *outWindow stays null.
OSStatus CreateWindowFromNib(IBNibRef inNibRef, CFStringRef inName, WindowRef* outWindow) {
    if (outWindow == nullptr) return paramErr;
    *outWindow = nullptr;
    if (inNibRef == nullptr || inName == nullptr) return paramErr;
    const WindowSpec* spec = inNibRef->description.Find(inName->text);
    if (spec == nullptr) {
        LogWindowsProblem("the nib holds no window %s", inName->text.c_str());
        return kIBCarbonRuntimeCantFindObject;
    }
    try {
        auto window = std::make_unique<OpaqueWindowPtr>();
        window->name = spec->objectId;
        for (const ControlSpec& controlSpec : spec->controls) {
            auto control = std::make_unique<OpaqueControlRef>();
            control->owner = window.get();
            control->id = controlSpec.id;
            control->kind = controlSpec.kind;
            control->objectId = controlSpec.objectId;
            // This is the upper bound SetControlValue clamps to: 1 for a check box, the item count
            // for a pop-up, and 0 for anything else.
            control->maximum = controlSpec.kind == ControlKind::CheckBox ? 1
                               : controlSpec.kind == ControlKind::PopUp
                                   ? SInt32(controlSpec.items.size())
                                   : 0;
            control->modelValue = controlSpec.initialValue;
            // The text starts as the nib's label. The GTK backend's Build replaces it with the
            // widget's own label.
            if (controlSpec.kind == ControlKind::StaticText) control->text = controlSpec.label;
            window->controls.push_back(std::move(control));
        }
        OSStatus status = ActiveBackend().Build(*inNibRef, *window);
        if (status != noErr) return status;
        // The toolbox owns the window, and the returned pointer stays valid because the window
        // lives in its own allocation.
        Toolbox().windows.push_back(std::move(window));
        *outWindow = Toolbox().windows.back().get();
        return noErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

void ShowWindow(WindowRef window) {
    // A null window is ignored here and in HideWindow.
    if (window != nullptr) ActiveBackend().Show(*window);
}

void HideWindow(WindowRef window) {
    if (window != nullptr) ActiveBackend().Hide(*window);
}
