// The host call channel: stamps request records and calls the host's
// application procedure. No state; every record lives on the caller's stack.
#include "iTunesAPI.h"

#include <cstring>

// Zero-fills length bytes: bytes up to a 4-byte boundary, then whole words,
// then the remaining bytes. Short blocks (16 bytes or less) go byte by byte.
static void MemClear(void* dest, SInt32 length) {
    // The pointer is taken before the length check; a zero or negative length returns at once with
    // nothing written.
    auto* p = static_cast<UInt8*>(dest);
    if (length <= 0) return;
    if (length > 16) {
        // The alignment loop takes at most 3 bytes, and length is over 16, so it never reaches
        // zero here. For example, an address 2 past a boundary with length 20 clears 2 bytes, then
        // 4 words (16 bytes), and leaves 2 bytes for the last loop.
        while ((reinterpret_cast<uintptr_t>(p) & 3) != 0) {
            *p++ = 0;
            --length;
        }
        // Runs while a whole word remains, so at most 3 bytes are left for the tail loop.
        while (length > 3) {
            const UInt32 zero = 0;
            // memcpy writes the zero word without storing through a cast pointer of another type.
            std::memcpy(p, &zero, sizeof(zero)); // one aligned word store
            p += 4;
            length -= 4;
        }
    }
    // Clears the 0 to 3 tail bytes after the word loop, or the whole block when it is 16 bytes or
    // shorter.
    while (length > 0) {
        *p++ = 0;
        --length;
    }
}

OSStatus ITCallApplication(void* appCookie, ITAppProcPtr handler, OSType message,
                           PlayerMessageInfo* messageInfo) {
    // This record is uninitialised unless the caller passed NULL. It sits on this function's stack
    // and lives until the host's handler returns.
    PlayerMessageInfo localMessageInfo;
    if (messageInfo == nullptr) {
        MemClear(&localMessageInfo, sizeof(localMessageInfo));
        messageInfo = &localMessageInfo;
    }
    // The three header fields are written after the caller has filled the union. Callers passing
    // their own record, such as a registration, need not set them, and anything they put there is
    // overwritten.
    messageInfo->messageMajorVersion = kITPluginMajorMessageVersion;
    messageInfo->messageMinorVersion = kITPluginMinorMessageVersion;
    // The size follows the build: 124 with 4-byte pointers, larger with 8-byte ones.
    messageInfo->messageInfoSize = sizeof(PlayerMessageInfo);
    return handler(appCookie, message, messageInfo);
}

// Each byte is stored exactly as passed, with no range check or packing.
void SetNumVersion(NumVersion* numVersion, UInt8 majorRev, UInt8 minorAndBugRev, UInt8 stage,
                   UInt8 nonRelRev) {
    numVersion->majorRev = majorRev;
    numVersion->minorAndBugRev = minorAndBugRev;
    numVersion->stage = stage;
    numVersion->nonRelRev = nonRelRev;
}

// A zero-filled record for a wrapper to fill.
static PlayerMessageInfo ClearedMessageInfo() {
    PlayerMessageInfo messageInfo;
    MemClear(&messageInfo, sizeof(messageInfo));
    return messageInfo;
}

OSStatus PlayerSetFullScreen(void* appCookie, ITAppProcPtr appProc, Boolean fullScreen) {
    // Starting from a zeroed record means union bytes this request does not set reach the host as
    // zeros rather than leftover stack contents.
    PlayerMessageInfo messageInfo = ClearedMessageInfo();
    messageInfo.u.setFullScreenMessage.fullScreen = fullScreen;
    return ITCallApplication(appCookie, appProc, kPlayerSetFullScreenMessage, &messageInfo);
}

OSStatus PlayerSetFullScreenOptions(void* appCookie, ITAppProcPtr appProc, SInt16 minBitDepth,
                                    SInt16 maxBitDepth, SInt16 preferredBitDepth,
                                    SInt16 desiredWidth, SInt16 desiredHeight) {
    PlayerMessageInfo messageInfo = ClearedMessageInfo();
    auto& options = messageInfo.u.setFullScreenOptionsMessage;
    options.minBitDepth = minBitDepth;
    options.maxBitDepth = maxBitDepth;
    options.preferredBitDepth = preferredBitDepth;
    options.desiredWidth = desiredWidth;
    options.desiredHeight = desiredHeight;
    return ITCallApplication(appCookie, appProc, kPlayerSetFullScreenOptionsMessage, &messageInfo);
}

OSStatus PlayerGetPluginData(void* appCookie, ITAppProcPtr appProc, void* dataPtr,
                             UInt32 dataBufferSize, UInt32* dataSize) {
    PlayerMessageInfo messageInfo = ClearedMessageInfo();
    messageInfo.u.getPluginDataMessage.dataPtr = dataPtr;
    messageInfo.u.getPluginDataMessage.dataBufferSize = dataBufferSize;
    // The status is kept so the out-argument can be read from the record after the host has
    // answered.
    OSStatus status =
        ITCallApplication(appCookie, appProc, kPlayerGetPluginDataMessage, &messageInfo);
    // The host's dataSize is copied out whatever status it returned.
    if (dataSize != nullptr) *dataSize = messageInfo.u.getPluginDataMessage.dataSize;
    return status;
}

