/*
 * Drives one visual plug-in through its lifecycle and answers its requests. Register calls the
 * entry point's init, and during that call the plug-in calls back through AppProc to register its
 * handler. InitialiseVisual then sends the handler 'init' and keeps the instance record it
 * returns. Send forwards messages only after that, and CleanUp, also run by the destructor, sends
 * 'clr ' to the handler and then cleanup to the entry point. stage_ records how far this sequence
 * has got, and each step checks it. Requests reach Answer through the cookie; it checks the
 * calling thread, the record and the version before dispatching, and named data goes to a store
 * opened after registration under the registered name.
 */
#include "PluginConnection.h"

#include <algorithm>
#include <cstring>

#include "Files.h"
#include "FourCharCode.h"

namespace zt::host {
namespace {

std::string StatusText(OSStatus status) {
    return std::to_string(status);
}

// A URL as the plug-in passed it, made safe to print on one line.
std::string Printable(const SInt8* text, UInt32 length) {
    // At most 512 bytes are shown, and bytes outside printable ASCII become '?': for example,
    // "a\nb" prints as "a?b".
    std::string out;
    for (UInt32 i = 0; i < std::min<UInt32>(length, 512); ++i) {
        char c = char(text[i]);
        out += (c >= 0x20 && c < 0x7f) ? c : '?';
    }
    return out;
}

} // namespace

// The constructing thread becomes the host thread; Answer refuses requests from any other thread
// unless anyThread_ is set.
PluginConnection::PluginConnection(PluginEntryPoint entry, std::filesystem::path pluginFile,
                                   Reporter& reporter, NamedDataLocation location)
    : entry_(entry), pluginFile_(std::move(pluginFile)), reporter_(reporter),
      location_(std::move(location)), hostThread_(std::this_thread::get_id()) {}

PluginConnection::~PluginConnection() {
    CleanUp();
}

std::string PluginConnection::registeredName() const {
    // The name is a Pascal string, a length byte followed by that many bytes. Clamping to 63 keeps
    // the read inside the Str63 whatever the length byte says.
    return std::string(reinterpret_cast<const char*>(registration_.name + 1),
                       std::min<size_t>(registration_.name[0], sizeof(Str63) - 1));
}

Expected<void> PluginConnection::Register() {
    PluginMessageInfo info{};
    info.initMessage.majorVersion = kITPluginMajorMessageVersion;
    info.initMessage.minorVersion = kITPluginMinorMessageVersion;
    info.initMessage.appCookie = this;
    info.initMessage.appProc = &PluginConnection::AppProc;
    // RegisterVisual accepts 'rvis' only while stage_ is EntryInit, so a registration is taken
    // only from inside this call.
    stage_ = Stage::EntryInit;
    OSStatus status = entry_(kPluginInitMessage, &info, nullptr);
    // The stage moves past Loaded even when init fails, so CleanUp still sends the entry point its
    // cleanup message.
    stage_ = Stage::Registered;
    if (status != noErr)
        return Failure{"the plug-in's entry point failed to initialise (status " +
                           StatusText(status) + ")",
                       kExitBadBundle};
    if (!registered_)
        return Failure{"the plug-in did not register a visual plug-in when initialised",
                       kExitBadBundle};

    // The store's file is named after the registered name, so it can open only now. Until then,
    // GetNamedData answers not found and SetNamedData refuses.
    OpenNamedData(registeredName());
    return {};
}

void PluginConnection::OpenNamedData(std::string_view pluginName) {
    std::optional<std::filesystem::path> file = location_(pluginName);
    // When the location yields no path, values live only for this run. A damaged or unreadable
    // file is reported as an error but does not stop the plug-in.
    store_ = file ? NamedDataStore::Open(*file) : NamedDataStore::InMemory();
    if (store_->loadProblem()) reporter_.Error(*store_->loadProblem());
}

Expected<void> PluginConnection::InitialiseVisual() {
    if (!registered_) return Failure{"no visual plug-in is registered", kExitBadBundle};
    VisualPluginMessageInfo info{};
    info.initMessage.messageMajorVersion = kITPluginMajorMessageVersion;
    info.initMessage.messageMinorVersion = kITPluginMinorMessageVersion;
    info.initMessage.appVersion = NumVersion{1, 0, 0x80, 0};
    info.initMessage.appCookie = this;
    info.initMessage.appProc = &PluginConnection::AppProc;
    OSStatus status = registration_.handler(kVisualPluginInitMessage, &info, nullptr);
    // refCon is checked before status: a nonzero status that still produced an instance record is
    // only noted, but no record is fatal.
    refCon_ = info.initMessage.refCon;
    if (refCon_ == nullptr)
        return Failure{"the plug-in's handler made no instance record on 'init' (status " +
                           StatusText(status) + ")",
                       kExitBadBundle};
    stage_ = Stage::Visual;
    if (status != noErr)
        reporter_.Note("the plug-in's handler answered 'init' with status " + StatusText(status) +
                       "; carrying on");
    return {};
}

OSStatus PluginConnection::Send(OSType message, VisualPluginMessageInfo& info) {
    // Before 'init' has succeeded, or after cleanup, messages are answered with unimpErr and never
    // reach the handler.
    if (stage_ != Stage::Visual || refCon_ == nullptr) return unimpErr;
    return registration_.handler(message, &info, refCon_);
}

void PluginConnection::CleanUp() {
    // Loaded means the entry point was never called. CleanedUp makes a second call, such as an
    // explicit one followed by the destructor's, do nothing.
    if (stage_ == Stage::Loaded || stage_ == Stage::CleanedUp) return;
    if (refCon_ != nullptr) {
        VisualPluginMessageInfo info{};
        OSStatus status = registration_.handler(kVisualPluginCleanupMessage, &info, refCon_);
        if (status != noErr)
            reporter_.Note("the plug-in's handler answered 'clr ' with status " +
                           StatusText(status));
        refCon_ = nullptr;
    }
    PluginMessageInfo entryInfo{};
    entryInfo.initMessage.appCookie = this;
    entryInfo.initMessage.appProc = &PluginConnection::AppProc;
    // Its status is ignored, since the plug-in is being let go either way.
    entry_(kPluginCleanupMessage, &entryInfo, nullptr);
    stage_ = Stage::CleanedUp;
}

OSStatus PluginConnection::AppProc(void* appCookie, OSType message, PlayerMessageInfo* info) {
    // The cookie is the this pointer placed in both init records.
    return static_cast<PluginConnection*>(appCookie)->Answer(message, info);
}

OSStatus PluginConnection::Answer(OSType message, PlayerMessageInfo* info) {
    const std::string code = CodeText(message);
    // Requests are served on one thread only, as the named-data store is host-thread only.
    if (!anyThread_ && std::this_thread::get_id() != hostThread_) {
        reporter_.Misuse("request " + code + " came from a thread other than the host's; refused");
        return paramErr;
    }
    if (info == nullptr) {
        reporter_.Misuse("request " + code + " came without a record; refused");
        return paramErr;
    }
    // A size that differs from this host's PlayerMessageInfo shows the plug-in was built with
    // another record layout, so no field of it can be trusted.
    if (info->messageMajorVersion != kITPluginMajorMessageVersion ||
        info->messageInfoSize != sizeof(PlayerMessageInfo)) {
        reporter_.Misuse("request " + code + " carries a record of version " +
                         std::to_string(info->messageMajorVersion) + " and " +
                         std::to_string(info->messageInfoSize) +
                         " bytes; this host takes version " +
                         std::to_string(kITPluginMajorMessageVersion) + " and " +
                         std::to_string(sizeof(PlayerMessageInfo)) +
                         " bytes (was the plug-in built for another machine?); refused");
        return paramErr;
    }

    switch (message) {
    case kPlayerRegisterVisualPluginMessage:
        return RegisterVisual(info->u.registerVisualPluginMessage);
    case kPlayerGetPluginFileSpecMessage:
        return GetFileSpec(info->u.getPluginFileSpecMessage);
    case kPlayerGetPluginNamedDataMessage: {
        auto& get = info->u.getPluginNamedDataMessage;
        std::optional<std::string_view> name = NameOf(get.dataName, message);
        // NameOf already reported a null name, so only an empty name is reported here. The empty
        // name is reserved for the unnamed plug-in data.
        if (!name || *name == std::string_view()) {
            if (name) reporter_.Misuse("request 'gnpr' names no data (an empty name); refused");
            return paramErr;
        }
        return GetNamedData(*name, get.dataPtr, get.dataBufferSize, get.dataSize);
    }
    case kPlayerSetPluginNamedDataMessage: {
        auto& set = info->u.setPluginNamedDataMessage;
        std::optional<std::string_view> name = NameOf(set.dataName, message);
        if (!name || *name == std::string_view()) {
            if (name) reporter_.Misuse("request 'snpr' names no data (an empty name); refused");
            return paramErr;
        }
        return SetNamedData(*name, set.dataPtr, set.dataSize);
    }
    // The unnamed plug-in data lives under the empty name of the same store.
    case kPlayerGetPluginDataMessage: {
        auto& get = info->u.getPluginDataMessage;
        return GetNamedData({}, get.dataPtr, get.dataBufferSize, get.dataSize);
    }
    case kPlayerSetPluginDataMessage: {
        auto& set = info->u.setPluginDataMessage;
        return SetNamedData({}, set.dataPtr, set.dataSize);
    }
    case kPlayerSetFullScreenMessage:
    case kPlayerSetFullScreenOptionsMessage:
    case kPlayerIdleMessage:
        return noErr; // nothing to do offscreen, and the host idles on its own
    case kPlayerShowAboutMessage:
        reporter_.Note("the plug-in asked to show its about box");
        return noErr;
    case kPlayerOpenURLMessage: {
        const auto& url = info->u.openURLMessage;
        // A null URL is refused without a note.
        if (url.url == nullptr) return paramErr;
        reporter_.Note("the plug-in asked to open " + Printable(url.url, url.length) +
                       " (not opened)");
        return noErr;
    }
    case kPlayerHandleMacOSEventMessage:
        // Tells the plug-in that the host did not consume the event.
        info->u.handleMacOSEventMessage.handled = false;
        return noErr;
    case kPlayerUnregisterPluginMessage:
    case kPlayerRegisterDevicePluginMessage:
    case kPlayerSetDeviceSerialNumberMessage:
        reporter_.Note("the plug-in made request " + code + ", which this host does not offer");
        return unimpErr;
    default:
        reporter_.Misuse("unknown request " + code);
        return unimpErr;
    }
}

OSStatus PluginConnection::RegisterVisual(const PlayerRegisterVisualPluginMessage& request) {
    if (stage_ != Stage::EntryInit) {
        reporter_.Misuse("'rvis' outside the entry point's 'init'; refused");
        return paramErr;
    }
    // A second registration is refused and the first is kept.
    if (registered_) {
        reporter_.Misuse("a second visual plug-in registered; only the first is driven");
        return paramErr;
    }
    if (request.handler == nullptr) {
        reporter_.Misuse("'rvis' without a message handler; refused");
        return paramErr;
    }
    // The length byte must be 1 to 63: a name of length 64 is refused, one of 63 is accepted.
    if (request.name[0] == 0 || request.name[0] >= sizeof(Str63)) {
        reporter_.Misuse("'rvis' with a name of " + std::to_string(request.name[0]) +
                         " bytes (a Str63 holds 1 to 63); refused");
        return paramErr;
    }
    // The limits must allow a window of at least 1x1. For example, minimum 100x100 with maximum
    // 50x200 is refused because no width fits.
    if (request.minWidth < 1 || request.minHeight < 1 || request.maxWidth < request.minWidth ||
        request.maxHeight < request.minHeight) {
        reporter_.Misuse("'rvis' with size limits from " + std::to_string(request.minWidth) + "x" +
                         std::to_string(request.minHeight) + " to " +
                         std::to_string(request.maxWidth) + "x" +
                         std::to_string(request.maxHeight) + ", which no window fits; refused");
        return paramErr;
    }
    // The whole request is kept, including its handler and name, which registeredName and
    // InitialiseVisual read later.
    registration_ = request;
    registered_ = true;
    return noErr;
}

OSStatus PluginConnection::GetFileSpec(const PlayerGetPluginFileSpecMessage& request) {
    if (request.fileSpec == nullptr) {
        reporter_.Misuse("'pspc' without a file specification to fill; refused");
        return paramErr;
    }
    FSRef ref{};
    // The status of the first failing step, whether the reference or the catalog lookup, is both
    // reported and returned to the plug-in.
    OSStatus status =
        FSPathMakeRef(reinterpret_cast<const UInt8*>(pluginFile_.c_str()), &ref, nullptr);
    if (status == noErr)
        status =
            FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, request.fileSpec, nullptr);
    if (status != noErr)
        reporter_.Error("cannot make the plug-in's file specification for " + pluginFile_.string() +
                        " (status " + StatusText(status) + ")");
    return status;
}

