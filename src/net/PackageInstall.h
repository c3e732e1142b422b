// The one way a downloaded app package is installed, for the start screen's update and the shop's
// full package alike: the package is fetched by the package downloader and installed only when its
// stored bytes hash to the digest the server announced for it. Without a digest nothing is fetched
// or installed: the package's address opens in the browser instead. A package that fails to arrive
// or does not match opens the browser too.
#pragma once

#include <functional>
#include <string>

class PackageInstall {
public:
    enum Result {
        kStarted,  // the download runs; done follows on the render thread
        kBrowser,  // no usable digest: the address went to the browser, done is not called
        kRefused,  // a package download runs already (it keeps its owner); nothing happened
    };
    // installed: the package matched its digest and went to the installer.
    using Done = std::function<void(bool installed)>;

    // url: the package's address; path: where it is saved (see GameUpdater); digest: the MD5 the
    // server gave for the package ("" or anything that is not 32 hex digits: none).
    static Result start(const std::string& url, const std::string& path, const std::string& digest,
                        Done done);

    static bool isDigest(const std::string& text);
    // Whether the file's stored bytes (read raw, never through the data filter) hash to the digest,
    // in either case.
    static bool fileMatchesDigest(const std::string& path, const std::string& md5);
};
