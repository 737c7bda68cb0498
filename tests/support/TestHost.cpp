/*
 * Implements the test host: the constructor loads the bundle, keeps its entry point and opens
 * named data in memory through a connection. CallEntry and InitVisual pass this host as the cookie
 * with the static AppProc, which routes each player request to Answer. Answer keeps a copy of
 * every request, answers registration and file specification itself, and passes the rest to the
 * connection. handler() stays null until a registration request has reached Answer, so InitVisual
 * and Send need one first.
 */
#include "TestHost.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "MovieFolderData.h"
#include "StoredBytes.h"
#include "ZoetropicaContract.h"

namespace zt::test {

// A bundle that fails to load throws with its error text, so no host exists without an entry
// point; the reporter writes to standard error.
TestHost::TestHost(const std::string& bundlePath) : reporter_(std::cerr) {
    host::Expected<host::PluginBundle> bundle = host::PluginBundle::Load(bundlePath);
    if (!bundle) throw std::runtime_error(bundle.error());
    entry_ = bundle->entry();
    connection_.emplace(entry_, bundle->objectPath(), reporter_, host::NamedDataInMemory);
    connection_->OpenNamedData("Zoetropica");
}

TestHost::~TestHost() {
    // Cleanup goes only to an instance that InitVisual created and Send has not already cleaned
    // up, since Send clears refCon_ after a cleanup message.
    if (refCon_ != nullptr) SendWithRefCon(kVisualPluginCleanupMessage, nullptr, refCon_);
    // The bundle stays loaded: its statics (settings window, locks) live as long
    // as the process, as they would in a real host.
}

OSStatus TestHost::CallEntry(OSType message) {
    PluginMessageInfo info{};
    info.initMessage.majorVersion = kITPluginMajorMessageVersion;
    info.initMessage.minorVersion = kITPluginMinorMessageVersion;
    info.initMessage.appCookie = this;
    info.initMessage.appProc = &TestHost::AppProc;
    return entry_(message, &info, nullptr);
}

OSStatus TestHost::InitVisual() {
    VisualPluginMessageInfo info{};
    info.initMessage.messageMajorVersion = kITPluginMajorMessageVersion;
    info.initMessage.messageMinorVersion = kITPluginMinorMessageVersion;
    info.initMessage.appCookie = this;
    info.initMessage.appProc = &TestHost::AppProc;
    OSStatus status = handler()(kVisualPluginInitMessage, &info, nullptr);
    // The refCon the handler wrote into info is kept even when the returned status is an error.
    refCon_ = info.initMessage.refCon;
    return status;
}

OSStatus TestHost::Send(OSType message, VisualPluginMessageInfo* info) {
    OSStatus status = SendWithRefCon(message, info, refCon_);
    if (message == kVisualPluginCleanupMessage) refCon_ = nullptr;
    return status;
}

OSStatus TestHost::SendWithRefCon(OSType message, VisualPluginMessageInfo* info, void* refCon) {
    // A null info becomes a zeroed record, so the handler always gets a valid pointer.
    VisualPluginMessageInfo empty{};
    return handler()(message, info != nullptr ? info : &empty, refCon);
}

int TestHost::CountRequests(OSType message) const {
    return int(std::count_if(requests.begin(), requests.end(),
                             [&](const RecordedRequest& r) { return r.message == message; }));
}

OSStatus TestHost::AppProc(void* appCookie, OSType message, PlayerMessageInfo* messageInfo) {
    return static_cast<TestHost*>(appCookie)->Answer(message, messageInfo);
}

void TestHost::Store(std::string_view name, std::span<const uint8_t> bytes) {
    if (!connection_->namedData()->Set(name, bytes))
        throw std::runtime_error("cannot store " + std::string(name));
}

void TestHost::StoreMoviesFolder(const std::string& path) {
    host::Expected<std::vector<uint8_t>> data = host::MovieFolderData(path);
    if (!data) throw std::runtime_error(data.error());
    Store(kMoviesFolderDataName, data.value());
}

std::optional<std::vector<uint8_t>> TestHost::Stored(std::string_view name) const {
    return StoredBytes(*connection_->namedData(), name);
}

OSStatus TestHost::Answer(OSType message, PlayerMessageInfo* messageInfo) {
    RecordedRequest request{message, {}};
    // The record is copied before answering, so it shows what the plug-in sent rather than what
    // the answer writes back.
    request.bytes.resize(sizeof(PlayerMessageInfo));
    std::memcpy(request.bytes.data(), messageInfo, sizeof(PlayerMessageInfo));
    requests.push_back(std::move(request));

    switch (message) {
    case kPlayerRegisterVisualPluginMessage:
        registration_ = messageInfo->u.registerVisualPluginMessage;
        return registerStatus;
    case kPlayerGetPluginFileSpecMessage:
        *messageInfo->u.getPluginFileSpecMessage.fileSpec = pluginFileSpec;
        return fileSpecStatus;
    default:
        // Every other message gets the connection's answer and status.
        return connection_->Answer(message, messageInfo);
    }
}

} // namespace zt::test