std::optional<std::string_view> PluginConnection::NameOf(ConstStringPtr name, OSType message) {
    if (name == nullptr) {
        reporter_.Misuse("request " + CodeText(message) + " without a name; refused");
        return std::nullopt;
    }
    // Nothing else is checked: the length byte may be 0 to 255.
    return std::string_view(reinterpret_cast<const char*>(name + 1), name[0]);
}

OSStatus PluginConnection::GetNamedData(std::string_view name, void* dataPtr, UInt32 bufferSize,
                                        UInt32& dataSize) {
    // A null buffer with size zero is a size query; dataSize then tells the stored length.
    if (dataPtr == nullptr && bufferSize > 0) {
        reporter_.Misuse("a request for stored data without a buffer; refused");
        return paramErr;
    }
    // Without a store, which happens before registration, every name reads as missing.
    std::optional<std::span<const uint8_t>> stored = store_ ? store_->Get(name) : std::nullopt;
    if (!stored) {
        dataSize = 0;
        return kNamedDataNotFound; // the buffer stays untouched
    }
    // Copies at most bufferSize bytes but reports the full stored size, so the plug-in can see
    // truncation. For example, with 10 stored bytes and a 4-byte buffer, 4 bytes are copied and
    // dataSize is 10.
    if (bufferSize > 0)
        std::memcpy(dataPtr, stored->data(), std::min<size_t>(stored->size(), bufferSize));
    dataSize = UInt32(stored->size());
    return noErr;
}

OSStatus PluginConnection::SetNamedData(std::string_view name, const void* dataPtr,
                                        UInt32 dataSize) {
    if (dataPtr == nullptr && dataSize > 0) {
        reporter_.Misuse("a request to store data without the data; refused");
        return paramErr;
    }
    if (!store_) {
        reporter_.Misuse("a request to store data before registering; refused");
        return paramErr;
    }
    auto* bytes = static_cast<const uint8_t*>(dataPtr);
    // Set refuses names over 255 bytes, values over 1 MiB and totals past the file limit. Any
    // failure, including a failed write, reaches the plug-in as kNamedDataNotWritten and is
    // reported as an error.
    Expected<void> kept = store_->Set(name, std::span<const uint8_t>(bytes, dataSize));
    if (!kept) {
        reporter_.Error("cannot keep the plug-in's stored data: " + kept.error());
        return kNamedDataNotWritten;
    }
    return noErr;
}

} // namespace zt::host
