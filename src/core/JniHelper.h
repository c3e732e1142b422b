// Native wrappers of the Java helper class "com/Brenlow/Velkora/JniHelper" (app actions and channel
// facts) and of the Java log helper. A wrapper whose Java method is missing is skipped silently and
// gives the default result (false, empty text).
#pragma once

#include <string>

bool isChinaMobileJNI();
bool isChinaUnicomJNI();
bool isChinaTelecomJNI();
void pickImageJNI(const std::string& arg);
void updateApkJNI(const std::string& url);
std::string getSDCardPathJNI();
std::string getUpdateApkPathJNI();
void installApkJNI(const std::string& path);
void shareJNI(const std::string& text);
void openUrlJNI(const std::string& url);
void vivoLoginJNI();
void kugouLoginJNI();
void lenovoLoginJNI();
void hmLoginJNI();
void registerXGPushJNI(const std::string& account);
void setTagXGPushJNI(const std::string& tag);
std::string getXGTokenJNI();
std::string getDebugLoginAddressJNI();
bool loadFileByPlatformJni(const std::string& path);

// "LogC" "(ILjava/lang/String;)V" of "com/Brenlow/Velkora/JniLogHelper".
void LogJni(int level, const char* text);
