#pragma once

#include <QString>

// One-time copy of the previous major version's per-user data ("VANTREL STUDIO 2")
// into the current folders. Copies, never moves or deletes. Static functions, no
// state; main thread, during start-up.
class LegacyDataMigrator {
public:
    struct Roots {
        QString legacyConfigDir;
        QString legacyLogDir;
        QString legacyUserDataDir;
        QString legacyMovieDir;
        QString configDir;
        QString logDir;
        QString movieDir;
    };

    // Builds the roots from the per-user folder rules and runs the migration.
    static void migrateIfNeeded();
    static void migrateWithRoots(const Roots& roots);

    // The roots migrateIfNeeded uses (the three new folders are created).
    static Roots defaultRoots();
};
