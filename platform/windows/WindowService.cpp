// What a person does with a window, for hosts and tests.
#include "WindowService.h"

#include "WindowsToolbox.h"

namespace zt::windows {

// Searches from the newest window back, since windows are kept in order of making, so when several
// windows share a nib name the one made last is returned; nullptr when none matches.
WindowRef FindWindowNamed(std::string_view nibWindowName) {
    auto& windows = Toolbox().windows;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if ((*it)->name == nibWindowName) return it->get();
    return nullptr;
}

bool IsWindowShown(WindowRef window) {
    // A null window counts as hidden; otherwise the backend answers, because the GTK backend asks
    // the widget rather than the model's shown flag.
    return window != nullptr && ActiveBackend().IsShown(*window);
}

// A null window and an unknown control id both give 0, the same as a real value of 0, so callers
// that must tell them apart check HasControl first.
SInt32 ControlValue(WindowRef window, SInt32 controlId) {
    if (window == nullptr) return 0;
    OpaqueControlRef* control = window->ControlWithId(controlId);
    return control == nullptr ? 0 : ActiveBackend().Value(*control);
}

bool HasControl(WindowRef window, SInt32 controlId) {
    return window != nullptr && window->ControlWithId(controlId) != nullptr;
}

std::string ControlText(WindowRef window, SInt32 controlId) {
    // Reads the text kept in the record rather than asking the backend, which both backends keep
    // current; a missing window or control gives an empty string.
    OpaqueControlRef* control = window == nullptr ? nullptr : window->ControlWithId(controlId);
    return control == nullptr ? std::string() : control->text;
}

bool ClickControl(WindowRef window, SInt32 controlId) {
    if (window == nullptr) return false;
    OpaqueControlRef* control = window->ControlWithId(controlId);
    // Pop-ups are refused here because they take an item through PickPopUpItem, and static texts
    // cannot be clicked.
    if (control == nullptr || control->kind == ControlKind::PopUp ||
        control->kind == ControlKind::StaticText)
        return false;
    WindowBackend& backend = ActiveBackend();
    // A check box is flipped from its current value, 0 becomes 1 and 1 becomes 0; any other kind
    // is handed 0.
    SInt32 toggled = control->kind == ControlKind::CheckBox ? 1 - backend.Value(*control) : 0;
    backend.ActAsPerson(*control, toggled);
    return true;
}

bool PickPopUpItem(WindowRef window, SInt32 controlId, int item) {
    if (window == nullptr) return false;
    OpaqueControlRef* control = window->ControlWithId(controlId);
    // Items count from 1 up to maximum, the pop-up's item count: with 3 items, 0 and 4 are refused
    // and no hit is delivered.
    if (control == nullptr || control->kind != ControlKind::PopUp || item < 1 ||
        item > control->maximum)
        return false;
    ActiveBackend().ActAsPerson(*control, item);
    return true;
}

bool CloseWindow(WindowRef window) {
    if (window == nullptr) return false;
    // True whenever a window is given; whether a cancel button is pressed or the window only hides
    // is decided by the backend's Close.
    ActiveBackend().Close(*window);
    return true;
}

void PresetFolderChoice(std::optional<std::filesystem::path> folder) {
    // The outer optional being set means a preset waits for the next chooser, and an inner nullopt
    // means that chooser cancels; a later call replaces a preset not yet used.
    Toolbox().folderPreset.emplace(std::move(folder));
}

void ObserveControlHits(ControlHitObserver observer) {
    Toolbox().hitObserver = std::move(observer);
}

OffScreenWindows::OffScreenWindows() {
    // Holds are counted rather than flagged, so nested OffScreenWindows keep windows off screen
    // until the last one is destroyed.
    ++Toolbox().offScreenHolds;
}

OffScreenWindows::~OffScreenWindows() {
    --Toolbox().offScreenHolds;
}

} // namespace zt::windows
