// The native entry points that the Java side calls: answers of call-by-name Java functions, package
// download progress and end, received SMS texts, the keyboard height, the Back-key question and the
// app's exit. installJavaNatives registers them with the Java host under their Java classes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/JavaHost.h"

namespace jni {

constexpr const char* kActivityClass = "engine/EngineActivity";  // the engine's Java activity
constexpr const char* kRendererClass = "engine/EngineRenderer";  // the engine's Java renderer
constexpr const char* kWpayClass = "JniWpayHelper";              // the payment bridge

// A java.util.Hashtable of strings whose "param_functionname" names the waiting callback; posts
// "PrjCommonJNIHelper_" + that name with the map, then drops that event's listeners. Anything that
// is not a Hashtable does nothing.
void nativeOnInvokeCFunction(const platform::JavaValue& table);
// Posts "updata_download_status" with {done, total, seconds left}.
void nativeUpdateDownloadStatus(int done, int total, int64_t elapsedMillis);
int secondsLeft(int done, int total, int64_t elapsedMillis);
// Posts "download_end" with {result}.
void nativeDownloadEnd(int result);
// Posts "received_SMS" with {text, sender, seconds as decimal text}.
void nativeOnReceivedSMS(const std::string& text, const std::string& sender, int64_t timeMillis);
// The keyboard height as a fraction of the screen height.
void setIMEHeight(float fraction);
bool isDealBackDown();
void exitApp();

// What the Back-key question asks (the player state answers it) and what ends the main loop.
void setDealBackDownQuery(std::function<bool()> query);
void setExitAppHandler(std::function<void()> handler);

void installJavaNatives();

}  // namespace jni
