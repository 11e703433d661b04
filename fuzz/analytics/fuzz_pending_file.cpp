// The pending-file reader on arbitrary bytes: events only from an array's objects, and
// every event survives its own JSON form.
#include "../app/FuzzQuiet.h"
#include "AnalyticsManager.h"

#include <QJsonArray>
#include <QJsonDocument>

using vn::fuzz::check;

// Parses the input once through the analytics reader and once through Qt's JSON parser, then
// compares the two. Arrays go on to a count of their objects and a round trip of each event
// through toJson and fromJson.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vn::fuzz::silenceQtLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray in = vn::fuzz::bytesOf(data, size);
    bool isArray = false;
    const QList<AnalyticsEvent> events = AnalyticsManager::parsePending(in, &isArray);
    const QJsonDocument doc = QJsonDocument::fromJson(in);
    check(isArray == doc.isArray(), "an array exactly when the content is one");
    if (!isArray) {
        check(events.isEmpty(), "nothing from anything but an array");
        return 0;
    }
    qsizetype objects = 0;
    for (const QJsonValue& v : doc.array())
        objects += v.isObject() ? 1 : 0;
    check(events.size() == objects, "one event per object");
    for (const AnalyticsEvent& e : events) {
        const AnalyticsEvent back = AnalyticsEvent::fromJson(e.toJson());
        check(back.event == e.event && back.userId == e.userId && back.sessionId == e.sessionId &&
                  back.eventId == e.eventId && back.properties == e.properties,
              "texts and properties survive the JSON form");
        // A double holds every integer up to 2^53 exactly, but 2^53 + 1 has no double of its own,
        // so larger times may come back changed.
        check(back.timestamp == e.timestamp || qAbs(e.timestamp) > (qint64(1) << 53),
              "a time within double precision survives");
    }
    return 0;
}
