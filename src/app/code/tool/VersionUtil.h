#pragma once

#include <QString>
#include <QtGlobal>

// Version of this build, as the build system gave it.
class MacVersion {
public:
    static QString getMacAppVersion();
};

class VersionUtil {
public:
    static QString getVersion();
    // "V<version>", with "-Beta.6" appended outside release mode.
    static QString getVersionStr();
    // "main:<rev> app:<rev> ..." fixed at build time.
    static QString getBuildInfoStr();
    // Dotted text of a firmware module's 16-bit version: 0x1213 gives "1.2.13".
    static QString convertVersion(quint16 version);
};
