#pragma once

// The application's light or dark appearance. GUI thread.
class MacSystemConfig {
public:
    static void configAppearance(bool dark);
};
