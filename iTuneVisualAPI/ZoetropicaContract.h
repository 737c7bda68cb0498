// What the program and the Zoetropica plug-in agree on beyond the host's
// classic records: the name of the one stored setting, the settings window's
// names and control ids, and the numbers of the search methods and play modes.
// The plug-in, the program, the tests and the bundle's SettingsDialog.ui all
// use these; a test checks the .ui file against them.
#pragma once

#include "MacTypes.h"

// The bundle and its settings window.
inline constexpr const char* kZoetropicaBundleIdentifier = "Zoetropica";
inline constexpr const char* kSettingsNibName = "SettingsDialog";
inline constexpr const char* kSettingsWindowName = "PluginSettings";

// The one setting the plug-in stores with its host: the movie folder as an
// 80-byte FSRef. The same name as a length-prefixed string, as the plug-in
// hands it to the host's named-data requests.
inline constexpr const char* kMoviesFolderDataName = "Movies Folder";
inline constexpr unsigned char kMoviesFolderDataKey[] = {13,  'M', 'o', 'v', 'i', 'e', 's',
                                                         ' ', 'F', 'o', 'l', 'd', 'e', 'r'};

// The settings window's controls: a signature and a number each. The four
// check boxes say which song fields the or- and and-searches use; the two
// pop-ups pick the search method and play mode by item number (from 1); two
// more check boxes say how playback follows the song; a static text shows the
// folder in use.
inline constexpr OSType kCheckBoxSignature = FourCC("cbox");
inline constexpr OSType kPopUpSignature = FourCC("pmnu");
inline constexpr OSType kPushButtonSignature = FourCC("push");
inline constexpr OSType kStaticTextSignature = FourCC("stxt");
enum SettingsControlNumber : SInt32 {
    kGenreControlNumber = 3,
    kArtistControlNumber = 4,
    kAlbumControlNumber = 5,
    kTitleControlNumber = 6,
    kSearchControlNumber = 7,
    kPlayControlNumber = 8,
    kChooseFolderControlNumber = 9,
    kOKControlNumber = 10,
    kCancelControlNumber = 11,
    // Check boxes for how playback follows the song: a new song's list
    // replaces a playing movie it lacks at once (12); a movie chosen for a
    // song starts where the song was found in its text (13).
    kChangeWithSongControlNumber = 12,
    kStartAtMatchControlNumber = 13,
    kFolderInUseControlNumber = 14, // static text: the movie folder's path
};

// The search methods, as the criteria record and the search pop-up number
// them. Any value other than 1, 2 and 3 searches by none.
enum : UInt32 {
    kSearchMethodBrowse = 1,
    kSearchMethodOr = 2,
    kSearchMethodAnd = 3,
    kSearchMethodNone = 4,
};

// The play modes: 1 plays at random, any other value in order (2 is the
// pop-up's second item).
enum : UInt32 {
    kPlayModeRandom = 1,
    kPlayModeInOrder = 2,
};