OSStatus PlayerSetPluginData(void* appCookie, ITAppProcPtr appProc, void* dataPtr,
                             UInt32 dataSize) {
    PlayerMessageInfo messageInfo = ClearedMessageInfo();
    messageInfo.u.setPluginDataMessage.dataPtr = dataPtr;
    messageInfo.u.setPluginDataMessage.dataSize = dataSize;
    return ITCallApplication(appCookie, appProc, kPlayerSetPluginDataMessage, &messageInfo);
}

OSStatus PlayerGetPluginNamedData(void* appCookie, ITAppProcPtr appProc, ConstStringPtr dataName,
                                  void* dataPtr, UInt32 dataBufferSize, UInt32* dataSize) {
    PlayerMessageInfo messageInfo = ClearedMessageInfo();
    // This is a reference into the record, so request.dataSize below reads the value the host
    // wrote during the call.
    auto& request = messageInfo.u.getPluginNamedDataMessage;
    request.dataName = dataName;
    request.dataPtr = dataPtr;
    request.dataBufferSize = dataBufferSize;
    OSStatus status =
        ITCallApplication(appCookie, appProc, kPlayerGetPluginNamedDataMessage, &messageInfo);
    if (dataSize != nullptr) *dataSize = request.dataSize;
    return status;
}

OSStatus PlayerSetPluginNamedData(void* appCookie, ITAppProcPtr appProc, ConstStringPtr dataName,
                                  void* dataPtr, UInt32 dataSize) {
    PlayerMessageInfo messageInfo = ClearedMessageInfo();
    auto& request = messageInfo.u.setPluginNamedDataMessage;
    request.dataName = dataName;
    request.dataPtr = dataPtr;
    request.dataSize = dataSize;
    return ITCallApplication(appCookie, appProc, kPlayerSetPluginNamedDataMessage, &messageInfo);
}

OSStatus PlayerIdle(void* appCookie, ITAppProcPtr appProc) {
    // A NULL record makes ITCallApplication send a zeroed local record stamped with the header.
    return ITCallApplication(appCookie, appProc, kPlayerIdleMessage, nullptr);
}

void PlayerShowAbout(void* appCookie, ITAppProcPtr appProc) {
    // The host's status is discarded, and the caller learns nothing of a failure.
    ITCallApplication(appCookie, appProc, kPlayerShowAboutMessage, nullptr);
}

void PlayerOpenURL(void* appCookie, ITAppProcPtr appProc, SInt8* string, UInt32 length) {
    PlayerMessageInfo messageInfo = ClearedMessageInfo();
    messageInfo.u.openURLMessage.url = string;
    messageInfo.u.openURLMessage.length = length;
    ITCallApplication(appCookie, appProc, kPlayerOpenURLMessage, &messageInfo);
}

OSStatus PlayerUnregisterPlugin(void* appCookie, ITAppProcPtr appProc,
                                PlayerMessageInfo* messageInfo) {
    // The caller's record goes through as it is, apart from the stamped header, so its union
    // contents are the caller's to fill. NULL sends a zeroed record.
    return ITCallApplication(appCookie, appProc, kPlayerUnregisterPluginMessage, messageInfo);
}

OSStatus PlayerRegisterVisualPlugin(void* appCookie, ITAppProcPtr appProc,
                                    PlayerMessageInfo* messageInfo) {
    return ITCallApplication(appCookie, appProc, kPlayerRegisterVisualPluginMessage, messageInfo);
}

OSStatus PlayerRegisterDevicePlugin(void* appCookie, ITAppProcPtr appProc,
                                    PlayerMessageInfo* messageInfo) {
    return ITCallApplication(appCookie, appProc, kPlayerRegisterDevicePluginMessage, messageInfo);
}

OSStatus PlayerSetDeviceSerialNumber(void* appCookie, ITAppProcPtr appProc,
                                     ConstStringPtr serialNumber) {
    PlayerMessageInfo messageInfo = ClearedMessageInfo();
    messageInfo.u.setDeviceSerialNumberMessage.serialNumber = serialNumber;
    return ITCallApplication(appCookie, appProc, kPlayerSetDeviceSerialNumberMessage, &messageInfo);
}

OSStatus PlayerHandleMacOSEvent(void* appCookie, ITAppProcPtr appProc, const EventRecord* theEvent,
                                Boolean* eventHandled) {
    PlayerMessageInfo messageInfo = ClearedMessageInfo();
    messageInfo.u.handleMacOSEventMessage.theEvent = theEvent;
    OSStatus status =
        ITCallApplication(appCookie, appProc, kPlayerHandleMacOSEventMessage, &messageInfo);
    // handled is read back even when the host reports an error, and stays 0 from the cleared
    // record if the host never sets it.
    if (eventHandled != nullptr) *eventHandled = messageInfo.u.handleMacOSEventMessage.handled;
    return status;
}

OSStatus PlayerGetPluginFileSpec(void* appCookie, ITAppProcPtr appProc, FSSpec* pluginFileSpec) {
    PlayerMessageInfo messageInfo = ClearedMessageInfo();
    // Only the pointer travels in the record; the host fills the caller's FSSpec through it, so
    // that FSSpec must outlive the call.
    messageInfo.u.getPluginFileSpecMessage.fileSpec = pluginFileSpec;
    return ITCallApplication(appCookie, appProc, kPlayerGetPluginFileSpecMessage, &messageInfo);
}
