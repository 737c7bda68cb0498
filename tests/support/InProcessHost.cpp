/*
 * Runs the plug-in's code in the test process. Its connection keeps named data in memory and
 * reports to stderr, and it answers the plug-in's requests through AppProc, whose cookie is this
 * host. A temporary console file is made, and its path is put in ZOETROPICA_CONSOLE before
 * PreInitZoetropica runs. Tests store a movies folder's data, read stored bytes back, and poll the
 * console file for lines.
 */
#include "InProcessHost.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

#include "Files.h"
#include "MovieFolderData.h"
#include "StoredBytes.h"
#include "MovieLibrary.h"
#include "PrivateWorkFolder.h"
#include "ZoetropicaContract.h"

namespace zt::test {

// The plug-in's code is called directly: the connection answers its requests
// but drives none of its entry points.
InProcessHost::InProcessHost()
    : reporter_(std::cerr), connection_(nullptr, {}, reporter_, host::NamedDataInMemory) {
    PrivateWorkFolder("zt-state"); // the catalog and text cache; the console is its own
    connection_.OpenNamedData("Zoetropica");
    // Tests call the plug-in's code from threads that stand in for the host's.
    connection_.AcceptRequestsFromAnyThread();
    // mkstemp creates a unique empty file. Only its path is needed, so the descriptor is closed
    // and the file is later read by path.
    char path[] = "/tmp/zt-console-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    close(fd);
    consolePath_ = path;
    // The 1 overwrites any earlier value of the variable.
    setenv("ZOETROPICA_CONSOLE", path, 1);
    // AppProc later gets appCookie back and casts it to this host.
    data_.appCookie = this;
    data_.appProc = &InProcessHost::AppProc;
    PreInitZoetropica();
}

InProcessHost::~InProcessHost() {
    // Only the console file is removed; ZOETROPICA_CONSOLE keeps its value.
    std::remove(consolePath_.c_str());
}

void InProcessHost::StoreMoviesFolder(const std::string& path) {
    host::Expected<std::vector<uint8_t>> data = host::MovieFolderData(path);
    // A failed folder read becomes a runtime_error carrying the error text.
    if (!data) throw std::runtime_error(data.error());
    connection_.namedData()->Set(kMoviesFolderDataName, data.value());
}

std::optional<std::vector<uint8_t>> InProcessHost::Stored(std::string_view name) const {
    return StoredBytes(*connection_.namedData(), name);
}

// Reads the whole file on each call, giving lines without their newline.
std::vector<std::string> InProcessHost::ConsoleLines() const {
    std::vector<std::string> lines;
    std::ifstream in(consolePath_);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

int InProcessHost::CountConsoleLines(const std::string& line) const {
    auto lines = ConsoleLines();
    return int(std::count(lines.begin(), lines.end(), line));
}

// Every 2 ms, counts the lines exactly equal to line, until there are count of them or timeoutMs
// passes.
bool InProcessHost::WaitForConsoleLine(const std::string& line, int count, int timeoutMs) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (CountConsoleLines(line) >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// A static entry point, so it can be stored in data_.appProc; it forwards each message to this
// host's connection.
OSStatus InProcessHost::AppProc(void* appCookie, OSType message, PlayerMessageInfo* messageInfo) {
    return static_cast<InProcessHost*>(appCookie)->connection_.Answer(message, messageInfo);
}

} // namespace zt::test
