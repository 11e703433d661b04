#pragma once

// A private home whose cloud.json points every request at the fake cloud; the region
// manager reads it at first use, so one fixture lives for the whole test program.
#include "CloudSettings.h"
#include "FakeCloud.h"
#include "VnSecureStore.h"
#include "VnTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace vn::test {

class AuthCloud {
public:
    static AuthCloud& get()
    {
        // Lives until exit, with the region manager; the fake stops with it.
        static AuthCloud cloud;
        return cloud;
    }

    FakeCloud& fake() { return fake_; }
    PrivateHome& home() { return home_; }

    // One answer per method (or a list of answers, taken in turn).
    void answer(const QJsonObject& rpc) { fake_.setScript(QJsonObject{{"rpc", rpc}}); }

    static QJsonObject reply(const char* msg, const QJsonObject& values)
    {
        return QJsonObject{{"reply", QJsonObject{{"msg", msg}, {"values", values}}}};
    }
    static QJsonObject serverError(int code, const QString& msg)
    {
        return QJsonObject{{"json", QJsonObject{{"error_code", code}, {"error_msg", msg}}}};
    }
    static QJsonObject status(int httpStatus) { return QJsonObject{{"status", httpStatus}, {"raw", ""}}; }

    // The requests of one method so far.
    QList<QJsonObject> requests(const QString& method) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject& r : fake_.requests())
            if (r.value("method").toString() == method)
                out << r;
        return out;
    }

private:
    AuthCloud()
    {
        QJsonObject s{
            {"globalApiHost", fake_.origin()}, {"domesticApiHost", fake_.origin()}, {"extraCaFile", fake_.caFile()}};
        const QString path = CloudSettings::filePath();
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(QJsonDocument(s).toJson());
        f.close();
        CloudSettings::instance().applyExtraCa();
    }

    PrivateHome home_;
    FakeCloud fake_;
};

}  // namespace vn::test
