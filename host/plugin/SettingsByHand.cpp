#include "SettingsByHand.h"

#include <array>
#include <utility>

#include "WindowService.h"
#include "ZoetropicaContract.h"

namespace zt::host {
namespace {

constexpr SInt32 kMatchBoxIds[4] = {kGenreControlNumber, kArtistControlNumber, kAlbumControlNumber,
                                    kTitleControlNumber};

} // namespace

Expected<void> SetCriteriaByHand(VisualSession& session, const Options& options) {
    // Made as a person would, but without showing the window (or a chooser).
    windows::OffScreenWindows offScreen;
    OSStatus status = session.Configure();
    WindowRef window = windows::FindWindowNamed(kSettingsWindowName);
    if (status != noErr || window == nullptr || !windows::IsWindowShown(window))
        return Failure{"the plug-in's settings window did not open (status " +
                       std::to_string(status) + ")"};

    auto problem = [&](const std::string& what) -> Failure {
        // Leave the window as a person would after a failed attempt.
        windows::ClickControl(window, kCancelControlNumber);
        return Failure{"cannot " + what + " in the plug-in's settings window"};
    };
    if (options.match) {
        for (size_t field = 0; field < 4; ++field) {
            bool on = windows::ControlValue(window, kMatchBoxIds[field]) != 0;
            if (on != (*options.match)[field] &&
                !windows::ClickControl(window, kMatchBoxIds[field]))
                return problem("tick the match boxes");
        }
    }
    if (options.searchMethod &&
        !windows::PickPopUpItem(window, kSearchControlNumber, *options.searchMethod))
        return problem("pick the search method");
    if (options.playMode && !windows::PickPopUpItem(window, kPlayControlNumber, *options.playMode))
        return problem("pick the play mode");
    // The boxes of how playback follows the song: the plug-in's own defaults
    // are off, so they are set every run.
    const std::pair<SInt32, bool> followBoxes[] = {
        {kChangeWithSongControlNumber, options.changeWithSong},
        {kStartAtMatchControlNumber, options.startAtMatch}};
    for (auto [id, on] : followBoxes) {
        if ((windows::ControlValue(window, id) != 0) != on && !windows::ClickControl(window, id))
            return problem("tick the boxes of how playback follows the song");
    }
    if (options.chooseFolder) {
        // The chooser answers this once, as a person picking the folder would.
        windows::PresetFolderChoice(std::filesystem::absolute(*options.chooseFolder));
        if (!windows::ClickControl(window, kChooseFolderControlNumber))
            return problem("choose the folder");
    }
    if (!windows::ClickControl(window, kOKControlNumber))
        return Failure{"cannot press OK in the plug-in's settings window"};
    return {};
}

} // namespace zt::host
