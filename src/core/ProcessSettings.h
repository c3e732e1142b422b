// Process-wide settings every part of the system may read without a singleton: the UI build type
// from "config/build_type.ini", the fishing flag of the design resolution, the file lookup set up at
// start-up (versioned writable sub-folder, search-path order, channel variant of every file name) and
// the default of the list views' item clipping.
#pragma once

#include <string>

// UI build type ("uitype"/"build"), its version, the type in force, and whether this is a
// fishing-only build; all 5 (false) until the build file is first read.
extern int BuildGameUiType;
extern int BuildGameUiVersion;
extern int CurrentGameUiType;
extern bool IsBuyuVersion;
// True while the fishing game's scenes are up; set only by updateDesignResolutionSize.
extern bool s_isInBuyu;

constexpr const char* kBuildTypeFile = "config/build_type.ini";
constexpr const char* kDefaultPictureFile = "publish/UI_new/404.png";

void loadBuildConfig();

// The design resolution: 450 x 800 for the fishing game, else 640 x 1136; stretched to fit when the
// frame's width / height is at least 0.5625, else fixed width.
void updateDesignResolutionSize(bool inFishing);
// The design height in force, as the director adjusts it for the frame (keyboard heights use it).
float getDesignResolutionHeight();

// The file set-up of start-up: the writable sub-folder "<app version code>_<iResVersion>", the
// folders "portait/" and "ori_res/" under the writable root and the versioned writable folder, the
// search paths (root's "portait/", versioned writable folder, root's "ori_res/", then the previous
// ones), the channel suffix "_channelxx<pay type>" tried before every plain file name, and the
// deciphering of enciphered ("ept") resources as they are read. Start-up sets the design resolution
// and the default picture for missing pictures in its own steps right after.
void setupFileLookup();

// The channel variant of a file name: the suffix inserted before the last dot; "" when the suffix is
// empty or the name has no dot. Installed as the file utilities' variant hook by setupFileLookup.
std::string channelVariantName(const std::string& name);
void setChannelSuffix(const std::string& suffix);
std::string getChannelSuffix();

// Whether list views clip their items unless a view says otherwise (on, unless the settings table's
// "disable_listview_clippingitems" is non-zero).
void setListViewClippingItemsDefault(bool on);
bool getListViewClippingItemsDefault();
