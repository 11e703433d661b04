#pragma once

#include "AnalyticsEvent.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace vn::test {

// Keeps every batch with its completion; the test decides when and how it completes.
class FakeReporter : public IAnalyticsReporter {
public:
    struct Call {
        QList<AnalyticsEvent> events;
        std::function<void(bool)> done;
    };
    // When set, every batch completes at once with this outcome.
    std::optional<bool> autoAnswer;

    void reportEvents(const QList<AnalyticsEvent>& events, std::function<void(bool)> done) override
    {
        calls->append(Call{events, done});
        if (autoAnswer)
            done(*autoAnswer);
    }
    QString name() const override { return QStringLiteral("FakeReporter"); }

    // Shared with the test, which outlives nothing of the reporter's.
    std::shared_ptr<QList<Call>> calls = std::make_shared<QList<Call>>();
};

}  // namespace vn::test
