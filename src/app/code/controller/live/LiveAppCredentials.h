#pragma once

#include <QPointer>
#include <QString>

#include <functional>

namespace LivePlatform {

class OAuthBase;

// A platform's app client id and secret from the cloud: asked for once per run (until
// both came) and held in memory only. Callbacks run on the owner's thread and not at all
// once the owner is gone.
class LiveAppCredentials {
public:
    // `take` receives the id and secret the cloud gave.
    using Take = std::function<void(const QString& clientId, const QString& clientSecret)>;
    LiveAppCredentials(OAuthBase* owner, Take take);

    bool loaded() const { return loaded_; }
    // Calls back once: true when the id and secret are held.
    void ensure(std::function<void(bool)> callback);
    // True when they are held; else false, and once the cloud answered `retry` (they came)
    // or `failed` runs.
    bool ready(std::function<void()> retry, std::function<void()> failed);

private:
    QPointer<OAuthBase> owner_;
    Take take_;
    bool loaded_ = false;
};

}  // namespace LivePlatform
