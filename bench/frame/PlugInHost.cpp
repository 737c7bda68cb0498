/*
 * Hosts the plug-in linked into this program through one PluginConnection, and gives it a pixel
 * buffer to draw into. The constructor registers and initialises the visual handler, and the
 * destructor cleans it up. Every message in between goes through that same connection. Screen owns
 * 32-bit pixels with a port built over them.
 */
#include "PlugInHost.h"

#include "Files.h"
#include "MovieFolderData.h"
#include "ZoetropicaContract.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <stdexcept>

// Declared with C linkage so this program's own entry point can be handed directly to the
// connection.
extern "C" OSStatus iTunesPluginMainMachO(OSType message, PluginMessageInfo* messageInfo,
                                          void* refCon);

namespace zt::bench {

PlugInHost::PlugInHost()
    : reporter_(std::cerr),
      connection_(iTunesPluginMainMachO, std::filesystem::read_symlink("/proc/self/exe"), reporter_,
                  zt::host::NamedDataInMemory) {
    // Register must succeed before InitialiseVisual; either failure throws, so no host object
    // exists with a half-started plug-in.
    if (!connection_.Register()) throw std::runtime_error("the plug-in did not register");
    if (!connection_.InitialiseVisual())
        throw std::runtime_error("the plug-in's handler did not initialise");
}

PlugInHost::~PlugInHost() {
    connection_.CleanUp();
}

void PlugInHost::StoreMoviesFolder(const std::string& path) {
    zt::host::Expected<std::vector<uint8_t>> data = zt::host::MovieFolderData(path);
    // When the folder cannot be encoded, this throws with its error text and stores nothing.
    if (!data) throw std::runtime_error(data.error());
    connection_.namedData()->Set(kMoviesFolderDataName, data.value());
}

OSStatus PlugInHost::Show(CGrafPtr port, const Rect& rect) {
    VisualPluginMessageInfo info{};
    info.showWindowMessage.port = port;
    info.showWindowMessage.drawRect = rect;
    return connection_.Send(kVisualPluginShowWindowMessage, info);
}

OSStatus PlugInHost::Hide() {
    VisualPluginMessageInfo info{};
    return connection_.Send(kVisualPluginHideWindowMessage, info);
}

OSStatus PlugInHost::Send(OSType message) {
    VisualPluginMessageInfo info{};
    // The counter is pre-incremented, so the first frame carries timeStampID 1 and each later Send
    // carries the next number.
    info.renderMessage.timeStampID = ++frames_;
    return connection_.Send(message, info);
}

Screen::Screen(int width, int height)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height)) {
    Rect rect = bounds();
    // Row bytes are width * 4 because each pixel is a UInt32; for example, 160 pixels wide gives
    // 640.
    port_ = NewPortOnPixels(reinterpret_cast<Ptr>(pixels_.data()), width * 4, &rect);
    if (port_ == nullptr) throw std::runtime_error("no port over the screen's pixels");
}

Screen::~Screen() {
    DisposePortOnPixels(port_);
}

void Screen::Fill(UInt32 pixel) {
    std::fill(pixels_.begin(), pixels_.end(), pixel);
}

} // namespace zt::bench
