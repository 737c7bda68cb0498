/*
 * Reads the settings window's controls back into configuration entries and saves them to the
 * configuration file each time OK is pressed there. The constructor hands Hit to the window
 * service as its control-hit observer, and the destructor clears it again. Hit keeps only the OK
 * of the window named kSettingsWindowName and asks applies_ whether that OK takes effect. It then
 * builds the entries with SettingsWindowEntries and saves them; a failed save is reported.
 */
#include "SettingsMemory.h"

#include <array>
#include <string>

#include "WindowService.h"
#include "ZoetropicaContract.h"

namespace zt::host {
namespace {

// The order here is the order of the joined names: ticked genre and title give "genre,title".
constexpr std::array<std::pair<SInt32, const char*>, 4> kMatchFields{
    {{kGenreControlNumber, "genre"},
     {kArtistControlNumber, "artist"},
     {kAlbumControlNumber, "album"},
     {kTitleControlNumber, "title"}}};

// Check boxes beyond the criteria, by the option that makes the same choice
// (its values on and off).
constexpr std::array<std::pair<SInt32, const char*>, 2> kSettingBoxes{
    {{kChangeWithSongControlNumber, "change-with-song"},
     {kStartAtMatchControlNumber, "start-at-match"}}};

// Any value outside the three named methods is written as "none".
const char* SearchName(SInt32 value) {
    switch (value) {
    case kSearchMethodBrowse:
        return "browse";
    case kSearchMethodOr:
        return "or";
    case kSearchMethodAnd:
        return "and";
    default:
        return "none"; // any other method searches by none
    }
}

} // namespace

// Entries come out in a fixed order: search, play, match, then the setting boxes; play is "random"
// only for kPlayModeRandom and "order" for any other value.
std::vector<ConfigurationEntry> SettingsWindowEntries(WindowRef window) {
    std::vector<ConfigurationEntry> entries;
    std::string match;
    for (auto [id, field] : kMatchFields) {
        if (windows::ControlValue(window, id) == 0) continue;
        if (!match.empty()) match += ',';
        match += field;
    }
    entries.emplace_back("search", SearchName(windows::ControlValue(window, kSearchControlNumber)));
    entries.emplace_back("play", windows::ControlValue(window, kPlayControlNumber) ==
                                         SInt32(kPlayModeRandom)
                                     ? "random"
                                     : "order");
    entries.emplace_back("match", match.empty() ? "none" : match);
    for (auto [id, option] : kSettingBoxes) {
        // A box is left out when the window lacks the control or the program has no "--" option of
        // that name, so no entry names a choice that cannot be made again.
        if (!windows::HasControl(window, id) || FindOption(std::string("--") + option) == nullptr)
            continue;
        entries.emplace_back(option, windows::ControlValue(window, id) != 0 ? "on" : "off");
    }
    return entries;
}

SettingsMemory::SettingsMemory(std::filesystem::path file, Reporter& reporter,
                               std::function<bool()> applies)
    : file_(std::move(file)), reporter_(reporter), applies_(std::move(applies)) {
    // The lambda holds this, which is why the destructor must clear the observer before the object
    // goes.
    windows::ObserveControlHits(
        [this](WindowRef window, SInt32 controlId) { Hit(window, controlId); });
}

SettingsMemory::~SettingsMemory() {
    windows::ObserveControlHits({});
}

void SettingsMemory::Hit(WindowRef window, SInt32 controlId) {
    if (controlId != kOKControlNumber || window != windows::FindWindowNamed(kSettingsWindowName))
        return;
    // When applies_ says no, nothing is written, just as the plug-in drops the choices.
    if (!applies_()) return;
    std::vector<ConfigurationEntry> entries = SettingsWindowEntries(window);
    // Reported, not returned: the hit comes from the window service, which has no use for a
    // result.
    if (Expected<void> saved = SaveConfigurationEntries(file_, entries); !saved)
        reporter_.Error("cannot remember the settings for the next run: " + saved.error());
}

} // namespace zt::host
